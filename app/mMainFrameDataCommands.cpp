// The commands on what is stored about a download rather than on its
// transfer: copy its address or a summary to the clipboard, find it by
// name, move its finished file, check the file against its digest, open its
// directory, list the zip archive it is fetching. Each reads the download's
// stored group (what was last written), one short access at a time: none
// holds the configuration file across a dialog or the digest, during which
// the timer goes on.
#include "app/mMainFrame.h"

#include "app/mFileCommands.h"
#include "dialogs/mBoxFind.h"
#include "model/MyUtilFunctions.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "model/wxMD5.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mListSelection.h"
#include "views/mViewTools.h"

#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

namespace {

// The keys of a stored group that the commands use; a missing key reads "".
struct StoredDownload {
    wxString name, destination, md5, contentType, size, timePassed, reference, comments;
    wxArrayString urls; // "url1", "url2", ... up to the first empty one, plain
};

StoredDownload ReadStored(const wxString &group) {
    StoredDownload stored;
    mConfiguration config;
    auto read = [&](const wxString &key) {
        wxString value;
        config.ReadText(group + "/" + key, &value);
        return value;
    };
    stored.name = read(NAME_REG);
    stored.destination = read(DESTINATION_REG);
    stored.md5 = read(MD5_REG);
    stored.contentType = read(CONTENTTYPE_REG);
    stored.size = read(SIZE_REG);
    stored.timePassed = read(TIMEPASSED_REG);
    stored.reference = read(REFERENCE_REG);
    stored.comments = read(COMMENTS_REG);
    // An address with a password is stored protected; the user copies the
    // address as typed.
    for (long k = 1;; ++k) {
        const wxString url = mUnprotectSecret(read(URL_REG + MyUtilFunctions::int2wxstr(k, 0)));
        if (url.empty())
            break;
        stored.urls.Add(url);
    }
    return stored;
}

void WriteDestination(const wxString &group, const wxString &directory) {
    mConfiguration config;
    if (config->HasGroup(group))
        config->Write(group + "/" + DESTINATION_REG, directory);
}

wxString Summary(const wxString &name, const StoredDownload &stored, bool finished) {
    wxString text;
    auto line = [&text](const wxString &label, const wxString &separator, const wxString &value) {
        text += label + separator + value + "\n";
    };
    line(_("Name"), ": ", name);
    line(_("File type"), ": ", stored.contentType);
    line(_("Size"), ": ", MyUtilFunctions::ByteString(MyUtilFunctions::wxstrtolonglong(stored.size)));
    line(_("Time"), ": ", MyUtilFunctions::TimeString(MyUtilFunctions::wxstrtolonglong(stored.timePassed)));
    line(_("Destination"), ": ", stored.destination);
    if (finished)
        line(_("MD5"), ": ", stored.md5);
    line(_("Reference URL"), ": ", stored.reference);
    line(_("Comments"), ": ", stored.comments);
    line(_("URLs"), ":\t", stored.urls.empty() ? wxString() : stored.urls[0]);
    for (size_t k = 1; k < stored.urls.size(); ++k)
        line(wxString(), "\t", stored.urls[k]);
    return text;
}

// What the find dialog searches: the list of the shown page.
class mMainFrameFindTarget : public mFindTarget {
public:
    explicit mMainFrameFindTarget(wxFrame *frame) : frame(frame) {}

    int GetCurrentPage() override { return frame ? mViewTools::NotebookPage(frame) : -1; }
    wxListCtrl *GetList(int page) override {
        if (!frame || (page != 0 && page != 1))
            return nullptr;
        return mViewTools::FindChild<wxListCtrl>(frame, page == 0 ? "inprogresslist" : "finishedlist");
    }
    int GetLastSelection(int page) override {
        wxListCtrl *list = GetList(page);
        if (auto *inProgress = wxDynamicCast(list, mInProgressList))
            return inProgress->lastSelection;
        if (auto *finished = wxDynamicCast(list, mFinishedList))
            return finished->lastSelection;
        return -1;
    }

private:
    wxWeakRef<wxFrame> frame;
};

} // namespace

