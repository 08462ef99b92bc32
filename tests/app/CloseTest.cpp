#include "AppTestSupport.h"

#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>

namespace {

mDownloadFile *AddRecord(AppWindow &app, const wxString &name) {
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName("http://127.0.0.1:1/" + name));
    mDownloadFile *record =
        app.downloads.NewDownloadRegister(urls, TestHomeDir(), "", -1, 1, "", "", "", "", "", 0, 0, 0);
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    return record;
}

// Runs `action` once, `milliseconds` from now, from the event loop (a
// timer ticks inside modal loops and progress dialogs too).
class Later : public wxTimer {
public:
    Later(int milliseconds, std::function<void()> action) : action(std::move(action)) {
        StartOnce(milliseconds);
    }
    void Notify() override { action(); }

private:
    std::function<void()> action;
};

wxGenericProgressDialog *ShownProgressDialog() {
    for (wxWindow *window : wxTopLevelWindows)
        if (auto *progress = wxDynamicCast(window, wxGenericProgressDialog))
            if (progress->IsShown())
                return progress;
    return nullptr;
}

} // namespace

TEST(Close, StoresTheWindowStateFirstAndSaysWhatItStillWaitsFor) {
    const wxString source = MakeSourceFile("held.bin", 100000);
    AppWindow app;
    auto *held = new HeldStarter(app);
    app.frame->UseStarter(std::unique_ptr<mAppStarter>(held));
    app.frame->options.closeDialog = false;
    app.frame->SetSize(120, 140, 720, 520);
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName(source));
    mDownloadFile *record =
        app.downloads.NewDownloadRegister(urls, TestHomeDir(), "", -1, 1, "", "", "", "", "", 0, 0, 0);
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    record->PutOnQueue();
    app.frame->Tick(); // started; its part thread is held, so the close must wait
    ASSERT_GT(mMainFrame::LivePartThreads(), 0);

    int storedWidth = -1;
    bool gaveUp = false;
    wxString stoppingText, waitingText;
    Later giveUp(400, [&] {
        storedWidth = mConfiguration::Configurations(CONFIG_READ, "width", -1);
        wxGenericProgressDialog *progress = ShownProgressDialog();
        if (!progress)
            return;
        stoppingText = progress->GetMessage();
        gaveUp = PressButton(*progress, wxID_CANCEL); // the user gives up
    });
    Later look(1500, [&] {
        if (wxGenericProgressDialog *progress = ShownProgressDialog())
            waitingText = progress->GetMessage();
        held->go = true; // the stuck part lets go
    });
    wxWeakRef<mMainFrame> frame(app.frame);
    app.frame->Close(false);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(frame);
    app.frame = nullptr;
    EXPECT_EQ(storedWidth, 720) << "stored before the close waited";
    EXPECT_EQ(stoppingText, "Stopping the downloads...");
    EXPECT_TRUE(gaveUp) << "the stop's wait has an abort button";
    EXPECT_EQ(waitingText, "Waiting for the downloads to end their connections...");
    EXPECT_EQ(mMainFrame::LivePartThreads(), 0);
}

TEST(Close, NoKeepsTheWindowAndItsTimer) {
    AppWindow app;
    app.frame->options.closeDialog = true;
    app.frame->Show();
    app.frame->mainTimer->Start(500);
    DialogScript script;
    bool mayHideDuringQuestion = true;
    script.Then([&](wxDialog *) {
        mayHideDuringQuestion = app.frame->mayHide;
        return wxID_NO;
    });
    EXPECT_FALSE(app.frame->Close(false));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].message, "Do you want to close the program?");
    EXPECT_EQ(script.shown[0].caption, "Close...");
    EXPECT_FALSE(mayHideDuringQuestion);
    EXPECT_TRUE(app.frame->mayHide);
    EXPECT_FALSE(app.frame->IsClosing());
    EXPECT_TRUE(app.frame->mainTimer->IsRunning());
    app.frame->mainTimer->Stop();
    app.frame->Hide();
}

// While the close waits for a part thread: a second close is ignored, the
// events queued before it open nothing, and the download that finishes
// meanwhile is filed as finished.
TEST(Close, EnteredOnceAndADownloadFinishingDuringTheWaitIsFiled) {
    AppWindow app;
    app.frame->options.closeDialog = false;
    mDownloadFile *record = AddRecord(app, "joining.bin");
    app.frame->Tick(); // stored as it stands
    record->SetFree(false); // as if its part threads still ran
    wxQueueEvent(app.frame, new wxThreadEvent(wxEVT_OPEN_URL)); // would ask about the browser
    app.frame->CallAfter([] { ADD_FAILURE() << "a deferred call ran during the close"; });

    DialogScript script; // no dialog may open
    bool secondClose = true;
    bool closingSeen = false;
    Later finish(300, [&] {
        record->SetAsFinished(); // the join ends while the close waits
        record->SetFree(true);
        closingSeen = app.frame->IsClosing();
        secondClose = app.frame->Close(false);
    });
    wxWeakRef<mMainFrame> frame(app.frame);
    EXPECT_TRUE(app.frame->Close(false));
    EXPECT_TRUE(closingSeen);
    EXPECT_FALSE(secondClose) << "a close while the first waits is ignored";
    EXPECT_TRUE(script.shown.empty());
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(frame);
    app.frame = nullptr;

    mConfiguration config;
    EXPECT_TRUE(config->HasGroup("/files/finished/joining.bin"));
    EXPECT_FALSE(config->HasGroup("/files/inprogress/joining.bin")) << "it would be fetched again";
}

TEST(Close, WhileADialogIsOpenItWaitsForTheDialog) {
    AppWindow app;
    app.frame->options.closeDialog = false;
    wxWeakRef<mMainFrame> frame(app.frame);
    bool accepted = true;
    bool openAfterClose = false;
    {
        wxDialog dialog(app.frame, wxID_ANY, "a dialog");
        RunModal(dialog, [&] {
            EXPECT_TRUE(app.frame->IsModalOpen());
            accepted = app.frame->Close(false);
            RunEventsFor(200);
            openAfterClose = static_cast<bool>(frame) && !app.frame->IsClosing();
        });
    }
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(openAfterClose) << "the window stays while the dialog is open";
    RunEventsFor(2000, [&] { return !frame; });
    EXPECT_FALSE(frame) << "the close comes back once the dialog has gone";
    app.frame = nullptr;
}
