/*
 * Drives a complete main window and checks what start, timer ticks, engine events and closing do
 * to its controls, the records, the stored configuration and the live part threads. Stored
 * settings have to be written before the window is built, since it reads them then. Downloads go
 * forward through Tick or TickUntil, once a record has been registered, inserted in the list and
 * queued. Replies to dialogs are scripted before the step that opens them. The last test builds
 * its frame by hand so that it meets a load still under way.
 */
#include "AppTestSupport.h"

#include "app/mAppStarter.h"
#include "app/mStartLoad.h"
#include "engine/mDownloadThread.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The source is a file path in place of a URL. The record is just registered: the caller still has
// to insert it in the list and put it on the queue before a tick starts it.
mDownloadFile *AddLocal(mDownloadList &list, const wxString &source, const wxString &destination, int parts = 1) {
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName(source));
    return list.NewDownloadRegister(urls, destination, "", -1, parts, "", "", "", "", "", 0, 0, 0);
}

// A start routine whose threads, part threads and release check alike,
// can never be created.
class FailingStarter : public mAppStarter {
public:
    using mAppStarter::mAppStarter;
    wxThread *NewReleaseCheck(wxEvtHandler *) override { return nullptr; }

protected:
    // Null stands for a thread that could not be created. The start then has to give the record
    // back: free, with STATUS_ERROR.
    mDownloadThread *NewPartThread(mDownloadFile *, int) override { return nullptr; }
};

} // namespace

TEST(mMainFrame, FirstStartWithoutConfiguration) {
    AppWindow app;
    mMainFrame *frame = app.frame;
    EXPECT_EQ(frame->options.timerInterval, 500);
    EXPECT_EQ(frame->options.simultaneous, 5);
    EXPECT_EQ(frame->GetTitle(), "Tarnvale");
    ASSERT_NE(frame->statusBar, nullptr);
    EXPECT_EQ(frame->statusBar->GetStatusText(0), "");
    EXPECT_EQ(frame->statusBar->GetStatusText(2), "Band control: Unlimited");
    ASSERT_NE(frame->popupMenu, nullptr);
    EXPECT_EQ(frame->popupMenu->GetMenuItemCount(), 13u);
    EXPECT_EQ(frame->popupMenu->FindItemByPosition(12)->GetId(), XRCID("menuagain"));
    EXPECT_TRUE(frame->menuBar->IsChecked(XRCID("menulang_default")));
    EXPECT_FALSE(frame->menuBar->IsChecked(XRCID("menushutdown")));
    EXPECT_TRUE(frame->ProgramIcon().IsOk());
    EXPECT_FALSE(frame->IsShown());
}

TEST(mMainFrame, StoredMarksAndReleaseNotice) {
    mConfiguration::Configurations(CONFIG_WRITE, "shutdown", 1);
    mConfiguration::Configurations(CONFIG_WRITE, "language", 78);
    mConfiguration::Configurations(CONFIG_WRITE, "currentrelease", wxString("0.7.0"));
    mConfiguration::Configurations(CONFIG_WRITE, "bandwidthoption", 2);
    mConfiguration::Configurations(CONFIG_WRITE, "bandwidthgeneral", 20L);
    AppWindow app;
    EXPECT_TRUE(app.frame->menuBar->IsChecked(XRCID("menushutdown")));
    EXPECT_FALSE(app.frame->menuBar->IsChecked(XRCID("menudisconnect")));
    EXPECT_TRUE(app.frame->menuBar->IsChecked(XRCID("menulang_fr")));
    EXPECT_FALSE(app.frame->menuBar->IsChecked(XRCID("menulang_default")));
    EXPECT_TRUE(app.frame->options.sessionShutdown);
    EXPECT_EQ(app.frame->statusBar->GetStatusText(0), "NEW RELEASE: Tarnvale 0.7.0 is available.");
    EXPECT_EQ(app.frame->statusBar->GetStatusText(2), "Band control: Active (20 kB/s)");
}

// The inner blocks end the window's life before the configuration is read, because the state is
// written on destruction. The default of -5 is none of the expected values, so a key that was not
// written fails the check.
TEST(mMainFrame, DestructionStoresTheWindowState) {
    {
        AppWindow app;
        app.frame->SetSize(100, 120, 700, 500);
        auto *splitter = app.Find<wxSplitterWindow>("splitter01");
        ASSERT_TRUE(splitter->IsSplit());
    }
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "details", -5), 1);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "width", -5), 700);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "height", -5), 500);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "maximized", -5), 0);
    EXPECT_NE(mConfiguration::Configurations(CONFIG_READ, "separator01position", -5), -5);
    {
        AppWindow app;
        app.Find<wxSplitterWindow>("splitter01")->Unsplit();
    }
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "details", -5), 0);
}

