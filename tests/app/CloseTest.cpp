#include "AppTestSupport.h"

#include "app/mSignalClose.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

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

// A download of a local file "held.bin", started by the first tick, whose
// part thread is held until the starter's `go`: a close must wait for it.
HeldStarter *StartHeldDownload(AppWindow &app) {
    auto *held = new HeldStarter(app);
    StartHeldDownload(app, held, "held.bin");
    return held;
}

wxGenericProgressDialog *ShownProgressDialog() {
    for (wxWindow *window : wxTopLevelWindows)
        if (auto *progress = wxDynamicCast(window, wxGenericProgressDialog))
            if (progress->IsShown())
                return progress;
    return nullptr;
}

} // namespace

TEST(Close, StoresTheWindowStateFirstAndSaysWhatItStillWaitsFor) {
    AppWindow app;
    app.frame->options.closeDialog = false;
    app.frame->SetSize(120, 140, 720, 520);
    HeldStarter *held = StartHeldDownload(app);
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

// What a command marked in the last tick's period reaches the file at the
// close, though no tick came: a new download is stored, a removal answered
// Yes is carried out.
TEST(Close, StoresWhatTheLastTickLeftUndone) {
    struct Case {
        const char *name;
        bool removed;
    } cases[] = {{"added.bin", false}, {"removed.bin", true}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        AppWindow app;
        app.frame->options.closeDialog = false;
        wxArrayString urls;
        urls.Add(wxString("http://127.0.0.1:1/") + test.name);
        ASSERT_TRUE(app.frame->NewDownload(urls, TestHomeDir(), -1, 1, "", "", "", "", "", START_MANUAL, false,
                                           false, false));
        if (test.removed) {
            app.frame->Tick(); // stored
            const int last = static_cast<int>(app.downloads.GetCount()) - 1; // after the earlier cases' records
            app.Find<mInProgressList>("inprogresslist")->SetCurrentSelection(last);
            DialogScript script;
            script.Reply(wxID_YES);
            wxCommandEvent remove(wxEVT_MENU, XRCID("menuremove"));
            app.frame->ProcessWindowEvent(remove);
            ASSERT_TRUE(app.Record(last)->RemoveIsPending());
        }
        wxWeakRef<mMainFrame> frame(app.frame);
        EXPECT_TRUE(app.frame->Close(false));
        wxTheApp->ProcessIdle();
        ASSERT_FALSE(frame);
        app.frame = nullptr;
        mConfiguration config;
        EXPECT_EQ(config->HasGroup(wxString("/files/inprogress/") + test.name), !test.removed);
    }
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

namespace {

// The program's signal handling on the test's window; the process's own
// handling comes back afterwards.
class SignalClose : public testing::Test {
protected:
    ~SignalClose() override {
        for (int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    }
};

// Sees every modal dialog and box before the program's own watch does, and
// answers none of them; every five seconds it answers No to the boxes still
// open, so a test that fails does not hang.
class Onlooker : public wxModalDialogHook {
public:
    Onlooker() {
        Register();
        giveUp.Bind(wxEVT_TIMER, [this](wxTimerEvent &) { AnswerNo(); });
        giveUp.Start(5000);
    }
    ~Onlooker() override { Unregister(); }
    std::vector<wxString> messages; // of the boxes, in order

protected:
    int Enter(wxDialog *dialog) override {
        if (auto *box = dynamic_cast<wxMessageDialog *>(dialog)) {
            messages.push_back(box->GetMessage());
            boxes.emplace_back(box);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog *) override {}

private:
    void AnswerNo() {
        for (const wxWeakRef<wxDialog> &box : boxes)
            if (box && box->GetHandle())
                gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_NO);
    }
    std::vector<wxWeakRef<wxDialog>> boxes;
    wxTimer giveUp;
};

int ShowBox(mMainFrame *parent, const wxString &text) {
    wxMessageDialog box(parent, text, "Box...", wxYES_NO | wxICON_QUESTION);
    return box.ShowModal();
}

// Runs a plain dialog of the program; `inside` runs in its modal loop and
// adds what it opens there to `results`. A dialog still open after five
// seconds is ended with STILL_OPEN.
int ShowDialog(mMainFrame *parent, std::function<void()> inside) {
    wxDialog dialog(parent, wxID_ANY, "a dialog");
    Later giveUp(5000, [&] {
        if (dialog.IsModal())
            dialog.EndModal(STILL_OPEN);
    });
    dialog.CallAfter([inside] {
        if (inside)
            inside();
    });
    return dialog.ShowModal();
}

} // namespace

// A signal is a close without confirmation whatever is open: every dialog
// and box ends as if cancelled (the innermost first), the close question
// too, and the window goes without asking.
TEST_F(SignalClose, EndsWhatIsOpenAsCancelledAndClosesWithoutAsking) {
    struct Case {
        const char *open;
        std::function<std::vector<int>(mMainFrame *)> run; // the results of what it opened
    } cases[] = {
        {"a dialog", [](mMainFrame *frame) { return std::vector<int>{ShowDialog(frame, nullptr)}; }},
        {"a box", [](mMainFrame *frame) { return std::vector<int>{ShowBox(frame, "A box")}; }},
        {"a box inside a dialog",
         [](mMainFrame *frame) {
             std::vector<int> results;
             results.push_back(ShowDialog(frame, [&] { results.push_back(ShowBox(frame, "A box")); }));
             return results;
         }},
        {"the close question",
         [](mMainFrame *frame) { return std::vector<int>{frame->Close(false) ? wxID_CANCEL : wxID_NO}; }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.open);
        AppWindow app;
        app.frame->options.closeDialog = true; // a close of the user's would ask
        app.frame->Show();
        mSignalClose::Install(app.frame);
        Onlooker onlooker;
        Later signal(300, [] { std::raise(SIGTERM); });
        wxWeakRef<mMainFrame> frame(app.frame);
        const std::vector<int> results = test.run(app.frame);
        for (int result : results)
            EXPECT_EQ(result, wxID_CANCEL);
        RunEventsFor(5000, [&] { return !frame; });
        EXPECT_FALSE(frame) << "the signal closes the window";
        if (!frame)
            app.frame = nullptr;
        else
            app.frame->Hide();
        const size_t questions = test.open == std::string("the close question") ? 1 : 0;
        EXPECT_EQ(std::count(onlooker.messages.begin(), onlooker.messages.end(), "Do you want to close the program?"),
                  questions);
    }
}

// During the signal's close: the stop's wait, which nobody may be there to
// give up, is given up; what is marked is stored; a second signal changes
// nothing (it used to end the process at once).
TEST_F(SignalClose, GivesUpTheStopsWaitStoresAndIgnoresASecondSignal) {
    AppWindow app;
    HeldStarter *held = StartHeldDownload(app);
    ASSERT_GT(mMainFrame::LivePartThreads(), 0);
    wxArrayString added;
    added.Add("http://127.0.0.1:1/added.bin");
    ASSERT_TRUE(app.frame->NewDownload(added, TestHomeDir(), -1, 1, "", "", "", "", "", START_MANUAL, false, false,
                                       false)); // marked, not yet stored

    mSignalClose::Install(app.frame);
    wxString waitingText;
    Later second(900, [] { std::raise(SIGTERM); });
    Later look(1500, [&] {
        if (wxGenericProgressDialog *progress = ShownProgressDialog())
            waitingText = progress->GetMessage();
        held->go = true;
    });
    wxWeakRef<mMainFrame> frame(app.frame);
    std::raise(SIGTERM);
    RunEventsFor(10000, [&] { return !frame; });
    ASSERT_FALSE(frame) << "the signal closes the window";
    app.frame = nullptr;
    EXPECT_EQ(waitingText, "Waiting for the downloads to end their connections...") << "the stop's wait given up";
    EXPECT_EQ(mMainFrame::LivePartThreads(), 0);
    mConfiguration config;
    EXPECT_TRUE(config->HasGroup("/files/inprogress/added.bin"));
    EXPECT_TRUE(config->HasGroup("/files/inprogress/held.bin"));
}
