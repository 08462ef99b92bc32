// The end of the work (countdowns, the post-download command, the Tools
// marks), the about box, the web pages and the export
// and import of the configuration, on the real main window.
#include "AppTestSupport.h"

#include "app/mCountdown.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Page names such as "donate.php" are appended to this address with no separator, and the about
// box must show it alone on its line.
const wxString SITE = TARNVALE_WEB_SITE;

// Time that moves only when the countdown sleeps.
class FakeClock : public mCountdownClock {
public:
    explicit FakeClock(int step = COUNTDOWN_STEP_MS) : step(step) {}
    long Elapsed() override { return now; }
    // Ignores the requested time and moves on by `step` instead, so a test can imitate a sleep
    // that takes longer than asked, and no test really waits.
    void Sleep(int) override { now += step; }
    long now = 0;
    int step;
};

// Cancelled from `cancelAt` ms on (-1: never); records what it was shown.
class ScriptedView : public mCountdownView {
public:
    explicit ScriptedView(long cancelAt, std::function<void()> onUpdate = nullptr)
        : cancelAt(cancelAt), onUpdate(std::move(onUpdate)) {}
    // The value is recorded and the callback run before the answer is worked out, so a cancelling
    // update counts too. With `cancelAt` 10000, an elapsed 9999 goes on and 10000 cancels.
    bool Update(int elapsed) override {
        highest = std::max(highest, elapsed);
        ++updates;
        if (onUpdate)
            onUpdate();
        return cancelAt < 0 || elapsed < cancelAt;
    }
    long cancelAt;
    std::function<void()> onUpdate;
    // Starts below zero so that a first update at 0 ms registers, and a view that was never
    // updated can be told from one that was.
    int highest = -1;
    int updates = 0;
};

// A program that writes each of its arguments on a line of `log`, then
// "--" for the end of one run.
wxString RecordingScript(const wxString &log) {
    const wxString path = TestHomeDir() + "/record.sh";
    // The quoted "$@" keeps an argument with spaces on one line, and the appending redirections
    // let several runs add up in one log. The log's path stands in single quotes in the script, so
    // it must contain none itself.
    WriteTextFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >>'" + log +
                            "'\necho -- >>'" + log + "'\n");
    // The script is started by its path, which needs the execute permission.
    chmod(path.fn_str(), 0755);
    return path;
}

// The runs the script recorded, each its arguments joined by "|"; waits
// for `expected` runs, then a little more for any further one.
wxArrayString RecordedRuns(const wxString &log, size_t expected) {
    // Reads the whole log afresh on each call. A run counts only once its "--" line is there, so a
    // program still writing is not reported half done; an argument that is itself "--" would be
    // taken for the end of a run.
    auto runs = [&] {
        wxLogNull quiet; // no file yet: no run yet
        wxArrayString result;
        wxString current;
        bool first = true;
        // The '\0' escape character switches off wxSplit's backslash handling, so backslashes in
        // arguments come through as written.
        for (const wxString &line : wxSplit(ReadTextFile(log), '\n', '\0')) {
            if (line == "--") {
                result.Add(current);
                current.clear();
                first = true;
            } else if (!line.empty() || !first) {
                // The lines "a b", ";" and "c" become "a b|;|c". An empty line is kept only after
                // a first argument, so a leading empty argument does not show in the result.
                current += (first ? "" : "|") + line;
                first = false;
            }
        }
        return result;
    };
    RunEventsFor(5000, [&] { return runs().size() >= expected; });
    // With no runs expected the wait above is satisfied at once, so this longer one gives an
    // unwanted run its time to appear. Otherwise it leaves room for a surplus run after the
    // expected ones.
    RunEventsFor(expected == 0 ? 1000 : 300);
    return runs();
}

// The handler runs before this returns, so callers can check its effects at once, but must queue
// dialog replies beforehand. Check marks are not toggled here as a real click would; tests set
// them first.
void SendMenu(mMainFrame *frame, const char *name) {
    wxCommandEvent event(wxEVT_MENU, XRCID(name));
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

} // namespace

