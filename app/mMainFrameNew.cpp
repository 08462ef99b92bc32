// New downloads (dialog, clipboard, metalink files, Download Again) and the
// properties of a download.
#include "app/mMainFrame.h"

#include "dialogs/mBoxNew.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mListSelection.h"
#include "views/mTaskBarIcon.h"
#include "views/mViewTools.h"

#include <wx/checklst.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>

namespace {

// Creates downloads through the new-download dialog and edits existing ones with the same dialog.
// The clipboard command, the posted event and the download-again command gather their values and
// hand them to NewDownload, which puts them into the dialog's controls, shows it or not, and reads
// the controls back. It then makes records in downloadList, adds their rows and queues them if
// asked. OnProperties loads the same dialog for one listed record and applies the result with
// ChangeDownload. NewDownload also updates the options.last... values, which later calls take as
// their defaults.
wxString Text(wxWindow *dialog, const char *name) {
    auto *text = mViewTools::FindChild<wxTextCtrl>(dialog, name);
    return text ? text->GetValue() : wxString();
}

// A name with no matching text field is passed over silently, and Text answers such a name with an
// empty string.
void SetText(wxWindow *dialog, const char *name, const wxString &value) {
    if (auto *text = mViewTools::FindChild<wxTextCtrl>(dialog, name))
        text->SetValue(value);
}

// A directory text as the record takes it: unchanged, exactly as given (no
// separator or relative part is rewritten).
wxString AsPath(const wxString &text) { return text; }

// Frees a dialog that the event loop may still refer to.
struct DialogCloser {
    void operator()(mBoxNew *dialog) const { dialog->Destroy(); }
};
using DialogPtr = std::unique_ptr<mBoxNew, DialogCloser>;

// The object exists before the resource is loaded, because this form of LoadDialog creates the
// window inside the object it is given. That keeps the dialog an mBoxNew with its own methods,
// owned by the returned pointer.
DialogPtr LoadBoxNew(wxWindow *parent) {
    DialogPtr dialog(new mBoxNew);
    wxXmlResource::Get()->LoadDialog(dialog.get(), parent, "boxnew");
    return dialog;
}

} // namespace

