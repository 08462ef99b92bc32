// The main window, menu bar and tool bar descriptions: every name the rest
// of the program looks up, the classes the loader creates and the layout.
#include "ResourceTestSupport.h"

#include "app/mNotebook.h"
#include "views/mFinishedList.h"
#include "views/mGraph.h"
#include "views/mInProgressList.h"
#include "views/mProgressBar.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <vector>

namespace {

// A frame holding the loaded "mainframe", destroyed at the end of the test.
struct MainFrame {
    // The frame is made in two steps: the default constructor gives an object without a window,
    // and LoadFrame creates the window and its children in it.
    MainFrame() : frame(new wxFrame) {
        // The result is stored because ASSERT macros can't be used in a constructor. A test checks
        // loaded before it looks for controls.
        loaded = wxXmlResource::Get()->LoadFrame(frame, nullptr, "mainframe");
    }
    // Destroy() takes the child windows with it, so pointers returned by Find must not be used
    // after the MainFrame goes out of scope.
    ~MainFrame() { frame->Destroy(); }
    // Searches the whole window tree by the id that belongs to the name. It gives null if the
    // window is absent or is not a T. A base class is accepted too, so
    // Find<wxListCtrl>("inprogresslist") works on an mInProgressList.
    template <class T> T *Find(const char *name) const {
        return wxDynamicCast(frame->FindWindow(XRCID(name)), T);
    }
    wxFrame *frame;
    bool loaded;
};

} // namespace

TEST(MainWindowDescription, CreatesEveryControlWithItsClass) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    EXPECT_TRUE(main.frame->HasFlag(wxDEFAULT_FRAME_STYLE));
    // The class names are compared exactly, unlike in Find: if the loader made a plain wxPanel for
    // "graphpanel", a cast to wxPanel would succeed but this table would catch it.
    const struct {
        const char *name;
        const char *className;
    } controls[] = {
        {"notebook01", "mNotebook"},       {"notebookpanel01", "wxPanel"},
        {"graphpanel", "mGraph"},          {"splitter01", "wxSplitterWindow"},
        {"inprogresslist", "mInProgressList"}, {"panelmessages01", "wxPanel"},
        {"splitter02", "wxSplitterWindow"}, {"panelmessages02", "wxPanel"},
        {"treemessages", "wxTreeCtrl"},    {"previewpanel", "wxPanel"},
        {"lblpreview", "wxStaticText"},    {"btnpreview", "wxButton"},
        {"messages", "wxHtmlWindow"},      {"progressbar", "mProgressBar"},
        {"notebookpanel02", "wxPanel"},    {"finishedlist", "mFinishedList"},
        {"infolist", "wxListCtrl"},
    };
    for (const auto &control : controls) {
        SCOPED_TRACE(control.name);
        wxWindow *window = main.frame->FindWindow(XRCID(control.name));
        ASSERT_TRUE(window);
        // The window is found by its id, so its name is checked separately.
        EXPECT_EQ(window->GetName(), control.name);
        EXPECT_EQ(wxString(window->GetClassInfo()->GetClassName()), control.className);
    }
    // Class names are only strings; these casts also show that the created objects are of the C++
    // types declared in the included headers.
    EXPECT_TRUE(main.Find<mNotebook>("notebook01"));
    EXPECT_TRUE(main.Find<mInProgressList>("inprogresslist"));
    EXPECT_TRUE(main.Find<mFinishedList>("finishedlist"));
    EXPECT_TRUE(main.Find<mGraph>("graphpanel"));
    EXPECT_TRUE(main.Find<mProgressBar>("progressbar"));
}

TEST(MainWindowDescription, StatusBarHasThreeFields) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    wxStatusBar *bar = main.frame->GetStatusBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetName(), "statusbar");
    ASSERT_EQ(bar->GetFieldsCount(), 3);
    // A negative width is a share of the space left over, and a positive one is in pixels. In a
    // bar 600 pixels wide the last two fields take 400, and the first gets the rest, less any
    // borders.
    EXPECT_EQ(bar->GetStatusWidth(0), -1);
    EXPECT_EQ(bar->GetStatusWidth(1), 200);
    EXPECT_EQ(bar->GetStatusWidth(2), 200);
}