TEST(mCountdown, TheCancelButtonDecidesAndTheValueStaysInRange) {
    // In a 30 s countdown, steps of 230 ms reach 29900 and then 30130, so the value shown has to
    // be capped. Cancelling at exactly COUNTDOWN_MS must still win: the answer to the last update
    // counts.
    const struct {
        const char *what;
        long cancelAt;
        int clockStep;
        bool runs;
    } cases[] = {
        {"cancelled at 10 s", 10000, COUNTDOWN_STEP_MS, false},
        {"cancelled in the last 200 ms", 29900, COUNTDOWN_STEP_MS, false},
        {"cancelled at the very end", COUNTDOWN_MS, COUNTDOWN_STEP_MS, false},
        {"ran out", -1, COUNTDOWN_STEP_MS, true},
        {"ran out on a clock that overshoots", -1, 230, true},
    };
    for (const auto &c : cases) {
        FakeClock clock(c.clockStep);
        ScriptedView view(c.cancelAt);
        EXPECT_EQ(mRunCountdown(view, clock), c.runs) << c.what;
        EXPECT_LE(view.highest, COUNTDOWN_MS) << c.what;
        if (c.runs) {
            // A countdown that runs out must have shown its end exactly, even when the clock
            // jumped past it.
            EXPECT_EQ(view.highest, COUNTDOWN_MS) << c.what;
        }
    }
}

TEST(mMainFrame, ShutdownCountdownRunsItsCommandOnceWithoutAShell) {
    AppWindow app;
    const wxString log = TestHomeDir() + "/runs.txt";
    const wxString script = RecordingScript(log);
    // A shell would end the command at the semicolon and try to run `c` as a second one. Here the
    // semicolon must arrive as a plain argument, the quoted words as one, and the outer blanks not
    // at all.
    app.frame->options.shutdownCmd = "  " + script + " \"a b\" ; c  ";
    app.frame->countdownClock = std::make_unique<FakeClock>();
    // A second request while the countdown runs (the timer ticks meanwhile).
    int nested = 0;
    app.frame->countdownView = [&](const wxString &title, const wxString &) {
        EXPECT_EQ(title, "Shutting down the computer...");
        return std::make_unique<ScriptedView>(-1, [&] {
            // True at the fourth update only. The counter lives outside the views and is shared by
            // them, so a nested countdown, if one did start, would not send yet another request.
            if (nested++ == 3) {
                wxCommandEvent again(wxEVT_SHUTDOWN, 0);
                app.frame->ProcessWindowEvent(again);
            }
        });
    };
    wxCommandEvent shutdown(wxEVT_SHUTDOWN, 0);
    app.frame->ProcessWindowEvent(shutdown);
    // The extra wait inside RecordedRuns is what would reveal a second run caused by the nested
    // request.
    const wxArrayString runs = RecordedRuns(log, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "a b|;|c");
}

TEST(mMainFrame, CancelledOrBlankCountdownsRunNothing) {
    AppWindow app;
    const wxString log = TestHomeDir() + "/runs.txt";
    const wxString script = RecordingScript(log);
    app.frame->countdownClock = std::make_unique<FakeClock>();
    // The factory below reads this by reference each time it makes a view, so a new value applies
    // from the next countdown on.
    long cancelAt = 10000;
    app.frame->countdownView = [&](const wxString &, const wxString &) {
        return std::make_unique<ScriptedView>(cancelAt);
    };
    app.frame->options.shutdownCmd = script + " shutdown";
    app.frame->options.disconnectCmd = script + " disconnect";
    for (long at : {10000L, 29900L}) {
        cancelAt = at;
        wxCommandEvent shutdown(wxEVT_SHUTDOWN, 0);
        app.frame->ProcessWindowEvent(shutdown);
        wxCommandEvent disconnect(wxEVT_DISCONNECT, 0);
        app.frame->ProcessWindowEvent(disconnect);
    }
    // Ran out, but the command is only blanks: nothing, and no assertion.
    cancelAt = -1;
    app.frame->options.shutdownCmd = "   ";
    wxCommandEvent shutdown(wxEVT_SHUTDOWN, 0);
    app.frame->ProcessWindowEvent(shutdown);
    EXPECT_EQ(RecordedRuns(log, 0).size(), 0u);
}