// Three parts fetch one file, and the byte comparison at the end shows that they were joined in
// the right order. 700000 bytes divided by 1024 are 683.59, shown as 683.6 kB. The record leaves
// the download list once it is filed as finished, so `record` is not used after the wait.
TEST(mMainFrame, TimerCarriesALocalDownloadToTheFinishedList) {
    const wxString source = MakeSourceFile("source.bin", 700000);
    const wxString target = TestHomeDir() + "/out";
    wxMkdir(target);
    AppWindow app;
    mDownloadFile *record = AddLocal(app.downloads, source, target, 3);
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    record->PutOnQueue();
    auto *finished = app.Find<mFinishedList>("finishedlist");
    ASSERT_TRUE(app.TickUntil([&] { return finished->GetItemCount() == 1; }));
    EXPECT_EQ(app.downloads.GetCount(), 0u);
    EXPECT_EQ(app.Find<mInProgressList>("inprogresslist")->GetItemCount(), 0);
    EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_FILENAME), "source.bin");
    EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_SIZE), "683.6 kB");
    const long moment = finished->RowMoment(0);
    EXPECT_GT(moment, 0);
    EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_FINISHED),
              mFinishedList::MomentText(wxString::Format("%ld", moment)));
    wxListItem image;
    image.SetId(0);
    image.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(finished->GetItem(image));
    EXPECT_EQ(image.GetImage(), STATUS_FINISHED);
    EXPECT_EQ(FileBytes(target + "/source.bin"), FileBytes(source));
    mConfiguration config;
    EXPECT_TRUE(config->HasGroup("/files/finished/source.bin"));
    EXPECT_FALSE(config->HasGroup("/files/inprogress/source.bin"));
}

// Two downloads are marked finished without any transfer. Both have to leave the list at the tick,
// but just the one with a real command may announce it.
TEST(mMainFrame, PostDownloadCommandOfBlanksRunsNothing) {
    AppWindow app;
    wxArrayString commands;
    // A handler bound at run time is tried before those bound earlier and before the event table.
    // It does not call Skip, so the frame's own handling is shut out and the command is recorded
    // instead of run.
    app.frame->Bind(wxEVT_EXECUTE_COMMAND, [&](wxCommandEvent &event) { commands.Add(event.GetString()); });
    for (const char *command : {"   ", "echo done"}) {
        auto *urls = new mUrlList;
        urls->Append(new mUrlName("http://h/" + wxString(command[0] == ' ' ? "a" : "b") + ".zip"));
        mDownloadFile *record =
            app.downloads.NewDownloadRegister(urls, "/tmp", "", -1, 1, "", "", "", "", command, 0, 0, 0);
        app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
        record->SetAsFinished();
    }
    app.frame->Tick();
    RunEventsFor(200);
    EXPECT_EQ(app.downloads.GetCount(), 0u);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], "echo done");
}

// One tick meets three failed threads: two for the records, one for the release check. The boxes
// must wait until the walk over the records has ended, because a modal box runs an event loop in
// which the list could change.
TEST(mMainFrame, AFailedThreadReleasesTheRecordAndTheBoxesWaitForTheWalk) {
    AppWindow app;
    app.frame->UseStarter(
        std::make_unique<FailingStarter>(&app.frame->options, &app.downloads, app.frame, app.threadStartLock));
    app.frame->options.checkForUpdates = true;
    app.frame->options.lastNewReleaseCheck = wxDateTime(); // a release check is due at the first start
    app.frame->options.graphRefreshTime = 0;
    mDownloadFile *first = AddLocal(app.downloads, "/nowhere/a.bin", "/tmp");
    mDownloadFile *second = AddLocal(app.downloads, "/nowhere/b.bin", "/tmp");
    auto *list = app.Find<mInProgressList>("inprogresslist");
    list->Insert(first, -1, false);
    list->Insert(second, -1, false);
    first->PutOnQueue();
    second->PutOnQueue();
    DialogScript script;
    bool walked = false;
    // Evaluated when the first box opens, so it captures the state at that moment; checks after
    // the tick could not tell whether a box came too early.
    script.Then([&](wxDialog *) {
        // Before the first box: both records written, both starts tried
        // (the release check's with the first) and the speed sampled.
        mConfiguration config;
        walked = config->HasGroup("/files/inprogress/a.bin") && config->HasGroup("/files/inprogress/b.bin") &&
                 first->GetStatus() == STATUS_ERROR && second->GetStatus() == STATUS_ERROR &&
                 app.frame->graphPoints.GetCount() == 1;
        return wxID_OK;
    });
    script.Reply(wxID_OK).Reply(wxID_OK);
    app.frame->Tick();
    EXPECT_TRUE(walked);
    ASSERT_EQ(script.shown.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(script.shown[i].message, "Error creating thread!");
        EXPECT_EQ(script.shown[i].caption, "Error...");
    }
    EXPECT_EQ(script.shown[2].message, "Error creating thread!");
    EXPECT_EQ(script.shown[2].caption, "Message") << "the release check's box";
    // Released: free, and no longer waiting to start.
    EXPECT_TRUE(first->IsFree());
    EXPECT_TRUE(second->IsFree());
}

