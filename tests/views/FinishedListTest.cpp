// The finished list read from a stored configuration with odd data: newest
// first, its details rows, the selection rules, and group names that never
// reach outside "files/finished".
#include "ViewTestSupport.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/notebook.h>

#include <vector>

namespace {

const wxString EPOCH = "Thu Jan  1 00:00:00 1970";

int Image(wxListCtrl *list, int row) {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    return item.GetImage();
}

int RowOf(wxListCtrl *list, const wxString &name) {
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, FINISHED_COL_FILENAME) == name)
            return row;
    return -1;
}

struct Detail {
    wxString label, value;
};

std::vector<Detail> Details(TestWindow &window) {
    auto *details = window.Find<wxListCtrl>("infolist");
    std::vector<Detail> rows;
    for (int row = 0; row < details->GetItemCount(); ++row)
        rows.push_back({details->GetItemText(row, 0), details->GetItemText(row, 1)});
    return rows;
}

const std::vector<wxString> LABELS = {"Name",     "File type", "Size", "Time",          "Destination",
                                      "Started",  "Finished",  "MD5",  "Reference URL", "Comments",
                                      "URLs"};

void ExpectDetails(TestWindow &window, const std::vector<wxString> &values) {
    const std::vector<Detail> rows = Details(window);
    ASSERT_EQ(rows.size(), values.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].label, i < LABELS.size() ? LABELS[i] : wxString());
        EXPECT_EQ(rows[i].value, values[i]);
    }
}

void SendListEvent(wxListCtrl *list, wxEventType type, long row) {
    wxListEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(FinishedList, ShowsTheStoredGroupsNewestFirst) {
    InstallConfigFixture("config/finished.conf");
    const wxString before = ReadTextFile(TestConfigPath());
    TestWindow window;
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);

    EXPECT_TRUE(list->HasFlag(wxLC_VIRTUAL)) << "its rows are its own, not cells";
    ASSERT_EQ(list->GetColumnCount(), 4);
    const struct {
        const char *title;
        int width;
    } columns[] = {{"", 20}, {"Filename", 200}, {"Size", 100}, {"Finished", 120}};
    for (int i = 0; i < 4; ++i) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(i, column));
        EXPECT_EQ(column.GetText(), columns[i].title);
        if (i == FINISHED_COL_FINISHED) {
            // At least as wide as a long date of this locale.
            EXPECT_GE(list->GetColumnWidth(i), std::max(columns[i].width,
                                                        list->GetTextExtent(mFinishedList::WidestMoment()).x + 12));
        } else {
            EXPECT_EQ(list->GetColumnWidth(i), columns[i].width);
        }
    }

    ASSERT_EQ(list->GetItemCount(), 6);
    const struct {
        const char *name;
        int image;
        const char *size;
        wxString finished;
    } rows[] = {
        {"newest.zip", STATUS_FINISHED, "0.0 kB", "Tue Nov 14 22:13:20 2023"},
        {"middle", STATUS_FINISHED, "95367431.6 MB", "Fri Apr 15 05:20:00 2022"},
        {"old.iso", STATUS_FINISHED, "3.0 MB", "Sun Sep 13 12:28:20 2020"},
        // No keys but a comment: a finished download of unknown size, 1970.
        {"bare", STATUS_FINISHED, "0.0 kB", EPOCH},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(rows[row].name);
        EXPECT_EQ(list->GetItemText(row, FINISHED_COL_FILENAME), rows[row].name);
        EXPECT_EQ(list->GetItemText(row, FINISHED_COL_STATUS), "");
        EXPECT_EQ(Image(list, row), rows[row].image);
        EXPECT_EQ(list->GetItemText(row, FINISHED_COL_SIZE), rows[row].size);
        EXPECT_EQ(list->GetItemText(row, FINISHED_COL_FINISHED), rows[row].finished);
    }
    // Unknown finish times sort last and show no date; statuses without an
    // image show none.
    for (const char *name : {"odd status", "negative status"}) {
        SCOPED_TRACE(name);
        const int row = RowOf(list, name);
        EXPECT_GE(row, 4);
        EXPECT_EQ(Image(list, row), -1);
        EXPECT_EQ(list->GetItemText(row, FINISHED_COL_FINISHED), "");
        EXPECT_EQ(list->RowMoment(row), -1);
    }
    EXPECT_EQ(list->GetItemText(RowOf(list, "odd status"), FINISHED_COL_SIZE), "0.0 kB");
    // "[files/finished/../x]" is the group "files/x": not a finished download.
    EXPECT_EQ(RowOf(list, "x"), -1);
    EXPECT_EQ(RowOf(list, "../x"), -1);

    EXPECT_EQ(list->GetCurrentLastSelection(), -1);
    EXPECT_EQ(ReadTextFile(TestConfigPath()), before);
}