TEST(mMainFrame, DisconnectCountdownRunsItsCommandAndLeavesTheWindow) {
    AppWindow app;
    const wxString log = TestHomeDir() + "/runs.txt";
    // The quotes group the two words and must be gone when the program gets them: one argument,
    // "off line".
    app.frame->options.disconnectCmd = RecordingScript(log) + " 'off line'";
    app.frame->countdownClock = std::make_unique<FakeClock>();
    wxString shownTitle;
    app.frame->countdownView = [&](const wxString &title, const wxString &message) {
        shownTitle = title + " / " + message;
        return std::make_unique<ScriptedView>(-1);
    };
    // The window has to be visible first, or the last check of this test could not hold.
    app.frame->Show();
    wxCommandEvent disconnect(wxEVT_DISCONNECT, 0);
    app.frame->ProcessWindowEvent(disconnect);
    EXPECT_EQ(shownTitle, "Disconnecting from the Internet... / The Internet connection will be closed in seconds...");
    const wxArrayString runs = RecordedRuns(log, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "off line");
    // Checked after events have run for a while, so a close queued by the countdown would have
    // taken effect by now.
    EXPECT_TRUE(app.frame->IsShown());
}

TEST(mMainFrame, AFiledDownloadRunsItsOwnCommandOnce) {
    AppWindow app;
    const wxString log = TestHomeDir() + "/runs.txt";
    auto *urls = new mUrlList;
    urls->Append(new mUrlName("http://h/done.zip"));
    mDownloadFile *record = app.downloads.NewDownloadRegister(urls, "/tmp", "", -1, 1, "", "", "", "",
                                                              RecordingScript(log) + " done.zip", 0, 0, 0);
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    record->SetAsFinished();
    // The second tick sees the same finished download again and must not start its command a
    // second time.
    app.frame->Tick();
    app.frame->Tick();
    const wxArrayString runs = RecordedRuns(log, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "done.zip");
}

TEST(mMainFrame, ToolsMarksArmTheEndOfWork) {
    AppWindow app;
    // These commands serve only as text to compare with the dialogs: the test itself neither ticks
    // the window nor sends an end-of-work event.
    app.frame->options.shutdownCmd = "poweroff";
    app.frame->options.disconnectCmd = "nmcli networking off";
    DialogScript script;
    for (const char *mark : {"menushutdown", "menudisconnect"}) {
        wxMenuItem *item = app.frame->menuBar->FindItem(XRCID(mark));
        ASSERT_TRUE(item);
        // Check changes the mark without sending an event, so the menu event has to follow
        // separately.
        item->Check(true);
        // Queued before the event, because the dialog opens while the event is being handled.
        script.Reply(wxID_OK);
        SendMenu(app.frame, mark);
        item->Check(false);
        // No reply is queued for unticking: a dialog here would be one too many for the count
        // after the loop.
        SendMenu(app.frame, mark);
    }
    ASSERT_EQ(script.shown.size(), 2u); // only when ticked
    EXPECT_EQ(script.shown[0].message, "Command :\tpoweroff");
    EXPECT_EQ(script.shown[0].caption, "Shutdown Command...");
    EXPECT_EQ(script.shown[1].message, "Command :\tnmcli networking off");
    EXPECT_EQ(script.shown[1].caption, "Disconnect Command...");
    EXPECT_FALSE(app.frame->options.sessionShutdown);
    EXPECT_FALSE(app.frame->options.sessionDisconnect);

    // The counterpart to the two checks above: with the mark left on, the flag must stay set, so
    // the false values do not just mean that it is never set.
    app.frame->menuBar->FindItem(XRCID("menushutdown"))->Check(true);
    script.Reply(wxID_OK);
    SendMenu(app.frame, "menushutdown");
    EXPECT_TRUE(app.frame->options.sessionShutdown);
}