// Returns false only when the dialog was accepted, or not shown, and its address list is empty. A
// cancelled dialog returns true. OnDownloadAgain relies on false to keep the old record.
bool mMainFrame::NewDownload(const wxArrayString &urls, const wxString &destination, int metalinkIndex, int parts,
                             const wxString &user, const wxString &password, const wxString &reference,
                             const wxString &comments, const wxString &command, int startOption, bool onTop,
                             bool show, bool permitDifferentNames) {
    DialogPtr dialog = LoadBoxNew(this);
    auto *list = mViewTools::FindChild<wxCheckListBox>(dialog.get(), "lstaddresslist");
    list->Clear();
    // A single address for a visible dialog goes into the edit field and leaves the list empty.
    // Several addresses, or a call without display, go straight into the list, each checked,
    // because only checked items become downloads.
    if (urls.size() == 1 && show) {
        SetText(dialog.get(), "edturl", urls[0]);
    } else {
        for (size_t i = 0; i < urls.size(); ++i)
            list->Check(list->Append(urls[i]), true);
    }
    dialog->SetSize(dialog->GetBestSize());
    dialog->SetDifferentNamesPermition(permitDifferentNames);
    SetText(dialog.get(), "edtdestination", destination);
    SetText(dialog.get(), "edtuser", user);
    SetText(dialog.get(), "edtpassword", password);
    SetText(dialog.get(), "edtreferenceurl", reference);
    SetText(dialog.get(), "edtcommand", command);
    SetText(dialog.get(), "edtcomments", comments);
    // Any start option other than START_NOW and START_SCHEDULE falls to the manual button.
    const char *choice = startOption == START_NOW        ? "optnow"
                         : startOption == START_SCHEDULE ? "optschedule"
                                                         : "optmanual";
    mViewTools::FindChild<wxRadioButton>(dialog.get(), choice)->SetValue(true);
    mViewTools::FindChild<wxCheckBox>(dialog.get(), "chkaddontop")->SetValue(onTop);
    mViewTools::FindChild<wxSpinCtrl>(dialog.get(), "spinsplit")->SetValue(parts);

    // A call without display starts out as accepted, so it takes the same path as a dialog closed
    // with OK.
    int result = XRCID("btnok");
    if (show) {
        // mayHide is false exactly while the dialog is modal. It must be true again before the
        // cancel return below, or it would stay off.
        mayHide = false;
        dialog->Move(options.lastBoxNewX, options.lastBoxNewY);
        result = dialog->ShowModal();
        // The position is kept in options even after a cancel, but reaches the configuration only
        // with the other keys at the end.
        const wxPoint where = dialog->GetPosition();
        options.lastBoxNewX = where.x;
        options.lastBoxNewY = where.y;
        mayHide = true;
    }
    if (result != XRCID("btnok"))
        return true;

    // The controls are the source from here on, not the parameters, so the user's edits count.
    // Unchecked items are included in this number.
    const unsigned count = list->GetCount();
    const int bandwidth = mViewTools::FindChild<wxSpinCtrl>(dialog.get(), "spinbandwidth")->GetValue();
    const bool schedule = mViewTools::FindChild<wxRadioButton>(dialog.get(), "optschedule")->GetValue();
    const bool now = mViewTools::FindChild<wxRadioButton>(dialog.get(), "optnow")->GetValue();
    const bool top = mViewTools::FindChild<wxCheckBox>(dialog.get(), "chkaddontop")->GetValue();
    const int split = mViewTools::FindChild<wxSpinCtrl>(dialog.get(), "spinsplit")->GetValue();
    const wxString target = AsPath(Text(dialog.get(), "edtdestination"));
    // The directory for the parts comes from the options; the dialog has no say in it.
    const wxString partDirectory = AsPath(options.downloadPartsDefaultDir);
    const wxString newCommand = Text(dialog.get(), "edtcommand");
    const wxString newComments = Text(dialog.get(), "edtcomments");
    const wxString newReference = Text(dialog.get(), "edtreferenceurl");
    const wxString newPassword = Text(dialog.get(), "edtpassword");
    const wxString newUser = Text(dialog.get(), "edtuser");
    if (count == 0)
        return false;

    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    wxString referenceName;
    bool hide = false;
    for (unsigned k = 0; k < count; ++k) {
        // With the on-top option the list is walked backwards, since each new record goes above
        // the one before it. For three items the order is 2, 1, 0, which leaves 0 uppermost and
        // the list's order intact.
        const unsigned item = top ? count - 1 - k : k;
        if (!list->IsChecked(item))
            continue;
        auto url = std::make_unique<mUrlName>(list->GetString(item));
        const wxString name = url->GetFullName();
        // The first checked item visited sets the name the others must match when different names
        // are not permitted. With the on-top option that is the last checked item of the list.
        if (referenceName.empty())
            referenceName = name;
        if (!permitDifferentNames && name != referenceName)
            continue;
        // A name already in the download list makes no second record: the address joins the
        // existing one as a further source, if it is complete and not there yet. Otherwise the
        // unique_ptr frees it on continue.
        if (mDownloadFile *existing = downloadList.FindDownloadFile(name)) {
            if (!existing->FindUrl(*url) && url->IsComplete())
                existing->AppendUrl(url.release());
            continue;
        }
        auto *addresses = new mUrlList;
        // The list owns its addresses from here, so deleting the list deletes them too. This is
        // why the pointer is released into it.
        addresses->DeleteContents(true);
        addresses->Append(url.release());
        mDownloadFile *record =
            downloadList.NewDownloadRegister(addresses, target, partDirectory, metalinkIndex, split, newUser,
                                             newPassword, newReference, newComments, newCommand, schedule ? 1 : 0,
                                             bandwidth, top ? 1 : 0);
        if (!record)
            continue;
        // The row is inserted before the record is queued. A record that is neither started now
        // nor scheduled just stays in the list.
        inProgress->Insert(record, -1, top);
        if (now) {
            record->PutOnQueue();
            // Only remembered here and carried out once after the loop, so the window does not
            // vanish while rows are still being added. Scheduled and manual downloads do not hide
            // it.
            hide = hide || options.hideMainFrame;
        } else if (schedule) {
            record->PutOnScheduleQueue();
        }
    }
    if (hide)
        HideToTray();

    // Calls without display get here too, so their values also become the last used ones. A cancel
    // or an empty list returns earlier and leaves these as they were.
    options.lastNumberOfParts = split;
    options.lastStartOption = schedule ? START_SCHEDULE : now ? START_NOW : START_MANUAL;
    options.lastDestination = Text(dialog.get(), "edtdestination");
    options.lastCommand = newCommand;
    options.lastOnTopOption = top ? 1 : 0;
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_BOXNEW_X_REG, options.lastBoxNewX);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_BOXNEW_Y_REG, options.lastBoxNewY);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_COMMAND_REG, options.lastCommand);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_DESTINATION_REG, options.lastDestination);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_NUMBER_OF_PARTS_REG, options.lastNumberOfParts);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_START_OPTION_REG, options.lastStartOption);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_LAST_ONTOP_OPTION_REG, options.lastOnTopOption);
    return true;
}

