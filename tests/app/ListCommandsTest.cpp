// The commands on the selected rows, driven through the real menu and tool
// ids of the main window.
#include "AppTestSupport.h"

#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <climits>
#include <vector>

namespace {

// Runs the handler synchronously: when this returns, the command and the dialogs it opened are
// over, so replies and timers have to be set up first. wxWidgets uses one event type for menu
// items and tools, so both kinds of id work here.
void Command(AppWindow &app, const wxString &id) {
    wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID(id));
    app.frame->ProcessWindowEvent(event);
}

// A stopped download named `name` in its row, its write mark cleared.
mDownloadFile *Add(AppWindow &app, const wxString &name, const wxString &partDirectory = "") {
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName("http://127.0.0.1/" + name));
    mDownloadFile *record =
        app.downloads.NewDownloadRegister(urls, TestHomeDir(), partDirectory, -1, 1, "", "", "", "", "", 0, 0, 0);
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    // A later WriteIsPending then tells of the tested command alone, not of the registration.
    record->MarkWriteAsPending(false);
    return record;
}

// Adds to whatever is selected already and clears nothing, so a caller that needs exactly these
// rows starts from an empty selection.
void Select(wxListCtrl *list, const std::vector<int> &rows) {
    for (int row : rows)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Expects a stopped, free record: STATUS_STOPPED has no branch and falls to the default. After
// STATUS_ACTIVE the record is not free and no thread stands behind it, so the test has to call
// SetFree(true) itself or a wait for it would not end.
void PutInState(mDownloadFile *record, int status) {
    switch (status) {
    case STATUS_QUEUE: record->PutOnQueue(); break;
    case STATUS_SCHEDULE_QUEUE: record->PutOnScheduleQueue(); break;
    case STATUS_ACTIVE:
        record->SetFree(false); // a running download's threads own it
        record->SetAsActive();
        break;
    case STATUS_FINISHED: record->SetAsFinished(); break;
    case STATUS_ERROR: record->ErrorOccurred(); break;
    default: break;
    }
    record->MarkWriteAsPending(false);
}

std::vector<wxString> PartFiles(const mDownloadFile *record) {
    std::vector<wxString> paths;
    for (int part = 0; part < MAX_PARTS; ++part)
        paths.push_back(mPartFilePath(record->GetTemporaryDestination(), record->GetName(), part));
    return paths;
}

// Makes a file for each possible part, though Add registers its records with a single one, so a
// removal that went by the record's own count would leave files behind. The directory must exist.
// Each temporary wxFFile is closed at the end of its statement.
void MakePartFiles(const mDownloadFile *record) {
    for (const wxString &path : PartFiles(record))
        wxFFile(path, "wb").Write(wxString("part"));
}

// Reads the directory from the record, so it has to be called before the tick that takes a removed
// record off the list.
int PartFilesLeft(const mDownloadFile *record, const wxString &name) {
    int left = 0;
    for (int part = 0; part < MAX_PARTS; ++part)
        left += wxFileExists(mPartFilePath(record->GetTemporaryDestination(), name, part)) ? 1 : 0;
    return left;
}

// Presses the abort button of the progress dialog that is open after
// `milliseconds`; tells whether it did (a dialog without one is left alone).
class AbortLater {
public:
    // The handler captures `this`, so the object must stay where it was built. It runs from the
    // event loop: a command that blocks in a wait has to keep dispatching events for the press to
    // happen.
    explicit AbortLater(int milliseconds) {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent &) {
            for (wxWindow *window : wxTopLevelWindows)
                if (auto *progress = wxDynamicCast(window, wxGenericProgressDialog))
                    pressed = PressButton(*progress, wxID_CANCEL) || pressed;
        });
        // Not a one-shot: it fires again at each interval, so a dialog that opens after the first
        // firing is caught by a later one. `pressed` stays true once a press has succeeded.
        timer.Start(milliseconds);
    }
    wxTimer timer;
    bool pressed = false;
};

} // namespace