TEST(mMainFrame, AboutBoxNamesTheVersionTheDevelopersAndTheIcons) {
    AppWindow app;
    app.frame->options.checkForUpdates = false;
    DialogScript script;
    wxString text;
    // Runs while the box is open, the time to copy its text. If the control is missing or of
    // another type, `text` stays empty and the line count below fails.
    script.Then([&](wxDialog *box) {
        if (auto *about = wxDynamicCast(box->FindWindow(XRCID("tarnvaleabouttext")), wxTextCtrl))
            text = about->GetValue();
        return wxID_OK;
    });
    SendMenu(app.frame, "menuabout");
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    // Stops the test here if lines are missing, since the next checks index into the array.
    ASSERT_GE(lines.size(), 8u) << text;
    EXPECT_EQ(lines[0], "Version: 0.6.0");
    EXPECT_EQ(lines[1], "Author: the Tarnvale developers");
    EXPECT_TRUE(text.Contains("Tango")) << text;
    EXPECT_TRUE(text.Contains("Visit our website:\n" + SITE + "\n")) << text;
    EXPECT_TRUE(text.EndsWith("Help to improve the program!\nDonate to this project!")) << text;
}

TEST(mMainFrame, WebPagesOpenInTheBrowserAsOneArgument) {
    AppWindow app;
    const wxString log = TestHomeDir() + "/runs.txt";
    app.frame->options.browserPath = RecordingScript(log);
    for (const char *page : {"menusite", "menubug", "menudonate"})
        SendMenu(app.frame, page);
    const wxArrayString runs = RecordedRuns(log, 3);
    ASSERT_EQ(runs.size(), 3u);
    wxArrayString sorted = runs; // three programs run side by side
    sorted.Sort();
    // The bare address sorts first because it is the beginning of the other two. An address split
    // into several arguments would contain "|" and match none of these.
    EXPECT_EQ(sorted[0], SITE);
    EXPECT_EQ(sorted[1], SITE + "donate.php");
    EXPECT_EQ(sorted[2], SITE + "reportbugs.php");

    // Nothing exists at this path, so the start fails and the user must be told in a dialog.
    app.frame->options.browserPath = TestHomeDir() + "/no-browser";
    DialogScript script;
    script.Reply(wxID_OK);
    SendMenu(app.frame, "menusite");
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].caption, "Error...");
}

TEST(mMainFrame, ExportCopiesTheConfigurationWhole) {
    AppWindow app;
    const wxString out = TestHomeDir() + "/out";
    ASSERT_TRUE(wxMkdir(out));
    // No configuration file yet: nothing to copy, nothing written.
    ASSERT_FALSE(wxFileExists(TestConfigPath()));
    EXPECT_FALSE(app.frame->ExportConf(out));
    EXPECT_FALSE(wxFileExists(out + "/Tarnvale.conf"));

    WriteTextFile(TestConfigPath(), "[config]\nattempts=7\n");
    // Longer than the new content, so writing over it without cutting it off would leave a tail
    // behind and break the byte comparison.
    WriteTextFile(out + "/Tarnvale.conf", "an older export that is longer than the new one\n");
    // The directory must work with and without a closing slash.
    for (const wxString &directory : {out, out + "/"}) {
        EXPECT_TRUE(app.frame->ExportConf(directory)) << directory;
        EXPECT_EQ(FileBytes(out + "/Tarnvale.conf"), FileBytes(TestConfigPath())) << directory;
    }
    EXPECT_FALSE(app.frame->ExportConf(TestHomeDir() + "/missing/directory"));
    wxArrayString left;
    // Searches subdirectories and hidden files too, so a leftover under a dotted name would be
    // counted.
    wxDir::GetAllFiles(out, &left);
    EXPECT_EQ(left.size(), 1u); // no temporary file stays behind
}

