/*
 * Drives a real main window through adding downloads, editing their properties and downloading
 * finished entries again, then checks the records, the list rows and the stored configuration.
 * Records are mostly added through Quiet, which shows no dialog. Where a dialog is wanted, its
 * answers are put into a DialogScript first, because the call or menu command that opens it
 * returns only after the dialog has ended. The two helpers for a close during a dialog belong
 * together: one asks for the close inside the modal loop, the other runs events afterwards until
 * the window is gone.
 */
#include "AppTestSupport.h"

#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mTaskBarIcon.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <functional>

namespace {

wxArrayString Urls(std::initializer_list<const char *> texts) {
    wxArrayString urls;
    for (const char *text : texts)
        urls.Add(text);
    return urls;
}

// The argument before the last is false, so no dialog is shown; the dialog tests pass true there.
// The result is false for an empty address list.
bool Quiet(AppWindow &app, const wxArrayString &urls, int startOption = START_MANUAL, bool onTop = false,
           bool permit = false) {
    return app.frame->NewDownload(urls, "/tmp/dl", -1, 3, "", "", "", "", "", startOption, onTop, false, permit);
}

// ProcessWindowEvent handles the command before it returns. A dialog opened by the item has
// therefore ended by then, and its script must be filled before this call.
void Menu(AppWindow &app, const char *item) {
    wxCommandEvent event(wxEVT_MENU, XRCID(item));
    app.frame->ProcessWindowEvent(event);
}

// Answers the next dialog from inside its modal loop: the tray's Close
// first, then events for a while (a close carried out at once would destroy
// the window, and the dialog with it, here), then `edit` and OK when the
// dialog is still there.
void CloseFromTheTrayInside(DialogScript &script, AppWindow &app,
                            std::function<void(wxDialog &)> edit = nullptr) {
    // The script keeps this answer after the function has returned, so `edit` is captured by
    // value. `app` is captured by reference and has to outlive the script.
    script.Then([&app, edit](wxDialog *dialog) {
        // The weak reference turns null if the dialog is destroyed, which lets the check after the
        // event run notice it.
        wxWeakRef<wxDialog> shown(dialog);
        // Queued rather than run directly, so that the close arrives while the dialog's own event
        // loop is already running.
        dialog->CallAfter([&app, shown, edit] {
            wxCommandEvent close(wxEVT_MENU, TRAY_MENU_CLOSE);
            app.frame->taskBarIcon->ProcessEvent(close);
            RunEventsFor(300);
            // EndModal may be called only on a dialog that is still modal, so one that has already
            // ended is left alone.
            if (!shown || !shown->IsModal())
                return;
            if (edit)
                edit(*shown);
            shown->EndModal(XRCID("btnok"));
        });
        return int(wxID_NONE); // runs for real
    });
}

// A failed read gives "(none)", which keeps a missing key apart from one stored with an empty
// text.
wxString StoredText(const wxString &key) {
    mConfiguration config;
    wxString value;
    return config.ReadText(key, &value) ? value : "(none)";
}

// The close that came during the dialog is carried out after it.
void ExpectTheWindowClosesAfterwards(AppWindow &app) {
    // Turns null when the frame is destroyed, which serves as the end condition of the wait; 5000
    // is the longest time allowed for it.
    wxWeakRef<wxFrame> window(app.frame);
    RunEventsFor(5000, [&] { return !window; });
    EXPECT_FALSE(window) << "the close asked for during the dialog is not lost";
    // The pointer would dangle once the frame has destroyed itself, so it is cleared before
    // anything can use it again.
    if (!window)
        app.frame = nullptr;
}

} // namespace

// The first address fixes the name x.zip. The second ends in the same name and joins it as a
// mirror, while y.zip is dropped because different names are not permitted here. Three addresses
// thus give one record with two URLs.
TEST(NewDownload, SameNamesBecomeMirrorsOthersAreSkipped) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/x.zip", "http://b/x.zip", "http://c/y.zip"})));
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_EQ(app.Record(0)->GetName(), "x.zip");
    EXPECT_EQ(app.Record(0)->GetUrlCount(), 2);
    EXPECT_EQ(app.Record(0)->GetStatus(), STATUS_STOPPED);
    // Adding only marks the record for writing; a later Tick or the closing of the window stores
    // it.
    EXPECT_TRUE(app.Record(0)->WriteIsPending());
    EXPECT_EQ(app.Find<mInProgressList>("inprogresslist")->GetItemCount(), 1);
    // An accepted request leaves its values behind as the last used ones, even when no dialog was
    // shown.
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "lastnumberofparts", 0), 3);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "lastdestination", wxString()), "/tmp/dl");
}