TEST(ListCommands, SelectionOfFiveRows) {
    struct Case {
        const char *command;
        std::vector<int> before;
        std::vector<int> after;
    } cases[] = {
        {"menuselectall", {2}, {0, 1, 2, 3, 4}},
        {"menuinvertselection", {1, 3}, {0, 2, 4}},
        {"menuinvertselection", {}, {0, 1, 2, 3, 4}},
    };
    AppWindow app;
    for (const char *name : {"a", "b", "c", "d", "e"})
        Add(app, name);
    auto *list = app.Find<mInProgressList>("inprogresslist");
    for (const Case &test : cases) {
        SCOPED_TRACE(test.command);
        // Drops the selection that the previous case left; without it Select would add to those
        // rows.
        list->SetCurrentSelection(-1);
        Select(list, test.before);
        ASSERT_EQ(Selected(list), test.before);
        ASSERT_EQ(list->GetCurrentSelection().GetCount(), test.before.size());
        Command(app, test.command);
        EXPECT_EQ(Selected(list), test.after);
    }
}

// Runs six states through three commands under both prefixes, 36 runs on a single record. A
// command that does not apply leaves status and write mark alone: starting a finished record keeps
// STATUS_FINISHED with nothing to write, while starting a failed one gives STATUS_QUEUE and a
// pending write.
TEST(ListCommands, StartStopScheduleByStatus) {
    struct Case {
        int status;
        int afterStart, afterStop, afterSchedule;
        bool startWrites, stopWrites, scheduleWrites;
    } cases[] = {
        {STATUS_STOPPED, STATUS_QUEUE, STATUS_STOPPED, STATUS_SCHEDULE_QUEUE, true, false, true},
        {STATUS_ERROR, STATUS_QUEUE, STATUS_ERROR, STATUS_SCHEDULE_QUEUE, true, false, true},
        {STATUS_QUEUE, STATUS_QUEUE, STATUS_STOPPED, STATUS_SCHEDULE_QUEUE, false, true, true},
        {STATUS_SCHEDULE_QUEUE, STATUS_SCHEDULE_QUEUE, STATUS_STOPPED, STATUS_SCHEDULE_QUEUE, false, true, false},
        // Stopping an active one leaves the write to the end of its transfer.
        {STATUS_ACTIVE, STATUS_ACTIVE, STATUS_STOPPED, STATUS_ACTIVE, false, false, false},
        {STATUS_FINISHED, STATUS_FINISHED, STATUS_FINISHED, STATUS_FINISHED, false, false, false},
    };
    AppWindow app;
    auto *list = app.Find<mInProgressList>("inprogresslist");
    mDownloadFile *record = Add(app, "one.bin");
    for (const Case &test : cases) {
        for (const char *prefix : {"menu", "tool"}) {
            const struct {
                const char *command;
                int expected;
                bool writes;
            } runs[] = {{"start", test.afterStart, test.startWrites},
                        {"stop", test.afterStop, test.stopWrites},
                        {"schedule", test.afterSchedule, test.scheduleWrites}};
            for (const auto &run : runs) {
                SCOPED_TRACE(wxString::Format("status %d, %s%s", test.status, prefix, run.command));
                // Both calls undo the previous run. PutInState relies on a stopped record for
                // STATUS_STOPPED, and a run with STATUS_ACTIVE has left it not free.
                record->SetAsStoped(true);
                record->SetFree(true);
                PutInState(record, test.status);
                list->SetCurrentSelection(0);
                Command(app, wxString(prefix) + run.command);
                EXPECT_EQ(record->GetStatus(), run.expected);
                EXPECT_EQ(record->WriteIsPending(), run.writes);
                if (run.expected == STATUS_SCHEDULE_QUEUE || run.expected == STATUS_STOPPED) {
                    EXPECT_EQ(record->IsScheduled(), run.expected == STATUS_SCHEDULE_QUEUE);
                }
            }
        }
    }
    record->SetFree(true);
}