TEST(MainWindowDescription, PanesAndPagesAreWhereTheProgramExpectsThem) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    // The notebook is an mNotebook, but its pages are checked through the wxNotebook base.
    auto *notebook = main.Find<wxNotebook>("notebook01");
    ASSERT_TRUE(notebook);
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetPage(0), main.Find<wxPanel>("notebookpanel01"));
    EXPECT_EQ(notebook->GetPage(1), main.Find<wxPanel>("notebookpanel02"));
    // Both pages come without a title in the description.
    EXPECT_EQ(notebook->GetPageText(0), "");
    EXPECT_EQ(notebook->GetPageText(1), "");

    auto *splitter01 = main.Find<wxSplitterWindow>("splitter01");
    ASSERT_TRUE(splitter01);
    // wxSPLIT_HORIZONTAL means that the dividing line is horizontal, so window 1 is the upper pane
    // and window 2 the lower one.
    EXPECT_EQ(splitter01->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(splitter01->GetWindow1(), main.Find<wxWindow>("inprogresslist"));
    EXPECT_EQ(splitter01->GetWindow2(), main.Find<wxWindow>("panelmessages01"));
    EXPECT_TRUE(splitter01->HasFlag(wxSP_3D));

    auto *splitter02 = main.Find<wxSplitterWindow>("splitter02");
    ASSERT_TRUE(splitter02);
    // Here the dividing line is vertical: window 1 is on the left and window 2 on the right. This
    // splitter is nested in the lower pane of splitter01.
    EXPECT_EQ(splitter02->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter02->GetWindow1(), main.Find<wxWindow>("panelmessages02"));
    EXPECT_EQ(splitter02->GetWindow2(), main.Find<wxWindow>("messages"));
    // Neither pane can be dragged narrower than 30 pixels; the test that shows the frame checks
    // the sash against the same number.
    EXPECT_EQ(splitter02->GetMinimumPaneSize(), 30);
    EXPECT_EQ(splitter02->GetParent(), main.Find<wxWindow>("panelmessages01"));

    EXPECT_EQ(main.Find<wxWindow>("treemessages")->GetParent(),
              main.Find<wxWindow>("panelmessages02"));
    // The finished list and the info list are both direct children of the second page, with no
    // splitter between them.
    EXPECT_EQ(main.Find<wxWindow>("finishedlist")->GetParent(),
              main.Find<wxWindow>("notebookpanel02"));
    EXPECT_EQ(main.Find<wxWindow>("infolist")->GetParent(), main.Find<wxWindow>("notebookpanel02"));
}

TEST(MainWindowDescription, ControlsHaveTheirStylesAndLabels) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    auto *inprogress = main.Find<wxListCtrl>("inprogresslist");
    auto *finished = main.Find<wxListCtrl>("finishedlist");
    auto *info = main.Find<wxListCtrl>("infolist");
    ASSERT_TRUE(inprogress && finished && info);
    EXPECT_TRUE(inprogress->InReportView());
    EXPECT_TRUE(finished->InReportView());
    EXPECT_TRUE(info->InReportView());
    // The two download lists ask their classes for the rows they draw.
    EXPECT_TRUE(inprogress->HasFlag(wxLC_VIRTUAL));
    EXPECT_TRUE(finished->HasFlag(wxLC_VIRTUAL));
    // This list stores its own rows, so its text is set item by item and not asked for through a
    // virtual method.
    EXPECT_FALSE(info->HasFlag(wxLC_VIRTUAL));
    // HasFlag is true if any bit of its argument is set, so testing the two styles joined with |
    // would pass with just one of them.
    EXPECT_TRUE(info->HasFlag(wxLC_HRULES) && info->HasFlag(wxLC_VRULES));

    auto *tree = main.Find<wxTreeCtrl>("treemessages");
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->HasFlag(wxTR_HIDE_ROOT) && tree->HasFlag(wxTR_FULL_ROW_HIGHLIGHT));

    auto *label = main.Find<wxStaticText>("lblpreview");
    auto *button = main.Find<wxButton>("btnpreview");
    ASSERT_TRUE(label && button);
    EXPECT_EQ(label->GetLabel(), "File type");
    EXPECT_EQ(button->GetLabel(), "Preview");
    // The button starts disabled, so code that wants it to be clickable has to enable it.
    EXPECT_FALSE(button->IsEnabled());
    // The height is fixed by the description; the width is left out because it follows from the
    // layout.
    EXPECT_EQ(main.Find<wxWindow>("previewpanel")->GetSize().y, 70);
}