TEST(NewDownload, OnTopVisitsFromTheLast) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/x.zip", "http://b/x.zip", "http://c/y.zip"}), START_MANUAL, true));
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_EQ(app.Record(0)->GetName(), "y.zip");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "lastontopoption", 0), 1);
}

TEST(NewDownload, MirrorsMatchWithoutLetterCase) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/Data.ZIP"})));
    ASSERT_TRUE(Quiet(app, Urls({"http://b/data.zip"})));
    // Differs from the first address only in letter case, so it is already present. The call still
    // succeeds, but the record keeps two addresses instead of getting a third.
    ASSERT_TRUE(Quiet(app, Urls({"HTTP://A/Data.ZIP"})));
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_EQ(app.Record(0)->GetUrlCount(), 2);
}

TEST(NewDownload, PermittedDifferentNamesAndStartOptions) {
    AppWindow app;
    // Permitting different names gives y.zip a record of its own, yet equal names are still
    // grouped: the second y.zip address becomes a mirror, and three addresses make two records.
    ASSERT_TRUE(Quiet(app, Urls({"http://a/x.zip", "http://c/y.zip", "http://d/y.zip"}), START_NOW, false, true));
    ASSERT_EQ(app.downloads.GetCount(), 2u);
    EXPECT_EQ(app.Record(1)->GetUrlCount(), 2);
    // START_NOW leaves the record queued when the call returns; START_SCHEDULE below uses the
    // schedule's own queue status.
    EXPECT_EQ(app.Record(0)->GetStatus(), STATUS_QUEUE);
    ASSERT_TRUE(Quiet(app, Urls({"http://e/z.zip"}), START_SCHEDULE));
    EXPECT_EQ(app.Record(2)->GetStatus(), STATUS_SCHEDULE_QUEUE);
    EXPECT_TRUE(app.Record(2)->IsScheduled());
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "laststartoption", 0), START_SCHEDULE);
    EXPECT_FALSE(Quiet(app, wxArrayString())) << "an accepted empty list";
}

TEST(NewDownload, ThroughTheDialog) {
    AppWindow app;
    DialogScript script;
    script.Then([](wxDialog *dialog) {
        EXPECT_EQ(wxDynamicCast(dialog->FindWindow(XRCID("edturl")), wxTextCtrl)->GetValue(), "http://a/one.zip");
        auto *list = wxDynamicCast(dialog->FindWindow(XRCID("lstaddresslist")), wxCheckListBox);
        EXPECT_EQ(list->GetCount(), 0u);
        // What OK leaves behind: the address moved into the list, checked.
        list->Check(list->Append("http://a/one.zip"), true);
        return XRCID("btnok");
    });
    // Answers are used in order, one for each dialog, so this one belongs to the second
    // NewDownload call.
    script.Then([](wxDialog *) { return XRCID("btncancel"); });
    EXPECT_TRUE(app.frame->NewDownload(Urls({"http://a/one.zip"}), "/tmp", -1, 2, "", "", "", "", "", START_NOW,
                                       false, true, false));
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_EQ(app.Record(0)->GetStatus(), STATUS_QUEUE);
    EXPECT_EQ(app.Record(0)->GetNumberofParts(), 2);
    // Cancelling is not reported as a failure: the call returns true, and only the unchanged count
    // shows that nothing was added.
    EXPECT_TRUE(app.frame->NewDownload(Urls({"http://a/two.zip"}), "/tmp", -1, 2, "", "", "", "", "", START_NOW,
                                       false, true, false));
    EXPECT_EQ(app.downloads.GetCount(), 1u) << "cancel adds nothing";
}

TEST(NewDownload, MetalinkEventCarriesItsValues) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/set.metalink"})));
    // By now the document's download goes on with its first file.
    app.downloads.ChangeName(app.Record(0), "file0.iso");
    mNewDownloadRequest request;
    request.urls = Urls({"http://a/set.metalink"});
    request.destination = "/tmp/m";
    request.parts = 4;
    request.comments = "from the document";
    auto *event = new wxThreadEvent(wxEVT_NEW_DOWNLOAD, 0);
    // The event's number becomes the metalink file index of the new record, checked as 1 below.
    event->SetInt(1);
    event->SetPayload(request);
    // wxQueueEvent takes ownership of the event, so it must not be deleted here. It returns
    // without handling it; that happens once RunEventsFor runs the loop.
    wxQueueEvent(app.frame, event);
    // The originating record is gone before the event is handled: the
    // event does not need it.
    app.downloads.RemoveDownloadRegister(app.Record(0));
    // The row goes together with its record, so that rows and record indexes still agree when the
    // new download is added.
    app.Find<mInProgressList>("inprogresslist")->DeleteItem(0);
    RunEventsFor(300);
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_EQ(app.Record(0)->GetMetalinkFileIndex(), 1);
    EXPECT_EQ(app.Record(0)->GetNumberofParts(), 4);
    EXPECT_EQ(app.Record(0)->GetComments(), "from the document");
}