// Builds the frame by hand, with false as its third argument. The list and the lock are declared
// first because the frame is given both and has to be gone before they are.
TEST(ListCommands, StartWithHideKeepsAHiddenWindowHidden) {
    mDownloadList downloads;
    downloads.DeleteContents(true);
    wxCriticalSection lock;
    auto *frame = new mMainFrame(downloads, lock, false); // with its tray icon
    // No tick may run, or it could start the queued record and change the status checked below.
    frame->mainTimer->Stop();
    frame->options.hideMainFrame = true;
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName("http://127.0.0.1/hidden.bin"));
    mDownloadFile *record = downloads.NewDownloadRegister(urls, TestHomeDir(), "", -1, 1, "", "", "", "", "", 0, 0, 0);
    auto *list = wxDynamicCast(frame->FindWindow(XRCID("inprogresslist")), mInProgressList);
    list->Insert(record, -1, false);
    list->SetCurrentSelection(0);
    ASSERT_FALSE(frame->IsShown()); // as the "hide" switch leaves it
    wxCommandEvent start(wxEVT_MENU, XRCID("menustart"));
    frame->ProcessWindowEvent(start);
    EXPECT_EQ(record->GetStatus(), STATUS_QUEUE);
    EXPECT_FALSE(frame->IsShown()) << "the tray's toggle would have shown it";
    // Destroy on a top-level window just queues it for deletion. The idle pass carries that out
    // while `downloads` and `lock` still exist.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// The cases run in sequence on one list, each starting from the order the last one left. Moving
// row 1 of "abcd" down gives "acbd" with the selection following to row 2; moving row 2 up then
// restores "abcd" with row 1 selected. At the ends nothing moves and the selection stays.
TEST(ListCommands, UpAndDownAtTheEndsAndInTheMiddle) {
    struct Case {
        const char *tool;
        int row;
        const char *order; // the records' names in list order afterwards
        int selected;
    } cases[] = {
        {"toolup", 0, "abcd", 0},
        {"tooldown", 3, "abcd", 3},
        {"tooldown", 1, "acbd", 2},
        {"toolup", 2, "abcd", 1}, // and back
    };
    AppWindow app;
    for (const char *name : {"a", "b", "c", "d"})
        Add(app, name)->MarkWriteAsPending(true);
    app.frame->Tick(); // the records are stored
    auto *list = app.Find<mInProgressList>("inprogresslist");
    for (const Case &test : cases) {
        SCOPED_TRACE(wxString::Format("%s at %d", test.tool, test.row));
        list->SetCurrentSelection(test.row);
        Command(app, test.tool);
        app.frame->Tick();
        wxString order, shown;
        for (int i = 0; i < 4; ++i) {
            // Records and rows are read separately: a move has to change both alike, or a row
            // would show one download and act on another.
            order += app.Record(i)->GetName();
            shown += list->GetItemText(i, INPROGRESS_COL_FILENAME);
        }
        EXPECT_EQ(order, test.order);
        EXPECT_EQ(shown, test.order);
        EXPECT_EQ(Selected(list), std::vector<int>{test.selected});
        // The stored indices follow the order.
        mConfiguration config;
        // LONG_MIN lets the first index pass whatever it is. What counts is that the indices rise
        // strictly, so gaps are allowed but duplicates are not.
        long previous = LONG_MIN;
        for (int i = 0; i < 4; ++i) {
            wxString index;
            ASSERT_TRUE(config.ReadText("/files/inprogress/" + wxString(test.order[i]) + "/index", &index));
            long value = 0;
            ASSERT_TRUE(index.ToLong(&value));
            EXPECT_GT(value, previous);
            previous = value;
        }
    }
}