TEST(mMainFrame, ImportRefusesWhatIsNoConfigurationAndKeepsTheOld) {
    AppWindow app;
    const std::string old = "[config]\nattempts=7\n";
    WriteTextFile(TestConfigPath(), old);
    const wxString notConfig = TestHomeDir() + "/notes.conf";
    // The second line looks like a key with a value, but no group precedes it; an equals sign
    // alone must not make a configuration.
    WriteTextFile(notConfig, "just some notes\nno groups = at all\n");
    const wxString binary = TestHomeDir() + "/binary.conf";
    {
        wxFFile file(binary, "wb");
        // The literal is split because "E" is a hexadecimal digit and would otherwise be read as
        // part of the \x7f escape. "[config]" stands after the zero bytes, so finding that text
        // somewhere in the file must not be enough.
        const char elf[] = "\x7f" "ELF\x02\x01\x01\0\0\xff\xfe[config]";
        file.Write(elf, sizeof elf);
    }
    // Refused by its size before anything reads it: a sparse file costs
    // nothing to make.
    const wxString huge = TestHomeDir() + "/huge.conf";
    // Begins as a valid configuration and is then stretched to one byte over the limit, so its
    // size is the reason to refuse it.
    WriteTextFile(huge, "[config]\nattempts=9\n");
    ASSERT_EQ(truncate(huge.fn_str(), mConfiguration::MAX_IMPORT_BYTES + 1), 0);
    const wxString fifo = TestHomeDir() + "/fifo.conf"; // opening it to read would wait for a writer
    ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
    const wxString unreadable = "The file cannot be read.";
    const wxString notOurs = "The file is not a configuration file of Tarnvale.";
    const struct {
        const char *what;
        wxString path;
        wxString error;
    } cases[] = {
        {"missing", TestHomeDir() + "/none.conf", unreadable},
        {"a directory", TestHomeDir(), unreadable},
        {"a FIFO", fifo, unreadable},
        {"not a configuration", notConfig, notOurs},
        {"binary", binary, notOurs},
        {"too large", huge, "The file is larger than 64 MB: no configuration file of Tarnvale is that large."},
    };
    for (const auto &c : cases) {
        // Fresh for each case, so a message from an earlier refusal cannot pass for this one's.
        wxString error;
        EXPECT_FALSE(app.frame->ImportConf(c.path, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(FileBytes(TestConfigPath()), old) << c.what;
    }
    // A backup that cannot be written stops the import.
    const wxString good = TestHomeDir() + "/good.conf";
    WriteTextFile(good, "[config]\nattempts=9\n");
    // A directory under the backup's name keeps a file from being written there.
    ASSERT_TRUE(wxMkdir(TestConfigPath() + ".bak"));
    wxString error;
    EXPECT_FALSE(app.frame->ImportConf(good, &error));
    EXPECT_EQ(error, "The configuration file could not be backed up.");
    // The old file must still be whole, so the backup has to succeed before anything is replaced.
    EXPECT_EQ(FileBytes(TestConfigPath()), old);
}

TEST(mMainFrame, ImportReplacesTheConfigurationForGood) {
    const wxString imported = TestHomeDir() + "/imported.conf";
    const std::string bytes = "[config]\nattempts=9\n[files/finished/x.zip]\nurl0=http://h/x.zip\n";
    WriteTextFile(imported, wxString::FromUTF8(bytes.c_str()));
    const std::string old = "[config]\nattempts=7\n";
    for (bool configExists : {false, true}) {
        // The first pass leaves the imported file in place. Without this clean-up the second pass
        // would not start from a known state, nor would a leftover backup be noticed.
        for (const wxString &path : {TestConfigPath(), TestConfigPath() + ".bak"})
            if (wxFileExists(path))
                wxRemoveFile(path);
        if (configExists)
            WriteTextFile(TestConfigPath(), old);
        {
            AppWindow app;
            ASSERT_TRUE(app.frame->ImportConf(imported)) << configExists;
            EXPECT_EQ(FileBytes(TestConfigPath()), bytes);
            // A backup appears only if there was a configuration to save.
            EXPECT_EQ(wxFileExists(TestConfigPath() + ".bak"), configExists);
            if (configExists) {
                EXPECT_EQ(FileBytes(TestConfigPath() + ".bak"), old);
            }
            // What the program writes afterwards never lands in it.
            mConfiguration::Configurations(CONFIG_WRITE, "attempts", 3);
            app.frame->Tick();
        } // the window's destruction stores its state
        // Must come after the block, since the window's destructor is one of the writers that
        // could still change the file.
        EXPECT_EQ(FileBytes(TestConfigPath()), bytes) << configExists;
    }
}

// The rows' area of a report list: its height follows the rows once the
// list has laid them out.
int LaidOutHeight(wxListCtrl *list) { return list->GetChildren().GetFirst()->GetData()->GetVirtualSize().y; }

TEST(mMainFrame, TheListStaysLaidOutDuringACountdown) {
    AppWindow app;
    app.frame->Show();
    RunEventsFor(300);
    auto *list = app.Find<mInProgressList>("inprogresslist");
    // The bound is inclusive: 41 rows go in, and 40 remain once the first download has finished.
    for (int i = 0; i <= 40; ++i) {
        auto *urls = new mUrlList;
        urls->Append(new mUrlName(wxString::Format("http://h/f%d.iso", i)));
        list->Insert(app.downloads.NewDownloadRegister(urls, "/tmp", "", -1, 1, "", "", "", "", "", 0, 0, 0), -1,
                     false);
    }
    RunEventsFor(300);
    const int before = LaidOutHeight(list);
    // The last download ends the work: its row goes and the countdown starts
    // right after the tick, before the toolkit's idle time.
    app.Record(0)->SetAsFinished();
    app.frame->options.sessionShutdown = true;
    // A blank command lets the countdown run to its end without starting a program.
    app.frame->options.shutdownCmd = "   ";
    app.frame->countdownClock = std::make_unique<FakeClock>();
    std::vector<int> seen;
    app.frame->countdownView = [&](const wxString &, const wxString &) {
        return std::make_unique<ScriptedView>(-1, [&] { seen.push_back(LaidOutHeight(list)); });
    };
    app.frame->Tick();
    // Handles the event queued by the tick directly, without entering an event loop that would
    // also send idle events and lay the list out by itself.
    wxTheApp->ProcessPendingEvents();
    // Also protects `seen.back()` below, which needs at least one entry.
    ASSERT_GT(seen.size(), 2u) << "the countdown ran";
    EXPECT_EQ(list->GetItemCount(), 40);
    // Idle handling is sent by hand to get the finished layout, the reference for the height seen
    // during the countdown.
    wxIdleEvent idle;
    app.frame->SendIdleEvents(idle);
    const int after = LaidOutHeight(list);
    EXPECT_LT(after, before) << "one row fewer";
    EXPECT_EQ(seen.back(), after) << "laid out (and so drawn) while the countdown ran";
}

TEST(mCountdown, TheDialogShowsTheTimeLeft) {
    // Part seconds round up: at 200 ms, 29.8 s are left and 30 is shown; at 29999 ms the last
    // millisecond still reads 0:00:01. Zero appears only at the very end.
    const struct {
        int elapsed;
        const char *left;
    } cases[] = {{0, "0:00:30"}, {200, "0:00:30"}, {10000, "0:00:20"}, {29999, "0:00:01"}, {30000, "0:00:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(mCountdownRemaining(c.elapsed), wxString("Remaining time: ") + c.left) << c.elapsed;

    mCountdownDialog view("Counting", "Soon");
    EXPECT_TRUE(view.Update(10000));
    wxString texts;
    // Finds the dialog by its title among the open top-level windows and joins its static texts,
    // each closed by "|", so that the checks can tell where a label ends.
    for (wxWindow *window : wxTopLevelWindows)
        if (window->GetLabel() == "Counting")
            for (wxWindow *child : window->GetChildren())
                if (auto *text = wxDynamicCast(child, wxStaticText))
                    texts += text->GetLabel() + "|";
    // Message and time left share one label, and 10000 ms of 30000 leave 20 s.
    EXPECT_TRUE(texts.Contains("Soon\nRemaining time: 0:00:20|")) << texts;
    EXPECT_EQ(texts.Find("Remaining time:|"), wxNOT_FOUND) << "no estimate of the toolkit's beside it: " << texts;
}
