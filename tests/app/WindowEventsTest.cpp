/*
 * Drives the application's main window with synthetic and real toolkit events and checks what
 * comes of them: shown, minimised or hidden to the tray, where the controls lie, which settings
 * are stored and whether GTK complains. A test builds its own AppWindow, usually shows it at the
 * default size, and lets the event loop run before it reads sizes or states, because the toolkit
 * and the window manager settle these only while events are handled. Where a tray or a window
 * manager matters, the test starts one itself and asserts that it runs. The helpers in the unnamed
 * namespaces send menu events, run one iconize case and inspect the GTK tool bar.
 */
#include "AppTestSupport.h"
#include "LanguageSupport.h"

#include "app/mApplication.h"
#include "app/mLocales.h"
#include "app/mNotebook.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"
#include "support/Tray.h"
#include "views/mFinishedList.h"
#include "views/mGraph.h"
#include "views/mInProgressList.h"
#include "views/mProgressBar.h"
#include "views/mTaskBarIcon.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/html/htmlwin.h>
#include <wx/treectrl.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

namespace {

// XRCID turns the resource name into the id that menu events carry. The handlers have run when
// this returns, but the layout they ask for may still need a turn of the event loop.
void Menu(mMainFrame *frame, const char *item) {
    wxCommandEvent event(wxEVT_MENU, XRCID(item));
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

void ShowAtDefaultSize(mMainFrame *frame) {
    frame->SetSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    frame->Show();
    RunEventsFor(300);
}

// The first three flags are the input and the last two the expected result. An event can be
// neither skipped nor hide the window: the handler then swallows it and the window stays, as in
// the rows for a restore and for an open dialog.
struct IconizeCase {
    const char *what;
    bool noTray;  // the "notray" switch
    bool mayHide; // false while a dialog of the window is open
    bool iconize; // an iconize event, else a restore
    bool skipped; // left to the toolkit: minimised as usual
    bool shown;   // afterwards
};

void CheckIconize(const IconizeCase &c) {
    SCOPED_TRACE(c.what);
    AppWindow app(c.noTray);
    ShowAtDefaultSize(app.frame);
    // Setting the flag directly stands for an open dialog, so no modal loop has to run here.
    app.frame->mayHide = c.mayHide;
    // The handler is called directly and not through a window manager, so the skipped flag can be
    // read from the event afterwards and no real minimising mixes in.
    wxIconizeEvent event(app.frame->GetId(), c.iconize);
    event.SetEventObject(app.frame);
    app.frame->OnIconize(event);
    EXPECT_EQ(event.GetSkipped(), c.skipped);
    EXPECT_EQ(app.frame->IsShown(), c.shown);
    // The flag must be the exact opposite of the window's visibility here: a window left to the
    // toolkit must not be marked as held by the tray.
    EXPECT_EQ(app.frame->taskBarIcon->hiddenToTray, !c.shown);
    if (!c.shown) {
        // The tray's toggle brings it back.
        wxCommandEvent toggle(wxEVT_MENU, TRAY_MENU_SHOWHIDE);
        // The toggle goes to the icon's own handler and not to the frame, since the icon is what
        // the user can still reach while the window is hidden.
        app.frame->taskBarIcon->ProcessEvent(toggle);
        EXPECT_TRUE(app.frame->IsShown());
        EXPECT_FALSE(app.frame->taskBarIcon->hiddenToTray);
    }
    app.frame->Hide();
}

} // namespace

TEST(WindowEvents, MinimisingHidesToTheTrayOnlyWhereOneTakesTheWindow) {
    // Bare display: the icon is set but no tray shows it.
    const IconizeCase withoutTray[] = {
        {"notray", true, true, true, true, true},
        {"no tray to hide in", false, true, true, true, true},
        {"a restore", false, true, false, false, true},
    };
    for (const IconizeCase &c : withoutTray)
        CheckIconize(c);

    // This tray runs until the test ends, so the cases without a tray had to come before it.
    Tray tray;
    ASSERT_TRUE(tray.Running());
    const IconizeCase withTray[] = {
        {"notray, a tray running", true, true, true, true, true},
        {"the tray takes it", false, true, true, false, false},
        {"a dialog is open", false, false, true, false, true},
        {"a restore", false, true, false, false, true},
    };
    for (const IconizeCase &c : withTray)
        CheckIconize(c);

    // A download started with "hide the main window" set goes the same way.
    AppWindow app(false);
    ShowAtDefaultSize(app.frame);
    // The tray takes the icon only while events are handled. Without this wait the download could
    // start while there is still no tray to hide in, and the window would stay.
    RunEventsFor(3000, [&] { return app.frame->taskBarIcon->CanHideToTray(); });
    app.frame->options.hideMainFrame = true;
    wxArrayString urls;
    // Port 1 on the loopback address normally has no listener, so the download gets no further
    // than this machine and the test needs no network.
    urls.Add("http://127.0.0.1:1/file.bin");
    ASSERT_TRUE(app.frame->NewDownload(urls, TestHomeDir(), -1, 1, "", "", "", "", "", START_NOW, false, false,
                                       true));
    EXPECT_FALSE(app.frame->IsShown());
    // The next one leaves the hidden window hidden.
    ASSERT_TRUE(app.frame->NewDownload(urls, TestHomeDir(), -1, 1, "", "", "", "", "", START_NOW, false, false,
                                       true));
    RunEventsFor(300);
    EXPECT_FALSE(app.frame->IsShown());
    app.frame->Hide();
}

TEST(WindowEvents, UnderAWindowManagerAMinimisedWindowComesBackFromTheTray) {
    WindowManager manager;
    ASSERT_TRUE(manager.Running());
    mApplication::LearnWindowDecorations(); // as start-up does
    AppWindow app(false);
    ShowAtDefaultSize(app.frame);
    // Taken before the first minimise, to be compared after the window has gone to the tray and
    // come back.
    const wxPoint at = app.frame->GetPosition();
    wxCommandEvent toggle(wxEVT_MENU, TRAY_MENU_SHOWHIDE);

    // No tray: minimised as usual, and the toggle still brings it back.
    app.frame->Iconize(true);
    // Minimising is a request to the window manager, whose answer arrives later as an event, so
    // the state can't be checked right after the call.
    RunEventsFor(3000, [&] { return app.frame->IsIconized(); });
    ASSERT_TRUE(app.frame->IsIconized());
    // Minimised and hidden are separate states: a minimised window still counts as shown. A toggle
    // that looked at IsShown alone would hide this window where it should restore it.
    EXPECT_TRUE(app.frame->IsShown());
    app.frame->taskBarIcon->ProcessEvent(toggle);
    RunEventsFor(3000, [&] { return !app.frame->IsIconized(); });
    EXPECT_FALSE(app.frame->IsIconized());
    EXPECT_TRUE(app.frame->IsShown());

    // "Hide the main window" leaves a minimised window and a hidden one as
    // they are when a download starts.
    app.frame->options.hideMainFrame = true;
    wxArrayString urls;
    urls.Add("http://127.0.0.1:1/file.bin");
    app.frame->Iconize(true);
    RunEventsFor(3000, [&] { return app.frame->IsIconized(); });
    ASSERT_TRUE(app.frame->IsIconized());
    ASSERT_TRUE(app.frame->NewDownload(urls, TestHomeDir(), -1, 1, "", "", "", "", "", START_NOW, false, false,
                                       true));
    // No condition is given here because the expected outcome is that nothing changes; the events
    // simply get time to do harm if they would.
    RunEventsFor(500);
    EXPECT_TRUE(app.frame->IsIconized()) << "a minimised window stays minimised";
    app.frame->Iconize(false);
    RunEventsFor(3000, [&] { return !app.frame->IsIconized(); });
    // Switched off again so that the tray part below depends on the minimise event alone.
    app.frame->options.hideMainFrame = false;

    {
        // The tray lives only in this block and is destroyed at its closing brace, while the frame
        // lives on. That is why the icon is deleted by hand inside the block.
        Tray tray;
        ASSERT_TRUE(tray.Running());
        RunEventsFor(3000, [&] { return app.frame->taskBarIcon->CanHideToTray(); });
        app.frame->Iconize(true);
        // With a tray running the same request ends in a hidden window, so the wait is for IsShown
        // to turn false and not for the minimised state.
        RunEventsFor(3000, [&] { return !app.frame->IsShown(); });
        EXPECT_FALSE(app.frame->IsShown()) << "hidden to the tray";
        app.frame->taskBarIcon->ProcessEvent(toggle);
        // Both conditions are needed: a window can be shown again and still be minimised until the
        // window manager has answered.
        RunEventsFor(3000, [&] { return app.frame->IsShownOnScreen() && !app.frame->IsIconized(); });
        EXPECT_TRUE(app.frame->IsShown());
        EXPECT_FALSE(app.frame->IsIconized());
        EXPECT_EQ(app.frame->GetPosition(), at) << "back where it was, not under the tray";
        delete app.frame->taskBarIcon; // the icon leaves before the tray does
        // The frame outlives its icon here, so the pointer is cleared lest later code use or
        // delete the icon a second time.
        app.frame->taskBarIcon = nullptr;
    }

    // The bars replaced by a language switch come up whole here too.
    ASSERT_TRUE(TestLocalesAvailable());
    mLocales locales(TestCatalogueDirectories());
    app.frame->UseLocales(&locales);
    // Two switches in a row, so the second one replaces bars that a switch has built and not only
    // those from start-up.
    for (int code : {87, 56}) {
        app.frame->SetLanguage(code);
        // Stopped before the events run, so that no tick of the timer mixes into the rebuilt
        // window.
        app.frame->mainTimer->Stop();
        RunEventsFor(300);
    }
    app.frame->Hide();
}

TEST(WindowEvents, AtTheDefaultSizeEveryControlIsWhole) {
    AppWindow app;
    ShowAtDefaultSize(app.frame);
    EXPECT_EQ(app.frame->GetSize(), wxSize(DEFAULT_WIDTH, DEFAULT_HEIGHT));
    // Each control lies within its parent and has at least its own height.
    for (const char *name : {"btnpreview", "lblpreview", "progressbar", "graphpanel", "inprogresslist"}) {
        SCOPED_TRACE(name);
        wxWindow *control = app.frame->FindWindow(XRCID(name));
        ASSERT_NE(control, nullptr);
        const wxRect rect = control->GetRect();
        // A control's position is relative to its parent's client area, so it is measured against
        // the parent and not against the frame.
        const wxSize room = control->GetParent()->GetClientSize();
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        // GetRight and GetBottom name the last pixel inside the rectangle. A control at x 0 that
        // is 100 wide ends at 99, which just fits a room of 100.
        EXPECT_LE(rect.GetRight(), room.x - 1);
        EXPECT_LE(rect.GetBottom(), room.y - 1);
        EXPECT_GE(rect.height, control->GetMinSize().y);
    }
    // The best size is what the button needs for its label; the minimum size checked above may be
    // smaller than that.
    EXPECT_GE(app.Find<wxButton>("btnpreview")->GetSize().y, app.Find<wxButton>("btnpreview")->GetBestSize().y);
    EXPECT_EQ(app.Find<mProgressBar>("progressbar")->GetSize().y, 30);
    app.frame->Hide();
}

TEST(WindowEvents, ViewTogglesStoreTheirKeysAndGiveTheSplitterItsRoomBack) {
    AppWindow app;
    ShowAtDefaultSize(app.frame);
    auto *splitter = app.Find<wxSplitterWindow>("splitter01");
    auto *graph = app.Find<mGraph>("graphpanel");
    auto *bar = app.Find<mProgressBar>("progressbar");
    const wxRect start = splitter->GetRect();
    // The graph takes 5 pixels more than its own height, and the splitter gains or loses both
    // together.
    const int graphSpace = app.frame->options.graphHeight + 5;

    // The steps build on each other, but top and height are measured against the start and not
    // against the step before. Hiding the graph moves the splitter up by graphSpace and makes it
    // that much taller. Hiding the 30 pixel progress bar adds 35 to the height and leaves the top
    // alone. With the graph back and the bar still hidden, only those 35 remain.
    struct Step {
        const char *item;
        const char *key; // nullptr: nothing stored
        int stored;
        bool graphShown, barShown, split;
        int top, height; // of the splitter, against the start
    } const steps[] = {
        {"menushowgraph", "graphshow", 0, false, true, true, -graphSpace, graphSpace},
        {"menushowprogressbar", "progressbarshow", 0, false, false, true, -graphSpace, graphSpace + 35},
        {"menushowgraph", "graphshow", 1, true, false, true, 0, 35},
        {"menushowprogressbar", "progressbarshow", 1, true, true, true, 0, 0},
        {"menudetails", nullptr, 0, true, true, false, 0, 0},
        {"menudetails", nullptr, 0, true, true, true, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.item);
        Menu(app.frame, step.item);
        RunEventsFor(100);
        if (step.key) {
            // The default of -1 tells a key that was never written from a stored 0.
            EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, step.key, -1), step.stored);
        }
        EXPECT_EQ(graph->IsShown(), step.graphShown);
        EXPECT_EQ(bar->IsShown(), step.barShown);
        EXPECT_EQ(app.frame->options.graphShow, step.graphShown);
        EXPECT_EQ(app.frame->options.progressBarShow, step.barShown);
        EXPECT_EQ(splitter->IsSplit(), step.split);
        EXPECT_EQ(splitter->GetRect().y, start.y + step.top);
        EXPECT_EQ(splitter->GetRect().height, start.height + step.height);
        EXPECT_EQ(app.frame->GetSize(), wxSize(DEFAULT_WIDTH, DEFAULT_HEIGHT)) << "the window keeps its size";
    }
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "details", -1), -1) << "written at exit only";
    EXPECT_TRUE(app.Find<wxWindow>("panelmessages01")->IsShown());

    // A new height while the graph is shown: hidden at the old, shown at the new.
    const int previous = app.frame->options.graphHeight;
    // The option already holds the new height when the call is made, so the old one must be passed
    // along for the space it took to be worked out. With 20 pixels more, the splitter starts 20
    // lower and is 20 shorter, so its bottom edge stays put.
    app.frame->options.graphHeight = previous + 20;
    app.frame->ShowHideResizeGraph(previous);
    RunEventsFor(100);
    EXPECT_EQ(graph->GetSize().y, previous + 20);
    EXPECT_EQ(splitter->GetRect().y, start.y + 20);
    EXPECT_EQ(splitter->GetRect().height, start.height - 20);
    app.frame->Hide();
}