TEST(NewDownload, ACloseWhileTheDialogRunsWaitsForIt) {
    AppWindow app;
    {
        // The script lives only as long as the dialog and is gone before the window is allowed to
        // close.
        DialogScript script;
        CloseFromTheTrayInside(script, app);
        EXPECT_TRUE(app.frame->NewDownload(Urls({"http://a/one.zip", "http://b/one.zip"}), "/tmp", -1, 2, "",
                                           "", "", "", "", START_MANUAL, false, true, false));
    }
    ASSERT_EQ(app.downloads.GetCount(), 1u) << "what the dialog accepted is kept";
    EXPECT_EQ(app.Record(0)->GetUrlCount(), 2);
    ExpectTheWindowClosesAfterwards(app);
    EXPECT_EQ(StoredText("/files/inprogress/one.zip/name"), "one.zip") << "and stored by the close";
}

TEST(Properties, ACloseWhileTheDialogRunsWaitsForIt) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/p.zip"})));
    // With the record already stored, the changed comment found at the end can only come from a
    // later write.
    app.frame->Tick(); // stored as added
    {
        DialogScript script;
        CloseFromTheTrayInside(script, app, [](wxDialog &dialog) {
            wxDynamicCast(dialog.FindWindow(XRCID("edtcomments")), wxTextCtrl)->SetValue("edited");
        });
        // The properties command works on the selected row, so the selection has to come before
        // it.
        app.Find<mInProgressList>("inprogresslist")->SetCurrentSelection(0);
        Menu(app, "menuproperties");
    }
    EXPECT_EQ(app.Record(0)->GetName(), "p.zip");
    ExpectTheWindowClosesAfterwards(app);
    EXPECT_EQ(StoredText("/files/inprogress/p.zip/comments"), "edited") << "the edit is stored by the close";
}

TEST(Properties, RenamesOnlyAChangedFirstAddressToAFreeName) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/taken.zip"})));
    ASSERT_TRUE(Quiet(app, Urls({"http://a/mine.zip"})));
    auto *list = app.Find<mInProgressList>("inprogresslist");
    {
        DialogScript script;
        // Confirms the dialog without touching it, to show that OK alone does not work out the
        // name again.
        script.Then([](wxDialog *dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Download Properties");
            return XRCID("btnok");
        });
        list->SetCurrentSelection(1);
        Menu(app, "menuproperties");
    }
    EXPECT_EQ(app.Record(1)->GetName(), "mine.zip") << "unchanged address, no rename";
    // Puts a new first address into row 1 and confirms. Each call makes its own script because
    // each opens one dialog.
    auto newFirstAddress = [&](const char *address) {
        DialogScript script;
        script.Then([address](wxDialog *dialog) {
            auto *addresses = wxDynamicCast(dialog->FindWindow(XRCID("lstaddresslist")), wxCheckListBox);
            addresses->SetString(0, address);
            return XRCID("btnok");
        });
        list->SetCurrentSelection(1);
        Menu(app, "menuproperties");
    };
    // The new address ends in taken.zip, a name the record in row 0 already holds, so the renamed
    // record gets a number in front: 2-taken.zip.
    newFirstAddress("http://b/taken.zip");
    EXPECT_EQ(app.Record(1)->GetName(), "2-taken.zip");
    EXPECT_EQ(list->GetItemText(1, INPROGRESS_COL_FILENAME), "2-taken.zip");
    EXPECT_EQ(list->GetItemText(1, INPROGRESS_COL_URL), "http://b/taken.zip");
    // The same file from an address with a password: no rename, and the row
    // shows the new address with its password hidden.
    newFirstAddress("http://bob:hunter2@c/taken.zip");
    EXPECT_EQ(app.Record(1)->GetName(), "2-taken.zip");
    // The record keeps the complete address, since the download needs the password; only the text
    // in the row is masked.
    EXPECT_EQ(app.Record(1)->GetUrlArray()[0], "http://bob:hunter2@c/taken.zip");
    EXPECT_EQ(list->GetItemText(1, INPROGRESS_COL_FILENAME), "2-taken.zip");
    EXPECT_EQ(list->GetItemText(1, INPROGRESS_COL_URL), "http://bob:****@c/taken.zip");
}