void mMainFrame::HideToTray() {
    // The minimise of a window that the tray takes; without a tray it stays.
    // Only a hide: the tray's toggle would bring a minimised window back.
    if (noTray || !taskBarIcon || !IsShown() || IsIconized())
        return;
    taskBarIcon->HideToTray();
}

void mMainFrame::OnNew(wxCommandEvent &event) { OnPasteURL(event); }

void mMainFrame::OnPasteURL(wxCommandEvent &) {
    wxArrayString urls;
    // A clipboard that cannot be opened, or holds no complete address, leaves the array empty and
    // the dialog still opens, without an address. Close belongs to a successful Open, whatever the
    // text was.
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data)) {
                wxString text = data.GetText();
                text.Trim(true).Trim(false);
                const mUrlName url(text);
                if (url.IsComplete())
                    urls.Add(url.GetFullPath());
            }
        }
        wxTheClipboard->Close();
    }
    const bool remember = options.rememberBoxNewOptions;
    // Without the remember option the defaults are the general destination, 5 parts, no command,
    // an immediate start and no on-top placing.
    NewDownload(urls, remember ? options.lastDestination : options.dirDestination, -1,
                remember ? options.lastNumberOfParts : 5, "", "", "", "", remember ? options.lastCommand : "",
                remember ? options.lastStartOption : START_NOW, remember && options.lastOnTopOption != 0, true,
                false);
}

void mMainFrame::OnNewDownloadEvent(wxThreadEvent &event) {
    // The event carries the originating record's values, not the record,
    // which may have been filed or removed since it was posted.
    const mNewDownloadRequest request = event.GetPayload<mNewDownloadRequest>();
    // The event's integer is the metalink index. Start option and placing come from the last used
    // values here, whether or not the remember option is set.
    NewDownload(request.urls, request.destination, event.GetInt(), request.parts, request.user, request.password,
                request.reference, request.comments, request.command, options.lastStartOption,
                options.lastOnTopOption != 0, false, false);
}