// Shown and laid out at the program's size, the frame gives GTK nothing to
// complain about (the test main fails on any GTK warning).
TEST(MainWindowDescription, ShowsAtTheProgramsSizeWithoutToolkitWarnings) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    // The size is set before Show() so that the first layout on screen already uses it.
    main.frame->SetSize(600, 400);
    main.frame->Show();
    auto *splitter02 = main.Find<wxSplitterWindow>("splitter02");
    ASSERT_TRUE(splitter02);
    // Sizes arrive through toolkit events, so the loop handles events until the splitter is at
    // least 200 pixels wide. It gives up after 50 rounds of 10 ms, about half a second plus the
    // event handling, so a broken layout can't hang the test.
    for (int i = 0; i < 50 && splitter02->GetSize().x < 200; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    // Repeats the loop's condition, because the loop also ends when its rounds run out.
    EXPECT_GE(splitter02->GetSize().x, 200);
    // A button narrower than its best size would have its label cut off.
    EXPECT_GE(main.Find<wxWindow>("btnpreview")->GetSize().x,
              main.Find<wxWindow>("btnpreview")->GetBestSize().x);
    EXPECT_GE(splitter02->GetSashPosition(), 30);
    main.frame->Hide();
}

TEST(MainWindowDescription, OnlyTheSplitterRowOfTheFirstPageGrows) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    wxSizer *outer = main.Find<wxWindow>("notebookpanel01")->GetSizer();
    ASSERT_TRUE(outer);
    // The page's sizer is a wrapper with one item, the grid; the rows are checked on the inner
    // sizer.
    ASSERT_EQ(outer->GetItemCount(), 1u);
    auto *grid = wxDynamicCast(outer->GetItem(size_t(0))->GetSizer(), wxFlexGridSizer);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->GetCols(), 1);
    EXPECT_EQ(grid->GetVGap(), 5);
    // Rows 0, 1 and 2 hold the graph, the splitter and the progress bar. With row 1 alone
    // growable, a page that becomes 100 pixels taller gives all 100 to the splitter.
    EXPECT_FALSE(grid->IsRowGrowable(0));
    EXPECT_TRUE(grid->IsRowGrowable(1));
    EXPECT_FALSE(grid->IsRowGrowable(2));
    EXPECT_TRUE(grid->IsColGrowable(0));
    ASSERT_EQ(grid->GetItemCount(), 3u);
    EXPECT_EQ(grid->GetItem(size_t(0))->GetWindow(), main.Find<wxWindow>("graphpanel"));
    EXPECT_EQ(grid->GetItem(size_t(1))->GetWindow(), main.Find<wxWindow>("splitter01"));
    EXPECT_EQ(grid->GetItem(size_t(2))->GetWindow(), main.Find<wxWindow>("progressbar"));
}

// The last-selection rule of both lists: an index past the rows is dropped.
TEST(MainWindowDescription, ListsForgetALastSelectionPastTheirRows) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    auto *inprogress = main.Find<mInProgressList>("inprogresslist");
    auto *finished = main.Find<mFinishedList>("finishedlist");
    ASSERT_TRUE(inprogress && finished);
    // -1 stands for no selection and is the value of a newly loaded list.
    EXPECT_EQ(inprogress->GetCurrentLastSelection(), -1);
    inprogress->AppendColumn("name");
    // A virtual list has no stored items, so setting the count is enough to give it two rows, with
    // the valid indexes 0 and 1.
    inprogress->SetItemCount(2);
    inprogress->lastSelection = 1;
    EXPECT_EQ(inprogress->GetCurrentLastSelection(), 1);
    // 2 is the first index past two rows. The getter not only returns -1 but also writes it to
    // lastSelection, so the old index does not come back if rows are added later.
    inprogress->lastSelection = 2;
    EXPECT_EQ(inprogress->GetCurrentLastSelection(), -1);
    EXPECT_EQ(inprogress->lastSelection, -1);
    // No rows were added to this list, so even index 0 is past the end.
    finished->lastSelection = 0;
    EXPECT_EQ(finished->GetCurrentLastSelection(), -1);
    EXPECT_EQ(finished->lastSelection, -1);
}