TEST(FinishedList, WithoutAConfigurationFileTheListIsEmpty) {
    TestWindow window;
    window.Finished()->GenerateList(&window.images);
    EXPECT_EQ(window.Finished()->GetItemCount(), 0);
    EXPECT_FALSE(wxFileExists(TestConfigPath()));
}

TEST(FinishedList, DetailsShowTheSelectedGroup) {
    InstallConfigFixture("config/finished.conf");
    TestWindow window;
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);
    ExpectDetails(window, std::vector<wxString>(11));

    list->SelectUnselect(true, RowOf(list, "old.iso"));
    ExpectDetails(window, {"old.iso", "application/x-iso9660-image", "3.0 MB (3145728 Bytes)", "1h 2m 3s",
                           "/home/u/dl/", "Sun Sep 13 12:26:40 2020", "Sun Sep 13 12:28:20 2020",
                           "0123456789ABCDEF0123456789ABCDEF", "http://ref.example/", "the old one",
                           "http://a.example/old.iso", "ftp://b.example/old.iso",
                           // Stored protected; shown without its password.
                           "http://bob:****@c.example/old.iso"});

    list->SelectUnselect(true, RowOf(list, "newest.zip"));
    ExpectDetails(window, {"newest.zip", "", "0.0 kB (1000 Bytes)", "0m 0s", "", "", "Tue Nov 14 22:13:20 2023", "",
                           "", "", ""});

    // Missing keys: empty texts, sizes and times of 0, the start of 1970.
    list->SelectUnselect(true, RowOf(list, "bare"));
    ExpectDetails(window, {"bare", "", "0.0 kB ( Bytes)", "0m 0s", "", EPOCH, EPOCH, "", "", "nothing else stored",
                           ""});

    list->SelectUnselect(true, RowOf(list, "odd status"));
    const std::vector<Detail> odd = Details(window);
    ASSERT_EQ(odd.size(), 11u);
    EXPECT_EQ(odd[2].value, "0.0 kB (garbage Bytes)");
    EXPECT_EQ(odd[5].value, EPOCH); // "12abc" is no number
    EXPECT_EQ(odd[6].value, "");    // -1: never known

    list->SelectUnselect(false, -1);
    ExpectDetails(window, std::vector<wxString>(11));
    EXPECT_EQ(list->lastSelection, -1);
}

TEST(FinishedList, ARowNamedLikeAPathReadsNothingOutsideItsSection) {
    InstallConfigFixture("config/finished.conf");
    TestWindow window;
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);
    // A row as the timer appends it, named by a record.
    for (const char *name : {"../../config", "..", "../x"}) {
        SCOPED_TRACE(name);
        list->AddRow(name, STATUS_FINISHED, 0, -1);
        const int row = list->GetItemCount() - 1;
        list->SelectUnselect(true, row);
        std::vector<wxString> values(11);
        values[0] = name;
        ExpectDetails(window, values);
        EXPECT_EQ(mFinishedList::GroupPath(name), "");
    }
    EXPECT_EQ(mFinishedList::GroupPath("old.iso"), "/files/finished/old.iso");
    EXPECT_EQ(mFinishedList::GroupPath(""), "");
    EXPECT_EQ(mFinishedList::GroupPath("."), "");
    EXPECT_EQ(mFinishedList::GroupPath("a/b"), "");
}

TEST(FinishedList, CompareDatesPutsTheNewestFirst) {
    EXPECT_EQ(mFinishedList::CompareDates(100, 200, 0), 1);
    EXPECT_EQ(mFinishedList::CompareDates(200, 100, 7), -1);
    EXPECT_EQ(mFinishedList::CompareDates(-1, -1, 0), 0);
    EXPECT_EQ(mFinishedList::CompareDates(-1, 0, 0), 1);
}