TEST(WindowEvents, ToolHintsAndPageChanges) {
    AppWindow app;
    ShowAtDefaultSize(app.frame);
    wxStatusBar *status = app.frame->statusBar;
    struct Hint {
        int id;
        const char *text;
    } const hints[] = {
        {XRCID("toolnew"), "Add new download"},
        {XRCID("toolup"), "Raise in one level the selected download in the queue"},
        {XRCID("toolproperties"), "Show the properties of the selected download"},
        {-1, ""}, // the pointer left the tools: the resting text
    };
    for (const Hint &hint : hints) {
        // The event carries the tool bar's id, while the tool under the pointer goes in the
        // integer, with -1 for none.
        wxCommandEvent enter(wxEVT_TOOL_ENTER, app.frame->toolBar->GetId());
        enter.SetInt(hint.id);
        enter.SetEventObject(app.frame->toolBar);
        app.frame->toolBar->ProcessWindowEvent(enter);
        EXPECT_EQ(status->GetStatusText(0), hint.text);
    }

    // Entering the finished page sorts it newest first; leaving a page
    // clears both lists' selections.
    auto *finished = app.Find<mFinishedList>("finishedlist");
    // Added out of order, so the expected 300, 200, 100 can come only from sorting. The name
    // repeats the time, which lets the row texts show the order.
    for (long seconds : {100L, 300L, 200L})
        finished->AddRow(wxString::Format("%ld", seconds), STATUS_FINISHED, 0, seconds);
    auto *notebook = app.Find<mNotebook>("notebook01");
    // SetSelection sends the page change events on which sorting and clearing depend;
    // ChangeSelection would send none.
    notebook->SetSelection(1);
    RunEventsFor(100);
    EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_FILENAME), "300");
    EXPECT_EQ(finished->GetItemText(2, FINISHED_COL_FILENAME), "100");
    // A row must be selected before the page is left, or the check for -1 below would pass without
    // anything having been cleared.
    finished->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    notebook->SetSelection(0);
    RunEventsFor(100);
    EXPECT_EQ(finished->GetCurrentLastSelection(), -1);
    EXPECT_EQ(app.Find<mInProgressList>("inprogresslist")->GetCurrentLastSelection(), -1);
    app.frame->Hide();
}