wxString mMainFrame::CopiedGroup(bool *finished, wxString *name) {
    mInProgressList *inProgress = InProgressList();
    const int row = inProgress->GetCurrentLastSelection();
    if (mDownloadFile *record = RecordAt(row)) {
        inProgress->SetCurrentSelection(row);
        *finished = false;
        *name = record->GetName();
        return "/" + INPROGRESS_REG + "/" + *name;
    }
    *finished = true;
    return LastFinishedGroup(name);
}

wxString mMainFrame::LastFinishedGroup(wxString *name) {
    mFinishedList *list = FinishedList();
    const int row = list->GetCurrentLastSelection();
    if (row < 0)
        return wxString();
    list->SetCurrentSelection(row);
    const wxString rowName = list->GetItemText(row, FINISHED_COL_FILENAME);
    if (name)
        *name = rowName;
    return mFinishedList::GroupPath(rowName);
}

void mMainFrame::OnCopyURL(wxCommandEvent &) { CopyToClipboard(false); }

void mMainFrame::OnCopyDownloadData(wxCommandEvent &) { CopyToClipboard(true); }

void mMainFrame::CopyToClipboard(bool summary) {
    if (!wxTheClipboard->Open()) {
        wxMessageBox(_("Unable to open the clipboard!"), _("Error..."), wxOK | wxICON_ERROR, this);
        return;
    }
    bool finished = false;
    wxString name;
    const wxString group = CopiedGroup(&finished, &name);
    if (!group.empty()) {
        const StoredDownload stored = ReadStored(group);
        const wxString firstUrl = stored.urls.empty() ? wxString() : stored.urls[0];
        wxTheClipboard->SetData(new wxTextDataObject(summary ? Summary(name, stored, finished) : firstUrl));
    }
    wxTheClipboard->Close(); // no download chosen: the clipboard keeps what it had
}

void mMainFrame::OnFind(wxCommandEvent &) {
    // The dialog owns its find data and its target and goes when closed;
    // each Find opens one more.
    auto *dialog = new mBoxFind(this, new wxFindReplaceData(wxFR_DOWN), _("Find file..."), 0,
                                new mMainFrameFindTarget(this));
    mayHide = false;
    dialog->Show();
    mayHide = true;
}

void mMainFrame::OnMove(wxCommandEvent &) {
    if (FinishedList()->GetCurrentSelection().IsEmpty())
        return;
    wxString directory =
        wxDirSelector(_("Select the directory:"), wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition, nullptr);
    if (directory.empty())
        return;
    directory = mFileCommands::WithSeparator(directory);
    // Taken by name: the boxes and progress dialogs below let the timer run.
    mFinishedList *list = FinishedList();
    const mListSelection rows = list->GetCurrentSelection();
    wxArrayString groups;
    for (size_t i = 0; i < rows.GetCount(); ++i)
        groups.Add(mFinishedList::GroupPath(list->GetItemText(rows[i], FINISHED_COL_FILENAME)));
    for (const wxString &group : groups)
        if (!group.empty())
            MoveFinished(group, directory);
    list->SelectUnselect(true, rows.IsEmpty() ? -1 : rows.Last());
}