// Two slots for three records. A thread that was started but has not run yet can leave its record
// neither free nor active, so a tick that counted active records alone would start the third one.
TEST(mMainFrame, TheTickStartsNoMoreThanTheSlotsAllow) {
    const wxString source = MakeSourceFile("slow.bin", 2000000);
    const wxString target = TestHomeDir() + "/out";
    wxMkdir(target);
    AppWindow app;
    // The frame takes ownership below; the plain pointer is kept to let the threads go later and
    // is valid as long as the frame keeps this starter.
    auto *held = new HeldStarter(app);
    app.frame->UseStarter(std::unique_ptr<mAppStarter>(held));
    app.frame->options.simultaneous = 2;
    app.frame->options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    auto *list = app.Find<mInProgressList>("inprogresslist");
    for (const char *name : {"one", "two", "three"}) {
        mDownloadFile *record = AddLocal(app.downloads, source, target + "/" + name);
        wxMkdir(target + "/" + name);
        record->SetBandWidth(20); // slow: still running at the last tick
        list->Insert(record, -1, false);
        record->PutOnQueue();
    }
    auto runningOrStarting = [&] {
        int count = 0;
        for (int i = 0; i < 3; ++i)
            if (!app.Record(i)->IsFree() || app.Record(i)->GetStatus() == STATUS_ACTIVE)
                ++count;
        return count;
    };
    // Started but held before they run: the tick must count them anyway.
    for (int tick = 0; tick < 3; ++tick) {
        app.frame->Tick();
        EXPECT_EQ(runningOrStarting(), 2) << "tick " << tick;
    }
    held->go = true;
    ASSERT_TRUE(app.TickUntil([&] {
        return app.Record(0)->GetStatus() == STATUS_ACTIVE && app.Record(1)->GetStatus() == STATUS_ACTIVE;
    }));
    for (int tick = 0; tick < 3; ++tick) {
        app.frame->Tick();
        EXPECT_EQ(runningOrStarting(), 2) << "running, tick " << tick;
    }
    EXPECT_EQ(app.Record(2)->GetStatus(), STATUS_QUEUE);
    EXPECT_TRUE(app.Record(2)->IsFree());
    app.frame->StopAllAndWait();
    wxStopWatch watch;
    // The count is static and so covers the whole process: threads left over here would disturb
    // later tests that expect zero. The wait is bounded at 20 seconds.
    while (mMainFrame::LivePartThreads() > 0 && watch.Time() < 20000)
        wxMilliSleep(20);
    ASSERT_EQ(mMainFrame::LivePartThreads(), 0);
}

// 200 lines overflow the pane, so the scroll position tells whether the log was replaced:
// replacing it scrolls to the end, leaving it alone keeps the position at 0.
TEST(mMainFrame, TheLogIsReplacedOnlyWhenItChanged) {
    AppWindow app;
    app.frame->SetSize(800, 600);
    app.frame->Show();
    mDownloadFile *record = AddLocal(app.downloads, "/nowhere/a.bin", "/tmp");
    auto *list = app.Find<mInProgressList>("inprogresslist");
    list->Insert(record, -1, false);
    wxString log;
    for (int i = 0; i < 200; ++i)
        log += wxString::Format("line %d<br>", i);
    record->SetPartMessage(0, log);
    list->SetCurrentSelection(0);
    RunEventsFor(300);
    app.frame->Tick();
    auto *messages = app.Find<wxHtmlWindow>("messages");
    RunEventsFor(200);
    EXPECT_TRUE(messages->ToText().Contains("line 199"));
    messages->Scroll(0, 0);
    app.frame->Tick();
    RunEventsFor(100);
    EXPECT_EQ(messages->GetViewStart().y, 0) << "an unchanged log keeps where the user scrolled";
    record->AppendPartMessage(0, "the end<br>");
    app.frame->Tick();
    RunEventsFor(200);
    EXPECT_TRUE(messages->ToText().Contains("the end"));
    EXPECT_GT(messages->GetViewStart().y, 0) << "a changed log is shown from its end";
    app.frame->Hide();
}