// GTK's message box leaves the toolkit's default caption out of its title
// bar; the new-release box shows it there.
TEST(WindowEvents, TheNewReleaseBoxHasItsCaptionInTheTitleBar) {
    AppWindow app;
    DialogScript script;
    script.Then([](wxDialog *) { return int(wxID_NONE); }); // shown for real
    // A starting text that no box would carry, so a failure tells a box that never appeared from
    // one with an empty title.
    std::string title = "(no box seen)";
    // ProcessWindowEvent below doesn't return while the modal box is open. The timer still fires
    // inside the box's own event loop, which is the one chance to read the title and close the
    // box.
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        GList *windows = gtk_window_list_toplevels();
        for (GList *window = windows; window; window = window->next) {
            if (!GTK_IS_MESSAGE_DIALOG(window->data) || !gtk_widget_get_mapped(GTK_WIDGET(window->data)))
                continue;
            const char *shown = gtk_window_get_title(GTK_WINDOW(window->data));
            title = shown ? shown : "";
            // This answer ends the modal loop; without it the test would hang.
            gtk_dialog_response(GTK_DIALOG(window->data), GTK_RESPONSE_OK);
        }
        // The caller owns the list but not the windows in it, so only the list is freed.
        g_list_free(windows);
    });
    watch.Start(300);
    wxThreadEvent release(wxEVT_NEW_RELEASE);
    release.SetString("0.9.1");
    app.frame->ProcessWindowEvent(release);
    watch.Stop();
    // Two captions are compared: the one the program gave its dialog, as the script recorded it,
    // and the one GTK put in the title bar.
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].caption, "Message");
    EXPECT_EQ(title, "Message");
}

