// Exporting the configuration file to a directory and importing one in its
// place.
#include "app/mMainFrame.h"

#include "app/mHeldRecords.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"
#include "model/mStagedFile.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The commands of the warning: so many lines at most, each so long.
const size_t SHOWN_COMMANDS = 10;
const size_t SHOWN_LENGTH = 100;

bool Fail(wxString *error, const wxString &reason) {
    if (error)
        *error = reason;
    return false;
}

// A regular file's bytes, `limit` of them at most (READ_TOO_LARGE when it
// has more). A FIFO or a device is no file to read: it could block or
// never end.
enum ReadResult { READ_WHOLE, READ_FAILED, READ_TOO_LARGE };
ReadResult ReadRegularFile(const wxString &path, size_t limit, std::string *bytes) {
    const int fd = open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return READ_FAILED;
    struct stat st;
    ReadResult result = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? READ_WHOLE : READ_FAILED;
    if (result == READ_WHOLE && static_cast<unsigned long long>(st.st_size) > limit)
        result = READ_TOO_LARGE;
    bytes->clear();
    char buffer[65536];
    while (result == READ_WHOLE) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = READ_FAILED;
        else if (bytes->size() + static_cast<size_t>(n) > limit)
            result = READ_TOO_LARGE; // it grew since
        else
            bytes->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return result;
}

// What an import checks before anything parses the file: its size, then
// its form.
bool ReadImport(const wxString &file, std::string *bytes, wxString *error) {
    const size_t limit = mConfiguration::MAX_IMPORT_BYTES;
    switch (ReadRegularFile(file, limit, bytes)) {
    case READ_FAILED:
        return Fail(error, _("The file cannot be read."));
    case READ_TOO_LARGE:
        return Fail(error, wxString::Format(_("The file is larger than %lu MB: no configuration file of Tarnvale is "
                                              "that large."),
                                            static_cast<unsigned long>(limit >> 20)));
    case READ_WHOLE:
        break;
    }
    if (!mConfiguration::IsConfigurationText(*bytes))
        return Fail(error, _("The file is not a configuration file of Tarnvale."));
    return true;
}

// A stored text as one short line of a box: no control character can
// break it or fake another line.
wxString Shortened(const wxString &text) {
    wxString line;
    for (wxUniChar c : text)
        line += c < 0x20 || c == 0x7f ? wxUniChar(' ') : c;
    line.Trim(true).Trim(false);
    if (line.length() > SHOWN_LENGTH)
        line = line.Left(SHOWN_LENGTH - 1) + wxString::FromUTF8("\xe2\x80\xa6");
    return line;
}

// The command lines an imported file would have the program run, as its
// own reading of the file gives them: the post-download commands of the
// downloads in progress, then the shutdown and disconnect commands.
wxArrayString CommandsIn(const std::string &bytes) {
    wxLogNull quiet; // a line it cannot read is dropped by the start too
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxFileConfig parsed(stream, wxConvAuto());
    parsed.SetExpandEnvVars(false);
    wxArrayString names;
    parsed.SetPath("/" + INPROGRESS_REG);
    wxString name;
    long cookie = 0;
    for (bool more = parsed.GetFirstGroup(name, cookie); more; more = parsed.GetNextGroup(name, cookie))
        names.Add(name);
    auto stored = [&parsed](const wxString &key) {
        wxString value;
        parsed.Read(key, &value);
        return Shortened(value); // a blank line runs nothing
    };
    wxArrayString commands;
    for (const wxString &download : names) {
        const wxString command = stored(download + "/" + COMMAND_REG);
        if (!command.empty())
            commands.Add(wxString::Format(_("When \"%s\" is downloaded: %s"), Shortened(download), command));
    }
    const wxString shutdown = stored("/" + CONFIG_REG + "/" + OPT_SHUTDOWN_CMD_REG);
    if (!shutdown.empty())
        commands.Add(wxString::Format(_("Shutdown: %s"), shutdown));
    const wxString disconnect = stored("/" + CONFIG_REG + "/" + OPT_DISCONNECT_CMD_REG);
    if (!disconnect.empty())
        commands.Add(wxString::Format(_("Disconnect: %s"), disconnect));
    return commands;
}

// The question before an import, naming every command the file brings.
wxString ImportQuestion(const wxArrayString &commands) {
    wxString text = _("The imported configuration replaces every setting and both download lists.");
    if (commands.empty())
        return text + "\n" + _("It holds no post-download, shutdown or disconnect command.") + "\n\n" +
               _("Import it now?");
    text += "\n" + _("It holds commands that Tarnvale will run:") + "\n\n";
    for (size_t i = 0; i < commands.size() && i < SHOWN_COMMANDS; ++i)
        text += commands[i] + "\n";
    if (commands.size() > SHOWN_COMMANDS)
        text += wxString::Format(_("and %lu more"), static_cast<unsigned long>(commands.size() - SHOWN_COMMANDS)) +
                "\n";
    return text + "\n" + _("Import it only if you trust the file. Import it now?");
}

} // namespace

bool mMainFrame::ExportConf(const wxString &directory) {
    wxString target = directory;
    if (!target.EndsWith(SEPARATOR_DIR))
        target += SEPARATOR_DIR;
    return mConfiguration::CopyLocalFileTo(target + TARNVALE_REG + ".conf");
}

bool mMainFrame::ImportConf(const wxString &file, wxString *error) {
    // What is checked is what goes in: the file is read once.
    std::string bytes;
    return ReadImport(file, &bytes, error) && InstallConf(bytes, error);
}

bool mMainFrame::InstallConf(const std::string &bytes, wxString *error) {
    const wxString config = mConfiguration::LocalFilePath();
    if (wxFileExists(config) && !mConfiguration::CopyLocalFileTo(config + ".bak"))
        return Fail(error, _("The configuration file could not be backed up."));
    // The new file is whole on the disk before anything stops: a full disk
    // fails here, with the downloads untouched.
    mStagedFile staged;
    if (!staged.Write(config, bytes))
        return Fail(error, _("The configuration file could not be replaced."));

    // Nothing may write the old file over the new one: no tick, no worker.
    mHeldRecords running(heldRecords);
    std::vector<bool> scheduled;
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext()) {
        mDownloadFile *record = node->GetData();
        const int status = record->GetStatus();
        if (status == STATUS_ACTIVE || status == STATUS_QUEUE || status == STATUS_SCHEDULE_QUEUE) {
            running.Add(record);
            scheduled.push_back(record->IsScheduled());
        }
    }
    if (mainTimer)
        mainTimer->Stop();
    StopAllAndWait();
    if (mConfiguration::ReplaceLocalFile(staged))
        return true;

    // The old file stays: what ran goes on at the next tick.
    for (size_t i = 0; i < running.Count(); ++i) {
        mDownloadFile *record = running.At(i);
        if (record && scheduled[i])
            record->PutOnScheduleQueue();
        else if (record)
            record->PutOnQueue();
    }
    if (mainTimer)
        mainTimer->Start(options.timerInterval);
    return Fail(error, _("The configuration file could not be replaced."));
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
    std::string bytes;
    wxString error;
    bool imported = false;
    if (ReadImport(dialog.GetPath(), &bytes, &error)) {
        if (wxMessageBox(ImportQuestion(CommandsIn(bytes)), _("Continue..."), wxYES_NO | wxICON_QUESTION, this) !=
            wxYES) {
            mayHide = true;
            return;
        }
        imported = InstallConf(bytes, &error);
    }
    if (!imported) {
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