// Rows the timer appends stay at the end until the next sort; the sort
// keeps the selected downloads selected (no selection event: the details
// stay as they are) and the last selection on its download; a removed row
// takes its selection along.
TEST(FinishedList, AppendedRowsSortInAndKeepTheirSelection) {
    TestWindow window;
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);
    window.Find<wxNotebook>("notebook01")->SetSelection(1);
    const struct {
        const char *name;
        long moment;
    } added[] = {{"b", 200}, {"unknown", -1}, {"c", 300}, {"a", 100}, {"c2", 300}};
    for (const auto &row : added)
        list->AddRow(row.name, STATUS_FINISHED, 2048, row.moment);
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(4, FINISHED_COL_FILENAME), "c2");
    EXPECT_EQ(list->GetItemText(4, FINISHED_COL_SIZE), "2.0 kB");
    EXPECT_EQ(list->GetItemText(4, FINISHED_COL_FINISHED), mFinishedList::MomentText("300"));
    EXPECT_EQ(list->GetItemText(1, FINISHED_COL_FINISHED), "");
    EXPECT_EQ(Image(list, 4), STATUS_FINISHED);

    list->SetCurrentSelection(0);                                        // "b"
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); // "unknown", shown in the details
    ASSERT_EQ(list->lastSelection, 1);
    ASSERT_EQ(Details(window)[0].value, "unknown");
    list->SortNewestFirst();
    wxString order;
    for (int row = 0; row < list->GetItemCount(); ++row)
        order += list->GetItemText(row, FINISHED_COL_FILENAME) + " ";
    EXPECT_EQ(order, "c c2 b a unknown ") << "newest first, equal moments in the order they came";
    mListSelection selected = list->GetCurrentSelection();
    ASSERT_EQ(selected.GetCount(), 2u);
    EXPECT_EQ(selected[0], 2); // "b"
    EXPECT_EQ(selected[1], 4); // "unknown"
    EXPECT_EQ(list->GetCurrentLastSelection(), 4);
    EXPECT_EQ(Details(window)[0].value, "unknown");

    list->RemoveRow(0);
    selected = list->GetCurrentSelection();
    ASSERT_EQ(selected.GetCount(), 2u);
    EXPECT_EQ(selected[0], 1);
    EXPECT_EQ(selected[1], 3);
    EXPECT_EQ(list->GetItemText(1, FINISHED_COL_FILENAME), "b");
    EXPECT_EQ(list->GetItemCount(), 4);
}

TEST(FinishedList, SelectionEnablesTheCommandsOnAFinishedDownload) {
    InstallConfigFixture("config/finished.conf");
    TestWindow window;
    window.AddRecord("http://h/a");
    window.InProgress()->GenerateList(&window.images);
    window.InProgress()->SelectUnselect(true, 0); // what the other list left
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);

    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "nothing selected");
        list->SelectUnselect(selected, selected ? 0 : -1);
        for (const char *name : {"menuremove", "menucopyurl", "menucopydownloaddata", "menumove", "menumd5",
                                 "menuopendestination", "menuagain"})
            EXPECT_EQ(window.MenuEnabled(name), selected) << name;
        for (const char *name : {"menuschedule", "menustart", "menustop", "menuproperties"})
            EXPECT_FALSE(window.MenuEnabled(name)) << name;
        EXPECT_EQ(window.ToolEnabled("toolremove"), selected);
        // Left as the in-progress list set them.
        for (const char *name : {"menustartall", "menustopall"})
            EXPECT_TRUE(window.MenuEnabled(name)) << name;
        for (const char *name : {"toolstart", "toolstartall", "toolup", "toolproperties"})
            EXPECT_TRUE(window.ToolEnabled(name)) << name;
    }
}

TEST(FinishedList, SelectionIsEmptyUnlessItsPageIsShown) {
    InstallConfigFixture("config/finished.conf");
    TestWindow window;
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(list->GetCurrentSelection().IsEmpty());
    window.Find<wxNotebook>("notebook01")->SetSelection(1);
    EXPECT_TRUE(list->GetCurrentSelection().IsEmpty()) << "a page change clears the selections";
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    mListSelection selection = list->GetCurrentSelection();
    ASSERT_EQ(selection.GetCount(), 1u);
    EXPECT_EQ(selection[0], 1);

    list->SetCurrentSelection(3);
    EXPECT_EQ(list->GetCurrentLastSelection(), 3);
    while (list->GetItemCount() > 0)
        list->RemoveRow(0);
    EXPECT_EQ(list->GetCurrentLastSelection(), -1);
}

TEST(FinishedList, EventsSelectShowDetailsAndOpenTheDestination) {
    InstallConfigFixture("config/finished.conf");
    TestWindow window;
    int opened = 0;
    window.frame->Bind(wxEVT_MENU, [&](wxCommandEvent &) { ++opened; }, XRCID("menuopendestination"));
    mFinishedList *list = window.Finished();
    list->GenerateList(&window.images);
    window.Find<wxNotebook>("notebook01")->SetSelection(1);

    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, 0);
    EXPECT_EQ(list->lastSelection, 0);
    EXPECT_EQ(Details(window)[0].value, "newest.zip");
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SendListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0);
    EXPECT_EQ(opened, 1);

    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    SendListEvent(list, wxEVT_LIST_ITEM_DESELECTED, 0);
    EXPECT_EQ(list->lastSelection, -1);
    EXPECT_EQ(Details(window)[0].value, "");
    EXPECT_FALSE(window.MenuEnabled("menuremove"));

    // A right click without a selection shows no menu and changes no item.
    window.popupMenu.Enable(XRCID("menuagain"), false);
    SendListEvent(list, wxEVT_LIST_ITEM_RIGHT_CLICK, 0);
    EXPECT_FALSE(window.PopupEnabled("menuagain"));

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    list->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(window.StatusText(0), "Double-click on the item to open the destination directory");
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    list->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(window.StatusText(0), "");
}