namespace {

// The GTK tool bar inside the toolkit's tool bar.
GtkToolbar *GtkBar(wxToolBar *tools) {
    // The handle may be the GTK tool bar itself or a container around it, so both are tried. The
    // result is null when neither holds one.
    GtkWidget *handle = tools->GetHandle();
    if (GTK_IS_TOOLBAR(handle))
        return GTK_TOOLBAR(handle);
    GtkToolbar *bar = nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(handle));
    for (GList *child = children; child; child = child->next)
        if (GTK_IS_TOOLBAR(child->data))
            bar = GTK_TOOLBAR(child->data);
    g_list_free(children);
    return bar;
}

// Whether every tool is in the bar or, when one is not, the bar shows its
// overflow arrow (whose menu holds the rest).
bool EveryToolReachable(wxToolBar *tools, std::string *why) {
    GtkToolbar *bar = GtkBar(tools);
    if (!bar) {
        *why = "no GTK tool bar";
        return false;
    }
    GtkAllocation whole;
    gtk_widget_get_allocation(GTK_WIDGET(bar), &whole);
    bool overflow = false;
    for (int i = 0; i < gtk_toolbar_get_n_items(bar); ++i) {
        GtkWidget *item = GTK_WIDGET(gtk_toolbar_get_nth_item(bar, i));
        // A separator that doesn't fit costs the user nothing, so it must not count as a tool cut
        // off.
        if (GTK_IS_SEPARATOR_TOOL_ITEM(item))
            continue;
        GtkAllocation at;
        gtk_widget_get_allocation(item, &at);
        // A tool moved to the overflow menu is no longer visible as a child or mapped. The
        // position catches one that is mapped but clipped: in a bar 500 wide, a tool at 480 that
        // is 32 wide ends at 512 and is not in the bar.
        const bool inBar = gtk_widget_get_child_visible(item) && gtk_widget_get_mapped(item) &&
                           at.x >= 0 && at.x + at.width <= whole.width;
        overflow = overflow || !inBar;
    }
    if (!overflow)
        return true;
    bool arrow = false;
    // The arrow is an internal child of the bar, which gtk_container_forall visits and
    // gtk_container_get_children leaves out. The walk doesn't descend, so a toggle button inside a
    // tool isn't taken for the arrow. The callback is a plain C function and can't capture, hence
    // the result through the data pointer.
    gtk_container_forall(
        GTK_CONTAINER(bar),
        [](GtkWidget *widget, gpointer data) {
            if (GTK_IS_TOGGLE_BUTTON(widget) && gtk_widget_get_mapped(widget))
                *static_cast<bool *>(data) = true;
        },
        &arrow);
    if (!arrow)
        *why = "tools cut off without an overflow arrow";
    return arrow;
}

} // namespace