// One question covers both selected rows. Yes removes records and part files, No removes the
// records and keeps the files, Cancel changes nothing. The command deals with the files itself;
// the records leave the list at the tick that follows.
TEST(ListCommands, RemoveInProgressYesNoCancel) {
    struct Case {
        int answer;
        bool removed;
        bool partsDeleted;
    } cases[] = {{wxID_YES, true, true}, {wxID_NO, true, false}, {wxID_CANCEL, false, false}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.answer);
        const wxString parts = TestHomeDir() + wxString::Format("/parts%d", test.answer);
        wxMkdir(parts);
        AppWindow app;
        mDownloadFile *first = Add(app, "first.bin", parts);
        mDownloadFile *second = Add(app, "second.bin", parts);
        MakePartFiles(first);
        MakePartFiles(second);
        app.frame->options.simultaneous = 0; // the timer starts nothing here
        first->MarkWriteAsPending(true);
        second->MarkWriteAsPending(true);
        app.frame->Tick(); // stored
        // Queued: Cancel must leave them queued, not stopped on the way.
        first->PutOnQueue();
        second->PutOnQueue();
        auto *list = app.Find<mInProgressList>("inprogresslist");
        Select(list, {0, 1});
        DialogScript script;
        script.Reply(test.answer);
        Command(app, "menuremove");
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].caption, "Remove...");
        EXPECT_EQ(script.shown[0].message, "Do you also want to remove the partial downloaded file from the disk?");
        EXPECT_EQ(script.shown[0].buttons, wxYES_NO | wxCANCEL);
        if (!test.removed) {
            EXPECT_EQ(first->GetStatus(), STATUS_QUEUE) << "Cancel stops nothing";
            EXPECT_EQ(second->GetStatus(), STATUS_QUEUE);
        }
        EXPECT_EQ(PartFilesLeft(first, "first.bin"), test.partsDeleted ? 0 : MAX_PARTS);
        EXPECT_EQ(PartFilesLeft(second, "second.bin"), test.partsDeleted ? 0 : MAX_PARTS);
        app.frame->Tick();
        EXPECT_EQ(app.downloads.GetCount(), test.removed ? 0u : 2u);
        EXPECT_EQ(list->GetItemCount(), test.removed ? 0 : 2);
        mConfiguration config;
        EXPECT_EQ(config->HasGroup("/files/inprogress/first.bin"), !test.removed);
    }
}

// The rows are done 0, chosen 1 and other 2. When the tick inside the dialog files the finished
// record, chosen moves to row 0 and other to row 1. A command that remembered row 1 across the
// question would then delete the files of other.bin, so it has to hold on to the record instead.
TEST(ListCommands, RemoveKeepsToTheSelectedRecordWhenTheTimerFilesAnother) {
    const wxString parts = TestHomeDir() + "/parts";
    wxMkdir(parts);
    AppWindow app;
    mDownloadFile *done = Add(app, "done.bin", parts);
    mDownloadFile *chosen = Add(app, "chosen.bin", parts);
    mDownloadFile *other = Add(app, "other.bin", parts);
    MakePartFiles(chosen);
    MakePartFiles(other);
    PutInState(done, STATUS_FINISHED);
    done->SetFree(false); // its last thread is still ending
    auto *list = app.Find<mInProgressList>("inprogresslist");
    list->SetCurrentSelection(1);
    DialogScript script;
    script.Then([&](wxDialog *) {
        // While the question is open the finished download is filed: the
        // rows move up under the command.
        done->SetFree(true);
        app.frame->Tick();
        return wxID_YES;
    });
    Command(app, "menuremove");
    EXPECT_EQ(app.Find<mFinishedList>("finishedlist")->GetItemCount(), 1);
    EXPECT_EQ(PartFilesLeft(chosen, "chosen.bin"), 0);
    EXPECT_EQ(PartFilesLeft(other, "other.bin"), MAX_PARTS) << "another download's part files";
    app.frame->Tick();
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_EQ(app.Record(0)->GetName(), "other.bin");
}