namespace {

// Selects which checks ExpectItems makes. There is no radio kind, and ExpectItems rejects radio
// items.
enum class Kind { Normal, Check, Separator, Submenu };

// One expected menu entry. Unused texts must be "" and not null, because ExpectItems reads the
// first character of accel and bitmap to see whether there is one.
struct Item {
    Kind kind;
    // The resource name, which XRCID turns into the numeric id of the menu item.
    const char *name;
    const char *label;
    const char *accel;  // "" for none
    const char *bitmap; // "" for none
};

// The empty texts are never compared, since ExpectItems moves on after confirming that the item is
// a separator.
const Item Separator{Kind::Separator, "", "", "", ""};

Item Normal(const char *name, const char *label, const char *accel, const char *bitmap) {
    return {Kind::Normal, name, label, accel, bitmap};
}

// Leaves the accelerator and bitmap empty, so ExpectItems requires a check item to have neither.
Item Check(const char *name, const char *label) { return {Kind::Check, name, label, "", ""}; }

struct Menu {
    // Written with its "&" because it is compared with the full menu label; item labels in the
    // table are compared after such marks are removed.
    const char *title;
    std::vector<Item> items;
};

// Builds the table on the first call and returns the same one afterwards, so references to its
// entries stay valid. The order is part of the expectation: menus and items are compared by
// position, separators included.
const std::vector<Menu> &Menus() {
    static const std::vector<Menu> menus = {
        {"&File",
         {Normal("menunew", "New Download", "CTRL-N", "Mossgrain_menubar_new.png"),
          Normal("menuremove", "Remove Download", "CTRL-R", "Mossgrain_menubar_remove.png"),
          Separator,
          Normal("menuschedule", "Schedule Download", "CTRL-H", "Mossgrain_menubar_schedule.png"),
          Normal("menustart", "Start Download", "CTRL-S", "Mossgrain_menubar_start.png"),
          Normal("menustop", "Stop Download", "CTRL-T", "Mossgrain_menubar_stop.png"),
          Normal("menustartall", "Start all downloads", "", "Mossgrain_menubar_startall.png"),
          Normal("menustopall", "Stop all downloads", "", "Mossgrain_menubar_stopall.png"),
          Separator,
          Normal("menuexit", "Exit", "Alt-F4", "Mossgrain_menubar_quit.png")}},
        {"&Edit",
         {Normal("menupaste", "Paste URL", "CTRL-V", "Mossgrain_menubar_pasteurl.png"),
          Normal("menucopyurl", "Copy URL", "", "Mossgrain_menubar_copyurl.png"),
          Normal("menucopydownloaddata", "Copy Download Data", "", "Mossgrain_menubar_copydata.png"),
          Separator,
          Normal("menuselectall", "Select All", "CTRL-A", ""),
          Normal("menuinvertselection", "Invert Selection", "", ""),
          Separator,
          Normal("menufind", "Find Download", "CTRL-F", "Mossgrain_menubar_find.png")}},
        {"&View",
         {Normal("menushowgraph", "Show/Hide Graph", "CTRL-G", "Mossgrain_menubar_graph.png"),
          Normal("menushowprogressbar", "Show/Hide Progress Bar", "",
                 "Mossgrain_menubar_progressbar.png"),
          Normal("menudetails", "Show/Hide Details", "CTRL-D", "Mossgrain_menubar_details.png"),
          Separator,
          {Kind::Submenu, "menulanguage", "Language", "", ""}}},
        {"&Tools",
         {Normal("menuproperties", "Download Properties", "CTRL-P",
                 "Mossgrain_menubar_properties.png"),
          Normal("menumove", "Move File", "", ""),
          Separator,
          Normal("menumd5", "Check Integrity", "", ""),
          Normal("menuopendestination", "Open Destination Directory", "", ""),
          Normal("menuagain", "Download File Again", "", ""),
          Separator,
          Normal("menuexport", "Export Configuration", "", ""),
          Normal("menuimport", "Import Configuration", "", ""),
          Separator,
          Check("menushutdown", "Shutdown when finished"),
          Check("menudisconnect", "Disconnect when finished"),
          Separator,
          Normal("menuoptions", "Options", "CTRL-O", "Mossgrain_menubar_options.png")}},
        {"&Help",
         {Normal("menusite", "Tarnvale Site", "", "Mossgrain_menubar_help.png"),
          Normal("menubug", "Report Bugs...", "", ""),
          Normal("menudonate", "Donate...", "", ""),
          Separator,
          Normal("menuabout", "About", "F1", "Mossgrain_menubar_about.png")}},
    };
    return menus;
}

// Kept apart from Menus() because an Item has no place for children. The "menulanguage" entry
// there covers the submenu's own line, and this list covers what is in it.
const std::vector<Item> &LanguageItems() {
    static const std::vector<Item> items = {
        Check("menulang_default", "(Default)"),  Check("menulang_ent", "English"),
        Check("menulang_fr", "French"),          Check("menulang_pt", "Portuguese"),
        Check("menulang_ptbr", "Portuguese(Brazil)"), Check("menulang_de", "German"),
        Check("menulang_nl", "Nederlands"),      Check("menulang_es", "Spanish"),
        Check("menulang_cs", "Czech"),           Check("menulang_ru", "Russian"),
        Check("menulang_hu", "Hungarian"),       Check("menulang_id", "Indonesian"),
        Check("menulang_hy", "Armenian"),        Check("menulang_pl", "Polish"),
        Check("menulang_tr", "Turkish"),
    };
    return items;
}

// Compares a menu with its expected entries, position by position. It returns void because the
// ASSERT macros need that: a failed ASSERT leaves this function, and the calling test goes on with
// the next menu.
void ExpectItems(wxMenu *menu, const std::vector<Item> &expected) {
    const wxMenuItemList &items = menu->GetMenuItems();
    // Must stop on a mismatch, since the loop below indexes expected once for each real item.
    ASSERT_EQ(items.GetCount(), expected.size());
    size_t i = 0;
    for (wxMenuItem *item : items) {
        // The index moves on here, before the separator branch can skip the rest, so both lists
        // stay in step.
        const Item &want = expected[i++];
        SCOPED_TRACE(want.kind == Kind::Separator ? "separator" : want.name);
        if (want.kind == Kind::Separator) {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetId(), XRCID(want.name));
        // GetItemLabelText leaves out mnemonic marks and the accelerator part, so the table holds
        // the plain words.
        EXPECT_EQ(item->GetItemLabelText(), want.label);
        EXPECT_TRUE(item->IsEnabled());
        EXPECT_TRUE(item->GetHelp().empty());
        EXPECT_EQ(item->IsSubMenu(), want.kind == Kind::Submenu);
        // IsCheckable is also true for radio items, which is why the next check rules out that
        // kind by name.
        EXPECT_EQ(item->IsCheckable(), want.kind == Kind::Check);
        EXPECT_NE(item->GetKind(), wxITEM_RADIO);
        if (item->IsCheckable()) {
            EXPECT_FALSE(item->IsChecked());
        }

        // GetAccel returns a new entry that the caller must delete, or null for an item without an
        // accelerator.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (*want.accel) {
            wxAcceleratorEntry expectedAccel;
            // The expected text goes through the toolkit's own parser and the parsed values are
            // compared, so spelling does not matter. "CTRL-N" gives the Ctrl flag and the key N,
            // while "F1" gives a key code without a modifier.
            ASSERT_TRUE(expectedAccel.FromString(want.accel));
            ASSERT_TRUE(accel);
            EXPECT_EQ(accel->GetFlags(), expectedAccel.GetFlags());
            EXPECT_EQ(accel->GetKeyCode(), expectedAccel.GetKeyCode());
        } else {
            EXPECT_FALSE(accel);
        }

        if (*want.bitmap) {
            ASSERT_TRUE(item->GetBitmap().IsOk());
            // Compares with the embedded PNG, so an item that shows another entry's icon fails
            // even though the sizes match.
            EXPECT_TRUE(SamePixels(item->GetBitmap().ConvertToImage(), EmbeddedImage(want.bitmap)));
        } else {
            EXPECT_FALSE(item->GetBitmap().IsOk());
        }
    }
}

} // namespace