// Under a window manager, with rows in both lists, messages in the details
// tree and the details shown: from the largest size down to the least the
// window allows and back, on both pages, GTK warns of nothing and every
// tool stays reachable.
TEST(WindowEvents, NoToolkitWarningAtAnySizeFromTheMinimumUp) {
    WindowManager manager;
    ASSERT_TRUE(manager.Running());
    mApplication::LearnWindowDecorations(); // as start-up does
    AppWindow app;
    auto *list = app.Find<mInProgressList>("inprogresslist");
    for (int i = 0; i < 30; ++i) {
        auto *urls = new mUrlList;
        // Makes the list delete the mUrlName objects put into it.
        urls->DeleteContents(true);
        urls->Append(new mUrlName(wxString::Format("http://127.0.0.1:1/file%d.bin", i)));
        list->Insert(app.downloads.NewDownloadRegister(urls, "/tmp", "", -1, 1, "", "", "", "", "", 0, 0, 0), -1,
                     false);
    }
    auto *finished = app.Find<mFinishedList>("finishedlist");
    auto *info = app.Find<wxListCtrl>("infolist");
    for (int i = 0; i < 30; ++i) {
        finished->AddRow(wxString::Format("finished%d.bin", i), STATUS_FINISHED, 1000, i);
        info->InsertItem(i, wxString::Format("line %d", i));
    }
    auto *tree = app.Find<wxTreeCtrl>("treemessages");
    const wxTreeItemId root = tree->AddRoot("file0.bin");
    for (int i = 0; i < 20; ++i)
        tree->AppendItem(root, wxString::Format("Part %d: a message long enough to need a scroll bar", i));
    tree->ExpandAll();
    wxString page;
    for (int i = 0; i < 60; ++i)
        page += wxString::Format("<p>A message line %d long enough to wrap and to need a scroll bar</p>", i);
    app.Find<wxHtmlWindow>("messages")->SetPage(page);

    app.frame->SetSize(1100, 800);
    app.frame->Show();
    RunEventsFor(500);
    // The details' sash dragged low, as a user may have left it.
    app.Find<wxSplitterWindow>("splitter01")->SetSashPosition(450);
    RunEventsFor(200);
    // Asked of the window and not written down as a number, so the sizes below follow the layout
    // when it changes.
    const wxSize least = app.frame->GetMinSize();
    std::vector<wxSize> sizes = {{1100, 800}, {798, 575}};
    // Nine sizes in even steps from 798x575 down to exactly the least. If the least were 500x400,
    // step 4 would give 798 - 149 = 649 by 575 - 87 = 488, the division dropping the fraction.
    for (int step = 0; step <= 8; ++step)
        sizes.emplace_back(798 - step * (798 - least.x) / 8, 575 - step * (575 - least.y) / 8);
    // Narrow but tall, then wide but low: each dimension reaches its minimum alone, which the even
    // steps never do.
    sizes.emplace_back(least.x, 800);
    sizes.emplace_back(1100, least.y);
    sizes.emplace_back(1, 1); // held at the least
    sizes.emplace_back(1100, 800);
    auto *notebook = app.Find<mNotebook>("notebook01");
    for (int pageIndex : {0, 1}) {
        notebook->SetSelection(pageIndex);
        for (const wxSize &size : sizes) {
            SCOPED_TRACE(wxString::Format("page %d at %dx%d", pageIndex, size.x, size.y).ToStdString());
            // The capture starts before the resize and ends before the checks, so a warning is
            // reported with the page and size that caused it.
            StderrCapture capture;
            app.frame->SetSize(size);
            RunEventsFor(300);
            const std::string said = capture.Finish();
            // GTK's log lines begin with its domain, as in Gtk-WARNING or Gtk-CRITICAL, so the
            // prefix catches each severity.
            EXPECT_EQ(said.find("Gtk-"), std::string::npos) << said;
            std::string why;
            EXPECT_TRUE(EveryToolReachable(app.frame->toolBar, &why)) << why;
        }
    }
    notebook->SetSelection(0);
    app.frame->Hide();
}