// The times are staggered: ending is released after about 0.3 seconds, the abort comes at 1.5 and
// stuck would be released at 6. So at the abort one record is free and the other is not, and the
// two must be treated differently.
TEST(ListCommands, RemoveWaitsForTheThreadsAndCanBeGivenUp) {
    AppWindow app;
    mDownloadFile *stuck = Add(app, "stuck.bin");
    mDownloadFile *ending = Add(app, "ending.bin");
    PutInState(stuck, STATUS_ACTIVE);
    PutInState(ending, STATUS_ACTIVE);
    int checks = 0;
    wxTimer threads;
    threads.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        // The engine gives one record back after a while; the other only
        // after six seconds, so a wait nobody can give up still ends.
        if (++checks == 3)
            ending->SetFree(true);
        if (checks == 60)
            stuck->SetFree(true);
    });
    threads.Start(100);
    Select(app.Find<mInProgressList>("inprogresslist"), {0, 1});
    DialogScript script;
    script.Reply(wxID_NO);
    AbortLater abort(1500);
    Command(app, "menuremove");
    EXPECT_TRUE(abort.pressed);
    // The stop comes before the wait, so giving up calls off the removal but not the stop.
    EXPECT_EQ(stuck->GetStatus(), STATUS_STOPPED);
    EXPECT_FALSE(stuck->RemoveIsPending()) << "given up: it stays, stopped";
    EXPECT_TRUE(ending->RemoveIsPending());
    stuck->SetFree(true);
}

