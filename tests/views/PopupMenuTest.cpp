// The lists' pop-up menu, opened by a real right click: it appears where
// the mouse pointer is, with the items that the list's rules enable.
#include "ViewTestSupport.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <map>
#include <string>

namespace {

// The screen position of a GTK menu, through the toolkit's own GTK (the
// tests have no GTK headers of their own).
bool MenuOrigin(wxMenu *menu, wxPoint *at) {
    using WidgetFn = void *(*)(void *);
    using OriginFn = int (*)(void *, int *, int *);
    // RTLD_DEFAULT searches the libraries already loaded into the process, so a missing function
    // shows up as null at run time, not as a link error. The compiler cannot check these casts:
    // the function types must match GTK's own signatures.
    auto toplevel = reinterpret_cast<WidgetFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
    auto window = reinterpret_cast<WidgetFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto origin = reinterpret_cast<OriginFn>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    if (!toplevel || !window || !origin || !menu->m_menu)
        return false;
    // A GTK menu sits in a toplevel window of its own, and that window's origin is the menu's
    // place on the screen. There is no GDK window until the widget is realized.
    void *gdkWindow = window(toplevel(menu->m_menu));
    if (!gdkWindow)
        return false;
    origin(gdkWindow, &at->x, &at->y);
    return true;
}

void CloseMenu(wxMenu *menu) {
    using PopdownFn = void (*)(void *);
    if (auto popdown = reinterpret_cast<PopdownFn>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown")))
        popdown(menu->m_menu);
}

// What the timer saw while the menu was up, kept so that the checks can run after it has closed.
// The menu position means something only if located is true.
struct Opened {
    bool seen = false;
    bool located = false;
    wxPoint menu, pointer;
    std::map<std::string, bool> enabled;
};

// Right-clicks a row of the list and looks at the menu while it is open.
Opened RightClickRow(TestWindow &window, wxListCtrl *list, long row) {
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(row, rect));
    // GetItemRect answers in the list's client coordinates, the simulator wants screen ones. The
    // target is the row's middle: a row at y 20 and 24 high gives y 32.
    const wxPoint target = list->ClientToScreen(wxPoint(rect.x + 60, rect.y + rect.height / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(target);
    RunEventsFor(300);

    Opened opened;
    wxTimer look;
    // An open menu runs its own event loop, so the code after the click cannot inspect it; a timer
    // still fires there. The handler writes to locals by reference, so it must not outlive this
    // call.
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        opened.seen = true;
        opened.pointer = wxGetMousePosition();
        opened.located = MenuOrigin(&window.popupMenu, &opened.menu);
        for (const char *name : {"menuschedule", "menustart", "menustop", "menuremove", "menuproperties",
                                 "menucopyurl", "menucopydownloaddata", "menumd5", "menuopendestination",
                                 "menumove", "menuagain"})
            opened.enabled[name] = window.PopupEnabled(name);
        // Closing comes last, because the position can be read only while the menu is up.
        CloseMenu(&window.popupMenu);
    });
    // Started before the press, since handling the press may not return until the menu closes.
    look.StartOnce(500);
    mouse.MouseDown(wxMOUSE_BTN_RIGHT);
    RunEventsFor(5000, [&] { return opened.seen; });
    mouse.MouseUp(wxMOUSE_BTN_RIGHT);
    RunEventsFor(300);
    look.Stop();
    return opened;
}

// A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
void ExpectAtPointer(const Opened &opened) {
    ASSERT_TRUE(opened.seen) << "the menu did not open";
    ASSERT_TRUE(opened.located);
    // With the pointer at x 300, a menu from 292 to 308 passes.
    EXPECT_NEAR(opened.menu.x, opened.pointer.x, 8);
    EXPECT_NEAR(opened.menu.y, opened.pointer.y, 8);
}

} // namespace

TEST(PopupMenu, InProgressListOpensItAtThePointer) {
    TestWindow window;
    for (const char *url : {"http://h/a", "http://h/b", "http://h/c"})
        window.AddRecord(url);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    // Both items start out opposite to the expected result, so the test passes only if opening the
    // menu sets them afresh.
    for (const char *name : {"menustart", "menumove"})
        window.popupMenu.Enable(XRCID(name), name == std::string("menumove"));
    window.ShowAndWait();

    const Opened opened = RightClickRow(window, list, 1);
    ExpectAtPointer(opened);
    const std::map<std::string, bool> expected = {
        {"menuschedule", true},  {"menustart", true},  {"menustop", true},
        {"menuremove", true},    {"menuproperties", true}, {"menucopyurl", true},
        {"menucopydownloaddata", true}, {"menumd5", false}, {"menuopendestination", false},
        {"menumove", false},     {"menuagain", false}};
    EXPECT_EQ(opened.enabled, expected);
    // Nothing selected a row beforehand: the right click itself has to do it.
    EXPECT_EQ(list->GetCurrentLastSelection(), 1);
    window.frame->Hide();
}

TEST(PopupMenu, FinishedListOpensItAtThePointer) {
    // Comes before the window is built, because the configuration is read during its construction.
    InstallConfigFixture("config/finished.conf");
    TestWindow window;
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);
    // The finished list's page must be in front for a real click to reach its rows.
    window.Find<wxNotebook>("notebook01")->SetSelection(1);
    window.ShowAndWait();

    const Opened opened = RightClickRow(window, list, 2);
    ExpectAtPointer(opened);
    // Only remove and the two copy items are enabled here as well as in the in-progress list; the
    // other eight are reversed.
    const std::map<std::string, bool> expected = {
        {"menuschedule", false}, {"menustart", false}, {"menustop", false},
        {"menuremove", true},    {"menuproperties", false}, {"menucopyurl", true},
        {"menucopydownloaddata", true}, {"menumd5", true}, {"menuopendestination", true},
        {"menumove", true},      {"menuagain", true}};
    EXPECT_EQ(opened.enabled, expected);
    window.frame->Hide();
}

// The hint follows the real pointer over the rows, not only over the
// list's border.
TEST(ListHint, FollowsThePointerOverTheRows) {
    TestWindow window;
    window.statusMessage = "resting";
    window.AddRecord("http://h/a");
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    window.ShowAndWait();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(0, rect));
    wxUIActionSimulator mouse;
    // Parks the pointer outside the rows first, so that the next move really enters the list
    // wherever an earlier test left it.
    mouse.MouseMove(window.frame->ClientToScreen(wxPoint(5, 5)));
    RunEventsFor(300);
    mouse.MouseMove(list->ClientToScreen(wxPoint(rect.x + 60, rect.y + rect.height / 2)));
    RunEventsFor(2000, [&] { return window.StatusText(0) != ""; });
    EXPECT_EQ(window.StatusText(0), "Double-click on the item to Start/Stop the download");
    mouse.MouseMove(window.frame->ClientToScreen(wxPoint(5, 5)));
    // The wait may simply run out, so the text is checked again below.
    RunEventsFor(2000, [&] { return window.StatusText(0) == "resting"; });
    EXPECT_EQ(window.StatusText(0), "resting");
    window.frame->Hide();
}