// Close waits for the part threads, but the frame itself goes in the idle pass. The download list
// outlives it, so the record can still be checked.
TEST(mMainFrame, ClosingWhilePartsRunWaitsForThemAndKeepsTheRecords) {
    const wxString source = MakeSourceFile("big.bin", 4000000);
    const wxString target = TestHomeDir() + "/out";
    wxMkdir(target);
    AppWindow app;
    mDownloadFile *record = AddLocal(app.downloads, source, target, 4);
    app.frame->options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(40); // slow enough to be running at the close
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    record->PutOnQueue();
    ASSERT_TRUE(app.TickUntil([&] { return record->GetStatus() == STATUS_ACTIVE; }));
    // Without live threads here, the zero after closing would prove nothing.
    EXPECT_GT(mMainFrame::LivePartThreads(), 0);
    app.frame->Close(true);
    wxTheApp->ProcessIdle(); // destroys the window
    // The pointer is dangling now; it is cleared so that AppWindow does not use it on its way out.
    app.frame = nullptr;
    EXPECT_EQ(mMainFrame::LivePartThreads(), 0);
    ASSERT_EQ(app.downloads.GetCount(), 1u);
    EXPECT_TRUE(record->IsFree());
    mConfiguration config;
    EXPECT_TRUE(config->HasGroup("/files/inprogress/big.bin"));
    EXPECT_FALSE(wxFileExists(target + "/big.bin")) << "stopped on its way";
}

// The 301st tick goes one past the limit of 300, so the count shows that the series has stopped
// growing.
TEST(mMainFrame, SpeedSamplesAreCappedAndShown) {
    AppWindow app;
    app.frame->options.graphHowManyValues = 300;
    app.frame->options.graphRefreshTime = 0;
    for (int i = 0; i < 301; ++i)
        app.frame->Tick();
    EXPECT_EQ(app.frame->graphPoints.GetCount(), 300u);
    EXPECT_EQ(app.frame->statusBar->GetStatusText(1), "Total Speed: 0.0 kB/s");
}

// 2000000000 and 1000000000 stay below 2147483647, while their sum of 3000000000 would turn
// negative in a signed 32-bit total. Divided by 1024 it gives 2929687.5, which a float holds
// exactly.
TEST(mMainFrame, SpeedsSumPastTwoGigabytesASecond) {
    AppWindow app;
    app.frame->options.graphRefreshTime = 0;
    auto *list = app.Find<mInProgressList>("inprogresslist");
    // Each fits 32 bits; their sum does not.
    for (const char *name : {"a.bin", "b.bin"}) {
        mDownloadFile *record = AddLocal(app.downloads, wxString("/nowhere/") + name, "/tmp");
        record->Split(false); // as after its first part's start
        list->Insert(record, -1, false);
    }
    app.Record(0)->speed = 2000000000L;
    app.Record(1)->speed = 1000000000L;
    app.frame->Tick();
    EXPECT_EQ(app.frame->statusBar->GetStatusText(1), "Total Speed: 2929687.5 kB/s");
    ASSERT_EQ(app.frame->graphPoints.GetCount(), 1u);
    EXPECT_FLOAT_EQ(*app.frame->graphPoints.GetLast()->GetData(), 2929687.5f);
}

// One script serves both events and `shown` keeps growing: one box for the release, then two for
// the page, the question and the error.
TEST(mMainFrame, EngineEventsOpenThePageAndTellOfANewRelease) {
    AppWindow app;
    app.frame->SetStatusText("busy", 0);
    DialogScript script;
    script.Reply(wxID_OK);
    wxThreadEvent release(wxEVT_NEW_RELEASE);
    release.SetString("0.9.1");
    app.frame->ProcessWindowEvent(release);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].message,
              "Tarnvale 0.9.1 is available.\nVisit " + wxString(TARNVALE_WEB_SITE) + " for more information.");
    EXPECT_EQ(script.shown[0].caption, "Message");
    // Shown when status field 0 next rests, not written here.
    EXPECT_EQ(app.frame->statusMessage, "NEW RELEASE: Tarnvale 0.9.1 is available.");
    EXPECT_EQ(app.frame->statusBar->GetStatusText(0), "busy");
    EXPECT_EQ(app.frame->options.currentRelease, "0.9.1");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "currentrelease", wxString()), "0.9.1");

    // Yes with a browser that is not there: the error box, nothing started.
    app.frame->options.browserPath = "/nonexistent/browser";
    script.Reply(wxID_YES);
    script.Reply(wxID_OK);
    wxThreadEvent page(wxEVT_OPEN_URL);
    page.SetString("http://127.0.0.1/page.html");
    app.frame->ProcessWindowEvent(page);
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[1].caption, "Continue...");
    EXPECT_EQ(script.shown[2].message, "Unable to find the browser.\nGo to \"Options\" and specify a valid one.");
    EXPECT_EQ(script.shown[2].caption, "Error...");
}