void mMainFrame::MoveFinished(const wxString &group, const wxString &directory) {
    const StoredDownload stored = ReadStored(group);
    const wxString destination = mFileCommands::WithSeparator(stored.destination);
    if (mFileCommands::SameDirectory(destination, directory))
        return; // already there: copying it onto itself would lose it
    // A hand-edited name with a path in it would reach outside both
    // directories: it is not moved.
    const wxString source = mFileCommands::FinishedFilePath(destination, stored.name);
    const wxString target = mFileCommands::FinishedFilePath(directory, stored.name);
    if (!source.empty() && !wxFileExists(source)) {
        const int answer = wxMessageBox(_("The file isn't in the path that it was saved initially.\nDo you want "
                                          "to change only the old path for the current one?") +
                                            "\n\n" + _("Filename:") + " " + stored.name,
                                        _("Continue..."), wxYES_NO | wxICON_QUESTION, this);
        if (answer == wxYES)
            WriteDestination(group, directory);
        return;
    }
    mayHide = false;
    {
        ModalWait modal(this); // a close waits for this wait
        wxProgressDialog progress(_("Moving..."), _("Moving file..."), 100, nullptr, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        const mFileCommands::CopyResult result =
            source.empty() || target.empty() ? mFileCommands::NOT_COPIED : mFileCommands::CopyInto(source, target);
        if (result == mFileCommands::COPIED) {
            progress.Update(50);
            // The new place is recorded before the old copy goes.
            WriteDestination(group, directory);
            wxLogNull quiet;
            wxRemoveFile(source);
        } else if (result == mFileCommands::NOT_COPIED) {
            wxMessageBox(_("Error moving file."), _("Error..."), wxOK | wxICON_ERROR, this);
        }
    }
    mayHide = true;
}

void mMainFrame::OnCheckMD5(wxCommandEvent &) {
    const wxString group = LastFinishedGroup(nullptr);
    if (group.empty())
        return;
    const StoredDownload stored = ReadStored(group);
    const wxString path = mFileCommands::WithSeparator(stored.destination) + stored.name;
    if (stored.name.empty() || !wxFileExists(path)) {
        wxMessageBox(_("File not found."), _("Error..."), wxOK | wxICON_ERROR, this);
        return;
    }
    if (stored.md5.empty()) {
        // Nothing to compare with: that says nothing about the file.
        wxMessageBox(_("No MD5 digest is stored for this download, so the file cannot be checked."),
                     _("Information..."), wxOK | wxICON_INFORMATION, this);
        return;
    }
    mayHide = false;
    {
        ModalWait modal(this); // a close waits for this wait
        wxProgressDialog progress(_("Checking file's MD5..."), _("Checking file's MD5..."), 100, nullptr,
                                  wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        progress.Update(10);
        wxMD5 digest{wxFileName(path)};
        const wxString current = digest.GetDigest(true); // serves the event loop after every block
        progress.Update(100);
        if (current.empty())
            wxMessageBox(_("Unable to read the file."), _("Error..."), wxOK | wxICON_ERROR, this);
        else if (current == stored.md5)
            wxMessageBox(_("The file was verified successfully."), _("Success..."), wxOK | wxICON_INFORMATION, this);
        else
            wxMessageBox(_("The MD5 calculated previously is different from the current one.") +
                             _("\nOld MD5 =\t\t") + stored.md5 + _("\nCurrent MD5 =\t") + current,
                         _("Error..."), wxOK | wxICON_ERROR, this);
    }
    mayHide = true;
}

void mMainFrame::OnOpenDestination(wxCommandEvent &) { BrowserFile(); }

void mMainFrame::BrowserFile() {
    const wxString group = LastFinishedGroup(nullptr);
    if (group.empty())
        return;
    const wxString directory = ReadStored(group).destination;
    const wxString program = options.fileManagerPath;
    if (program.empty())
        return; // no file manager configured
    // The directory is one argument of its own: no shell sees it.
    const wchar_t *argv[] = {program.wc_str(), directory.wc_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

void mMainFrame::OnFilePreview(wxCommandEvent &) {
    mInProgressList *list = InProgressList();
    const int row = list->GetCurrentLastSelection();
    mDownloadFile *record = RecordAt(row);
    if (!record)
        return;
    wxLogNull quiet;
    list->SetCurrentSelection(row);
    // The archive's start, with the entries' local headers, is in part 0
    // whether or not the download was split.
    const wxString path = mPartFilePath(record->GetTemporaryDestination(), record->GetName(), 0);
    if (!wxFileExists(path)) {
        wxMessageBox(_("File not found."), _("Error..."), wxOK | wxICON_ERROR, this);
        return;
    }
    wxArrayString names;
    bool complete = false;
    if (!mFileCommands::ZipEntryNames(path, &names, &complete)) {
        wxMessageBox(_("Unable to extract zip file content!"), _("Error..."), wxOK | wxICON_ERROR, this);
        return;
    }
    wxString message = _("List of files in Zip archive:");
    if (!complete)
        message += "\n" + _("This list may be incomplete.");
    wxSingleChoiceDialog dialog(this, message, _("Zip Preview"), names);
    dialog.ShowModal();
}