void mMainFrame::OnDownloadAgain(wxCommandEvent &) {
    auto *finished = mViewTools::FindChild<mFinishedList>(this, "finishedlist");
    const mListSelection selection = finished->GetCurrentSelection();
    if (selection.IsEmpty())
        return;
    // Taken once before the loop, because each NewDownload call overwrites the options.last...
    // values.
    const bool remember = options.rememberBoxNewOptions;
    const int startOption = remember ? options.lastStartOption : START_NOW;
    const bool onTop = remember && options.lastOnTopOption != 0;
    // Walks from the last entry to the first so that, with rows selected in ascending order,
    // removing one does not shift those still to come. For rows 2 and 5, row 5 goes first and 2
    // keeps its number; the other way round, 5 would have become 4.
    for (size_t k = selection.GetCount(); k-- > 0;) {
        const int row = selection[k];
        const wxString name = finished->GetItemText(row, FINISHED_COL_FILENAME);
        const wxString group = mFinishedList::GroupPath(name);
        if (group.empty())
            continue;
        // Read everything, then let go of the file: the new-download routine
        // writes its own keys.
        wxString destination, user, password, comments, reference, command;
        int parts = 1;
        wxArrayString urls;
        {
            mConfiguration config;
            if (!config->HasGroup(group))
                continue;
            config->SetPath(group);
            config.ReadText(DESTINATION_REG, &destination);
            wxString text;
            // A number that does not parse falls back to one part, whatever the attempt left in
            // the variable.
            if (config.ReadText(PARTS_REG, &text) && !mParseInt(text, &parts))
                parts = 1;
            config.ReadText(USER_REG, &user);
            if (config.ReadText(PASSWORD_REG, &text))
                password = mUnprotectSecret(text);
            config.ReadText(COMMENTS_REG, &comments);
            config.ReadText(REFERENCE_REG, &reference);
            config.ReadText(COMMAND_REG, &command);
            // Address keys are numbered from 1 without gaps. The first key that is missing, or
            // whose value comes out empty, ends the list: with 1, 2 and 4 stored, only 1 and 2 are
            // read.
            for (int i = 1;; ++i) {
                wxString url;
                if (!config.ReadText(URL_REG + wxString::Format("%d", i), &url))
                    break;
                url = mUnprotectSecret(url);
                if (url.empty())
                    break;
                urls.Add(url);
            }
        }
        // False means that no address was found, so the finished record and its row stay.
        if (!NewDownload(urls, destination, -1, parts, user, password, reference, comments, command, startOption,
                         onTop, false, false))
            continue;
        {
            mConfiguration config;
            config.DeleteGroupAndSecrets(group);
        }
        finished->RemoveRow(row);
        finished->SelectUnselect(false, -1);
    }
}