TEST(MenuBarDescription, HasFiveMenusWithEveryItemInOrder) {
    // Loaded without a parent, the bar belongs to the test, and the unique_ptr deletes it with its
    // menus.
    std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar("menubar"));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetMenuCount(), Menus().size());
    for (size_t i = 0; i < Menus().size(); ++i) {
        SCOPED_TRACE(Menus()[i].title);
        EXPECT_EQ(bar->GetMenuLabel(i), Menus()[i].title);
        ExpectItems(bar->GetMenu(i), Menus()[i].items);
    }
    // FindItem also looks inside submenus and returns the item that opens this one. Its submenu is
    // checked separately, since ExpectItems does not descend into it.
    wxMenuItem *language = bar->FindItem(XRCID("menulanguage"));
    ASSERT_TRUE(language && language->GetSubMenu());
    ExpectItems(language->GetSubMenu(), LanguageItems());
}

TEST(MenuBarDescription, AttachesToTheFrameWithItsAccelerators) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    // A plain pointer is used because SetMenuBar hands the bar to the frame, which deletes it; a
    // smart pointer would delete it twice.
    wxMenuBar *bar = wxXmlResource::Get()->LoadMenuBar("menubar");
    ASSERT_TRUE(bar);
    main.frame->SetMenuBar(bar);
    EXPECT_EQ(main.frame->GetMenuBar(), bar);
    // The menu item ids are what the window's event table binds.
    EXPECT_EQ(bar->FindMenuItem("View", "Show/Hide Details"), XRCID("menudetails"));
    EXPECT_EQ(bar->FindMenuItem("Help", "About"), XRCID("menuabout"));
    // A second load gives a fresh bar with every check item unchecked.
    bar->Check(XRCID("menulang_fr"), true);
    // This bar is never attached to a frame, so the test has to free it. The check set on the
    // first bar must not show up in it.
    std::unique_ptr<wxMenuBar> again(wxXmlResource::Get()->LoadMenuBar("menubar"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetMenuCount(), 5u);
    EXPECT_FALSE(again->IsChecked(XRCID("menulang_fr")));
}