TEST(Properties, TheAddressListMasksAPasswordAndKeepsIt) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://user:secret@a/p.zip"})));
    // Gives the dialog a second address that can be unchecked without leaving the record empty.
    app.Record(0)->AppendUrl(new mUrlName("http://b/p.zip"));
    DialogScript script;
    script.Then([](wxDialog *dialog) {
        auto *addresses = wxDynamicCast(dialog->FindWindow(XRCID("lstaddresslist")), wxCheckListBox);
        EXPECT_EQ(addresses->GetCount(), 2u);
        for (unsigned i = 0; i < addresses->GetCount(); ++i)
            EXPECT_FALSE(addresses->GetString(i).Contains("secret")) << addresses->GetString(i);
        EXPECT_EQ(addresses->GetString(0), "http://user:****@a/p.zip");
        addresses->Check(1, false); // a real change, so the list is stored again
        return XRCID("btnok");
    });
    app.Find<mInProgressList>("inprogresslist")->SetCurrentSelection(0);
    Menu(app, "menuproperties");
    // The unchecked address is dropped, so one of two is left. It has to come back with its real
    // password although the dialog held only the masked text.
    const wxArrayString kept = app.Record(0)->GetUrlArray();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], "http://user:secret@a/p.zip") << "the shown mask is not the password";
}

TEST(Properties, NeverChangesAQueuedDownload) {
    AppWindow app;
    ASSERT_TRUE(Quiet(app, Urls({"http://a/q.zip"}), START_NOW));
    DialogScript script;
    script.Then([](wxDialog *dialog) {
        auto *addresses = wxDynamicCast(dialog->FindWindow(XRCID("lstaddresslist")), wxCheckListBox);
        EXPECT_FALSE(addresses->IsEnabled());
        EXPECT_FALSE(wxDynamicCast(dialog->FindWindow(XRCID("edtdestination")), wxTextCtrl)->IsEditable());
        // Code can still change a disabled control, so this puts in an edit the user could not
        // make; confirming it must leave the record as it was.
        addresses->SetString(0, "http://b/other.zip");
        return XRCID("btnok");
    });
    app.Find<mInProgressList>("inprogresslist")->SetCurrentSelection(0);
    Menu(app, "menuproperties");
    EXPECT_EQ(app.Record(0)->GetName(), "q.zip");
    EXPECT_EQ(app.Record(0)->GetUrlArray()[0], "http://a/q.zip");
}

TEST(DownloadAgain, FinishedEntriesComeBackBottomFirst) {
    // Written before the window is created, because the finished list is filled from this file at
    // the start. The entry empty.zip has no address, and only one.zip has a "parts" key.
    WriteTextFile(TestConfigPath(), "[files]\n[files/finished]\n"
                                    "[files/finished/one.zip]\nname=one.zip\nstatus=2\nend=200\ndestination=/tmp/\n"
                                    "parts=2\nurl1=http://a/one.zip\nurl2=http://b/one.zip\n"
                                    "[files/finished/two.zip]\nname=two.zip\nstatus=2\nend=100\ndestination=/tmp/\n"
                                    "url1=http://a/two.zip\n"
                                    "[files/finished/empty.zip]\nname=empty.zip\nstatus=2\nend=50\n");
    AppWindow app;
    auto *finished = app.Find<mFinishedList>("finishedlist");
    ASSERT_EQ(finished->GetItemCount(), 3);
    app.Find<wxNotebook>("notebook01")->SetSelection(1);
    for (int row = 0; row < 3; ++row)
        finished->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Menu(app, "menuagain");
    // Three rows are selected but only two have addresses. The lower of them, two.zip, is taken
    // first and becomes record 0, and one.zip follows as record 1.
    ASSERT_EQ(app.downloads.GetCount(), 2u);
    EXPECT_EQ(app.Record(0)->GetName(), "two.zip") << "the bottom row first";
    EXPECT_EQ(app.Record(1)->GetName(), "one.zip");
    EXPECT_EQ(app.Record(1)->GetUrlCount(), 2);
    EXPECT_EQ(app.Record(1)->GetNumberofParts(), 2);
    EXPECT_EQ(app.Record(0)->GetNumberofParts(), 1) << "a missing \"parts\" gives 1";
    EXPECT_EQ(finished->GetItemCount(), 1) << "the entry without addresses stays";
    mConfiguration config;
    // An entry that came back is removed from the stored finished group too, otherwise it would
    // show up as finished again at the next start.
    EXPECT_FALSE(config->HasGroup("/files/finished/one.zip"));
    EXPECT_TRUE(config->HasGroup("/files/finished/empty.zip"));
    // The routine's own keys were not lost to an access held open around it.
    wxString parts;
    EXPECT_TRUE(config.ReadText("/config/lastnumberofparts", &parts));
}