void mMainFrame::OnProperties(wxCommandEvent &) {
    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    const int row = inProgress->GetCurrentLastSelection();
    if (row < 0)
        return;
    inProgress->SetCurrentSelection(row);
    // The row number is used directly as the index into downloadList, so the view and the list
    // must keep the same order.
    auto node = downloadList.Item(row);
    if (!node)
        return;
    mDownloadFile *record = node->GetData();
    // Copied now, to be compared with the record again after the dialog.
    const wxString recordName = record->GetName();

    DialogPtr dialog = LoadBoxNew(this);
    dialog->CentreOnParent();
    dialog->SetTitle(_("Download Properties"));
    SetText(dialog.get(), "edtdestination", record->GetDestination());
    auto *list = mViewTools::FindChild<wxCheckListBox>(dialog.get(), "lstaddresslist");
    list->Clear();
    const wxArrayString addresses = record->GetUrlArray();
    // Shown as the lists show them, a password masked; an item the user left
    // as shown (or as the dialog's check rewrites it) stands for its address.
    std::map<wxString, wxString> behindShown;
    for (const wxString &address : addresses) {
        const wxString shown = mViewTools::ShownUrl(address);
        // Two keys lead to each real address: the text as shown and that text after mUrlName has
        // parsed and rebuilt it. Without them, accepting an untouched dialog would store the mask
        // as the password.
        behindShown[shown] = address;
        behindShown[mUrlName(shown).GetFullPath()] = address;
        list->Check(list->Append(shown), true);
    }
    SetText(dialog.get(), "edtuser", record->GetUser());
    SetText(dialog.get(), "edtpassword", record->GetPassword());
    mViewTools::FindChild<wxSpinCtrl>(dialog.get(), "spinsplit")->SetValue(record->GetNumberofParts());
    SetText(dialog.get(), "edtcomments", record->GetComments());
    SetText(dialog.get(), "edtreferenceurl", record->GetReferenceURL());
    SetText(dialog.get(), "edtcommand", record->GetCommand());
    mViewTools::FindChild<wxSpinCtrl>(dialog.get(), "spinbandwidth")->SetValue(record->GetBandWidth());
    // Start option and number of parts cannot be changed for an existing record. ChangeDownload
    // below is not given them either.
    for (const char *name : {"optmanual", "optnow", "optschedule", "spinsplit"})
        mViewTools::FindChild(dialog.get(), name)->Enable(false);
    // The name the user sees in the first address, to tell a changed first
    // address from an unchanged one.
    const wxString firstName = addresses.empty() ? wxString() : mUrlName(addresses[0]).GetFullName();

    auto busy = [](const mDownloadFile *download) {
        const int status = download->GetStatus();
        return !download->IsFree() || status == STATUS_ACTIVE || status == STATUS_QUEUE ||
               status == STATUS_SCHEDULE_QUEUE;
    };
    if (busy(record)) {
        // Text fields become read-only rather than disabled, so their contents can still be
        // selected and copied.
        for (const char *name : {"edturl", "edtdestination", "edtuser", "edtpassword", "edtcomments",
                                 "edtreferenceurl", "edtcommand"})
            mViewTools::FindChild<wxTextCtrl>(dialog.get(), name)->SetEditable(false);
        for (const char *name : {"lstaddresslist", "btndir", "btnadd", "spinbandwidth", "chkaddontop"})
            mViewTools::FindChild(dialog.get(), name)->Enable(false);
    }
    dialog->SetSize(dialog->GetBestSize());
    dialog->SetDifferentNamesPermition(false);
    mayHide = false;
    const int result = dialog->ShowModal();
    mayHide = true;
    if (result != XRCID("btnok"))
        return;

    // The timer ran meanwhile: the record may be gone, or running now.
    if (!IsListed(record) || record->GetName() != recordName || busy(record))
        return;
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        if (!list->IsChecked(i))
            continue;
        const auto address = behindShown.find(list->GetString(i));
        // Text not found in the map was typed by the user and is taken literally.
        urls->Append(new mUrlName(address != behindShown.end() ? address->second : list->GetString(i)));
    }
    // With nothing checked the record keeps its old addresses. Deleting the list is enough, as it
    // owns its contents.
    if (urls->IsEmpty()) {
        delete urls;
        return;
    }
    // Read before the list is handed to ChangeDownload, after which it is no longer used here.
    const wxString newFirstName = urls->GetFirst()->GetData()->GetFullName();
    downloadList.ChangeDownload(record, urls, AsPath(Text(dialog.get(), "edtdestination")),
                                Text(dialog.get(), "edtuser"), Text(dialog.get(), "edtpassword"),
                                Text(dialog.get(), "edtreferenceurl"), Text(dialog.get(), "edtcomments"),
                                Text(dialog.get(), "edtcommand"),
                                mViewTools::FindChild<wxSpinCtrl>(dialog.get(), "spinbandwidth")->GetValue());
    // The comparison is between first addresses, not with the record's own name, so editing only a
    // comment does not rename a record whose name differs from its address.
    if (newFirstName != firstName)
        downloadList.ChangeName(record, newFirstName, 0);
    // The row shows the new name and first address (its password hidden).
    const int position = PositionOf(record);
    if (position >= 0)
        inProgress->RefreshItem(position);
}