namespace {

// A timer that runs `step` once.
class StepTimer : public wxTimer {
public:
    explicit StepTimer(std::function<void()> step) : step(std::move(step)) {}
    // Overriding Notify replaces the timer event, so nothing has to be bound. That it runs once
    // comes from StartOnce at the call.
    void Notify() override { step(); }

private:
    std::function<void()> step;
};

} // namespace

// A plain start builds the window from the settings snapshot and lets it be
// drawn while a worker loads the stored downloads; the lists fill once the
// load has ended, and a close asked for meanwhile waits for them.
TEST(MainFrame, TheWindowShowsWhileAWorkerLoadsTheStoredDownloads) {
    // 40 records in progress and 30 finished ones, and a setting that hides the graph: the setting
    // must show at once, the records after the load.
    wxString text = "[config]\n" + OPT_GRAPH_SHOW_REG + "=0\n[files]\n[files/inprogress]\n";
    for (int i = 0; i < 40; ++i)
        text << wxString::Format("[files/inprogress/f%02d.bin]\nindex=%d\nstatus=0\nurl1=http://127.0.0.1:1/f%02d.bin\n",
                                 i, i, i);
    text << "[files/finished]\n";
    for (int i = 0; i < 30; ++i)
        text << wxString::Format("[files/finished/g%02d.bin]\nstatus=3\nsize=%d\ndate_end=%d\n", i, 1000 + i, 1700000000 + i);
    WriteTextFile(TestConfigPath(), text);
    // Drops what was parsed before the file was replaced, so the snapshot taken next has the new
    // text. With that snapshot the window can read its settings while the file is held.
    mConfiguration::ForgetParsedCopy();
    ASSERT_TRUE(mConfiguration::TakeSettingsSnapshot());

    // Another thread holds the file, so the window meets a load under way.
    std::atomic<bool> held{false}, letGo{false};
    // The configuration object is the hold: it lasts from its construction until `letGo` ends the
    // loop and the object goes out of scope.
    std::thread holder([&held, &letGo] {
        mConfiguration hold;
        held = true;
        while (!letGo)
            wxMilliSleep(5);
    });
    // Without this wait the load could get to the file first and be over before the window is
    // checked.
    while (!held)
        wxMilliSleep(5);

    mDownloadList downloads;
    downloads.DeleteContents(true);
    wxCriticalSection threadStartLock;
    mStartLoad load(downloads);
    auto *frame = new mMainFrame(downloads, threadStartLock, true, true);
    frame->Show();
    auto *inProgress = wxDynamicCast(frame->FindWindow(XRCID("inprogresslist")), mInProgressList);
    auto *finished = wxDynamicCast(frame->FindWindow(XRCID("finishedlist")), mFinishedList);
    EXPECT_EQ(inProgress->GetItemCount(), 0);
    EXPECT_FALSE(frame->FindWindow(XRCID("graphpanel"))->IsShown()) << "the stored setting";

    bool shownMeanwhile = false;
    // Runs inside Await, which dispatches events. The close is asked for before the file is let
    // go, so it surely falls within the load.
    StepTimer step([&] {
        shownMeanwhile = frame->IsShownOnScreen();
        frame->Close(); // as the window's close button would
        letGo = true;
    });
    step.StartOnce(300);
    // True reports the close request. The frame is not destroyed by it, so the lists can still be
    // filled below.
    EXPECT_TRUE(load.Await(frame)) << "the close asked for meanwhile";
    // A std::thread still joinable at its destruction would end the program. The load could not
    // finish before `letGo` was set, so the holder is on its way out and this does not block for
    // long.
    holder.join();
    mConfiguration::DropSettingsSnapshot();
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_FALSE(frame->IsBeingDeleted());

    frame->ShowStoredLists();
    EXPECT_EQ(inProgress->GetItemCount(), 40);
    EXPECT_EQ(finished->GetItemCount(), 30);
    EXPECT_EQ(downloads.GetCount(), 40u);
    frame->mainTimer->Stop();
    // The idle pass deletes the queued frame while the list and the lock it was given still exist.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
