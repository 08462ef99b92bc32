// Exporting the configuration file to a directory and importing one in its
// place.
#include "app/mMainFrame.h"

#include "model/mConfiguration.h"
#include "model/mConstants.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <string>

bool mMainFrame::ExportConf(const wxString &directory) {
    wxString target = directory;
    if (!target.EndsWith(SEPARATOR_DIR))
        target += SEPARATOR_DIR;
    return mConfiguration::CopyLocalFileTo(target + TARNVALE_REG + ".conf");
}

bool mMainFrame::ImportConf(const wxString &file, wxString *error) {
    auto fail = [error](const wxString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // What is checked is what goes in: the file is read once.
    std::string bytes;
    if (!mReadFileBytes(file, &bytes))
        return fail(_("The file cannot be read."));
    if (!mConfiguration::IsConfigurationText(bytes))
        return fail(_("The file is not a configuration file of Tarnvale."));

    const wxString config = mConfiguration::LocalFilePath();
    if (wxFileExists(config) && !mConfiguration::CopyLocalFileTo(config + ".bak"))
        return fail(_("The configuration file could not be backed up."));

    // Nothing may write the old file over the new one: no tick, no worker.
    if (mainTimer)
        mainTimer->Stop();
    StopAllAndWait();
    if (!mConfiguration::ReplaceLocalFile(bytes)) {
        if (mainTimer)
            mainTimer->Start(options.timerInterval);
        return fail(_("The configuration file could not be replaced."));
    }
    return true;
}

void mMainFrame::OnExportConf(wxCommandEvent &) {
    const wxString directory = wxDirSelector(_("Select the directory:"), wxEmptyString, wxDD_DEFAULT_STYLE,
                                             wxDefaultPosition, nullptr);
    if (directory.empty())
        return;
    if (ExportConf(directory))
        wxMessageBox(_("The configuration was exported successfully."), _("Success..."),
                     wxOK | wxICON_INFORMATION, this);
    else
        wxMessageBox(_("Error exporting configuration."), _("Error..."), wxOK | wxICON_ERROR, this);
}

void mMainFrame::OnImportConf(wxCommandEvent &) {
    wxFileDialog dialog(this, _("Select the file..."), wxEmptyString, wxEmptyString, "*.conf",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    mayHide = false;
    if (dialog.ShowModal() != wxID_OK) {
        mayHide = true;
        return;
    }
    const int answer = wxMessageBox(
        _("The imported configuration replaces every setting and both download lists.\n"
          "It may carry commands (post-download, shutdown and disconnect commands) that Tarnvale will run: "
          "import only a file you trust.\n\nImport it now?"),
        _("Continue..."), wxYES_NO | wxICON_QUESTION, this);
    if (answer != wxYES) {
        mayHide = true;
        return;
    }
    wxString error;
    if (!ImportConf(dialog.GetPath(), &error)) {
        wxMessageBox(_("Error importing configuration.") + "\n" + error, _("Error..."), wxOK | wxICON_ERROR, this);
        mayHide = true;
        return;
    }
    wxMessageBox(_("The configuration was imported successfully.\n"
                   "Tarnvale closes now; start it again to use the imported configuration."),
                 _("Success..."), wxOK | wxICON_INFORMATION, this);
    mayHide = true;
    Iconize(true);
    Close(true);
}