TEST(ToolBarDescription, HasTenToolsInOrderAndAttachesToTheFrame) {
    MainFrame main;
    ASSERT_TRUE(main.loaded);
    // The frame is the parent and the owner, so the test does not delete the bar. Loading also
    // attaches it, as the next check shows without any call to SetToolBar.
    wxToolBar *bar = wxXmlResource::Get()->LoadToolBar(main.frame, "toolbar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(main.frame->GetToolBar(), bar);
    EXPECT_TRUE(bar->HasFlag(wxTB_FLAT));
    EXPECT_TRUE(bar->HasFlag(wxTB_TEXT));
    EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(40, 40));

    // The expected bar from left to right. Ten tools and three separators make 13 rows, and
    // GetToolsCount counts separators too.
    const struct {
        const char *name; // nullptr for a separator
        const char *label;
        const char *tooltip;
        const char *bitmap;
    } tools[] = {
        {"toolnew", "New", "Add new download", "Mossgrain_toolbar_download_new.png"},
        {"toolremove", "Remove", "Remove the selected download",
         "Mossgrain_toolbar_download_remove.png"},
        {nullptr, "", "", ""},
        {"toolschedule", "Schedule", "Mark the selected download as scheduled",
         "Mossgrain_toolbar_download_schedule.png"},
        {"toolstart", "Start", "Start the selected download", "Mossgrain_toolbar_download_start.png"},
        {"toolstop", "Stop", "Stop the selected download", "Mossgrain_toolbar_download_stop.png"},
        {"toolstartall", "Start All", "Start all downloads",
         "Mossgrain_toolbar_download_start_all.png"},
        {"toolstopall", "Stop All", "Stop all downloads", "Mossgrain_toolbar_download_stop_all.png"},
        {nullptr, "", "", ""},
        {"toolup", "Up", "Push download higher up the queue",
         "Mossgrain_toolbar_download_move_up.png"},
        {"tooldown", "Down", "Push download lower down the queue",
         "Mossgrain_toolbar_download_move_down.png"},
        {nullptr, "", "", ""},
        {"toolproperties", "Properties", "Show the properties of the selected download",
         "Mossgrain_toolbar_download_info.png"},
    };
    ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        const auto &want = tools[i];
        // Separators have a null name, so a fixed word replaces it in the failure trace.
        SCOPED_TRACE(want.name ? want.name : "separator");
        // Positions count separators as well, so the table index can be used directly.
        const wxToolBarToolBase *tool = bar->GetToolByPos(int(i));
        ASSERT_TRUE(tool);
        if (!want.name) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), XRCID(want.name));
        // Tells a normal button from a separator or an embedded control, and the next check rules
        // out toggle and radio tools.
        EXPECT_TRUE(tool->IsButton());
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_TRUE(tool->IsEnabled());
        EXPECT_EQ(tool->GetLabel(), want.label);
        // The short help is the tooltip. The long help, which a frame would show in its status
        // bar, must be empty.
        EXPECT_EQ(tool->GetShortHelp(), want.tooltip);
        EXPECT_TRUE(tool->GetLongHelp().empty());
        const wxBitmap bitmap = tool->GetNormalBitmap();
        // Stops before the conversion below, which needs a valid bitmap.
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(SamePixels(bitmap.ConvertToImage(), EmbeddedImage(want.bitmap)));
    }
}