// A stored name that leads out of the destination deletes no file: "../outside.bin" below "done"
// is the file one level up, and ".." is the parent directory. In those cases a second box opens,
// yet the row and its stored group still go, as they do for No.
TEST(ListCommands, RemoveFinishedRows) {
    struct Case {
        int answer;
        const char *name; // as stored in the group
        bool fileDeleted;
        bool outsideDeleted;
        size_t boxes; // the question, and the one that says nothing was deleted
    } cases[] = {
        {wxID_YES, "kept.bin", true, false, 1},
        {wxID_NO, "kept.bin", false, false, 1},
        {wxID_YES, "../outside.bin", false, false, 2},
        {wxID_YES, "..", false, false, 2},
        {wxID_YES, "", false, false, 2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(wxString::Format("%d %s", test.answer, test.name));
        const wxString directory = TestHomeDir() + "/done";
        if (!wxDirExists(directory))
            wxMkdir(directory);
        wxFFile(directory + "/kept.bin", "wb").Write(wxString("file"));
        wxFFile(TestHomeDir() + "/outside.bin", "wb").Write(wxString("not this one"));
        // The group is called kept.bin in each case and just its name entry varies. It has to be
        // on disk before AppWindow is built, since the finished row is expected right after that.
        WriteTextFile(TestConfigPath(), "[files/finished/kept.bin]\nname=" + wxString(test.name) +
                                            "\nstatus=2\ndestination=" + directory + "\n");
        AppWindow app;
        // Remove acts on the page that is showing, so the finished page has to be brought forward
        // first.
        app.Find<wxNotebook>("notebook01")->SetSelection(1);
        auto *finished = app.Find<mFinishedList>("finishedlist");
        ASSERT_EQ(finished->GetItemCount(), 1);
        Select(finished, {0});
        DialogScript script;
        script.Reply(test.answer);
        if (test.boxes > 1)
            script.Reply(wxID_OK);
        Command(app, "toolremove");
        ASSERT_EQ(script.shown.size(), test.boxes);
        EXPECT_EQ(script.shown[0].message, "Do you also want to remove downloaded file(s) from the disk?");
        EXPECT_EQ(wxFileExists(directory + "/kept.bin"), !test.fileDeleted);
        EXPECT_TRUE(wxFileExists(TestHomeDir() + "/outside.bin"));
        EXPECT_EQ(finished->GetItemCount(), 0);
        mConfiguration config;
        EXPECT_FALSE(config->HasGroup("/files/finished/kept.bin"));
    }
}

// One command works in two modes, told apart by the string of the event. Both stop the queued
// record; without the string the change is marked for writing, with it the mark stays clear.
TEST(ListCommands, StopAllInBothModes) {
    AppWindow app;
    mDownloadFile *queued = Add(app, "queued.bin");
    Add(app, "stopped.bin");
    queued->PutOnQueue();
    queued->MarkWriteAsPending(false);
    Command(app, "toolstopall");
    EXPECT_EQ(queued->GetStatus(), STATUS_STOPPED);
    EXPECT_TRUE(queued->WriteIsPending()) << "the menu records the stop";
    EXPECT_EQ(app.Find<mInProgressList>("inprogresslist")->GetCurrentLastSelection(), 1);

    queued->PutOnQueue();
    queued->MarkWriteAsPending(false);
    wxCommandEvent closing(wxEVT_MENU, XRCID("menustopall"));
    closing.SetString(STOPWITHOUTSAVINGSTOPSTATUS);
    app.frame->ProcessWindowEvent(closing);
    EXPECT_EQ(queued->GetStatus(), STATUS_STOPPED);
    EXPECT_FALSE(queued->WriteIsPending()) << "the close keeps the stored state";
}

// From the finished page the command must leave the running record alone. No thread will release
// this one, so a command that waited for it would be stuck until the timer presses abort after two
// seconds.
TEST(ListCommands, StopAllFromTheFinishedPageWaitsForNothing) {
    AppWindow app;
    mDownloadFile *running = Add(app, "running.bin");
    PutInState(running, STATUS_ACTIVE);
    app.Find<wxNotebook>("notebook01")->SetSelection(1);
    AbortLater abort(2000);
    Command(app, "menustopall");
    EXPECT_FALSE(abort.pressed) << "it waited for a download it left running";
    EXPECT_EQ(running->GetStatus(), STATUS_ACTIVE);
    running->SetFree(true);
}

// Uses real part threads, where the tests above just set the state. No tick follows the command,
// so a free record at the end means that the command itself waited.
TEST(ListCommands, StopAllWaitsUntilARunningDownloadHasEnded) {
    const wxString source = MakeSourceFile("big.bin", 4000000);
    const wxString target = TestHomeDir() + "/out";
    wxMkdir(target);
    AppWindow app;
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName(source));
    mDownloadFile *record = app.downloads.NewDownloadRegister(urls, target, "", -1, 4, "", "", "", "", "", 0, 0, 0);
    app.frame->options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(40); // slow enough to be running at the stop
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    record->PutOnQueue();
    // Every part under way: a part that begins its attempt marks the record
    // active again, whatever stopped it just before.
    ASSERT_TRUE(app.TickUntil([&] {
        if (!record->IsSplitted())
            return false;
        for (int part = 0; part < 4; ++part)
            if (record->partCompleted[part] == 0)
                return false;
        return true;
    }));
    // An upper limit: if the threads did not end, the abort after 20 seconds would turn an endless
    // wait into a failed check.
    AbortLater abort(20000);
    Command(app, "menustopall");
    EXPECT_FALSE(abort.pressed);
    EXPECT_TRUE(record->IsFree()) << "its threads have given it back";
    EXPECT_EQ(record->GetStatus(), STATUS_STOPPED);
}

TEST(ListCommands, DoubleClickStartsAndStops) {
    AppWindow app;
    mDownloadFile *record = Add(app, "clicked.bin");
    auto *list = app.Find<mInProgressList>("inprogresslist");
    list->SetCurrentSelection(0);
    auto doubleClick = [&] {
        // No native click stands behind this event, so its source and row have to be filled in by
        // hand.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        activated.SetEventObject(list);
        activated.SetIndex(0);
        list->GetEventHandler()->ProcessEvent(activated);
    };
    doubleClick();
    EXPECT_EQ(record->GetStatus(), STATUS_QUEUE);
    doubleClick();
    EXPECT_EQ(record->GetStatus(), STATUS_STOPPED);
    EXPECT_TRUE(record->WriteIsPending());
}
