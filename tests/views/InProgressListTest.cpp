// The in-progress list: its columns, the cells of a row for a table of
// record states (asked of the virtual list as drawing asks them), rows added
// and brought up to date with the change mark, and the selection rules that
// drive menus, tools and the pop-up menu.
#include "ViewTestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <vector>

namespace {

wxString Cell(wxListCtrl *list, int row, int column) { return list->GetItemText(row, column); }

int Image(wxListCtrl *list, int row) {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    return item.GetImage();
}

std::vector<wxString> Cells(wxListCtrl *list, int row) {
    std::vector<wxString> cells;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        cells.push_back(Cell(list, row, column));
    return cells;
}

void SendListEvent(wxListCtrl *list, wxEventType type, long row) {
    wxListEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(event);
}

// Counts the menu commands the frame receives, by item name.
struct CommandCounter {
    explicit CommandCounter(wxFrame *frame) {
        for (const char *name : {"menustart", "menustop", "menuopendestination", "menunew"})
            frame->Bind(wxEVT_MENU, [this, name](wxCommandEvent &) { received.push_back(name); }, XRCID(name));
    }
    std::vector<wxString> received;
};

} // namespace

TEST(InProgressList, BuildsElevenColumnsWithTheirTitlesAndWidths) {
    TestWindow window;
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    const struct {
        const char *title;
        int width;
    } expected[] = {{"", 20},          {"Restart", 80},     {"Filename", 160},    {"Size", 100},
                    {"Completed", 100}, {"Percentage", 100}, {"Time Passed", 100}, {"Remaining", 100},
                    {"Speed", 100},    {"Attempts", 100},   {"URL", 300}};
    EXPECT_TRUE(list->HasFlag(wxLC_VIRTUAL)) << "it stores no cells";
    ASSERT_EQ(list->GetColumnCount(), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_IMAGE);
        ASSERT_TRUE(list->GetColumn(i, column));
        EXPECT_EQ(column.GetText(), expected[i].title);
        EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT);
        EXPECT_EQ(column.GetImage(), -1);
        EXPECT_EQ(list->GetColumnWidth(i), expected[i].width);
    }
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL), &window.images);
    EXPECT_EQ(list->GetCurrentLastSelection(), -1);
}

TEST(InProgressList, RowShowsTheRecordInItsElevenColumns) {
    struct Case {
        const char *what;
        int status, restart;
        wxLongLong_t size, completed, passed, remaining;
        long speed;
        int progress, attempts;
        const char *exposed;
        const char *url;
        std::vector<const char *> cells; // columns 1 to 10
    };
    const std::vector<Case> cases = {
        {"a new record", STATUS_STOPPED, RESTART_UNKNOWN, 0, 0, 0, 0, 0, 0, 0, "", "http://host.example/a.zip",
         {"   [     ]", "a.zip", "0.0 kB", "0.0 kB", "0 %", "0m 0s", "0m 0s", "0.0 kB/s", "0",
          "http://host.example/a.zip"}},
        {"a transfer under way", STATUS_ACTIVE, RESTART_YES, 3000000, 1536, 3723000, 61000, 2097152, 40, 3, "",
         "ftp://host.example/pub/b.iso",
         {"   [ Yes ]", "b.iso", "2.9 MB", "1.5 kB", "40 %", "1h 2m 3s", "1m 1s", "2.0 mB/s", "3",
          "ftp://host.example/pub/b.iso"}},
        {"no resume, scheduled, shown under another name", STATUS_SCHEDULE_QUEUE, RESTART_NO, 1023, 1023, 999, 0,
         1500, 100, 1, "shown.bin", "http://host.example/c.bin",
         {"   [ No  ]", "shown.bin", "0.0 kB", "0.0 kB", "100 %", "0m 0s", "0m 0s", "1.5 kB/s", "1",
          "http://host.example/c.bin"}},
        {"a failed one with a password in its address", STATUS_ERROR, RESTART_UNKNOWN, 0, 0, 0, 0, 0, 0, 0, "",
         "http://bob:secret@host.example/d.txt",
         {"   [     ]", "d.txt", "0.0 kB", "0.0 kB", "0 %", "0m 0s", "0m 0s", "0.0 kB/s", "0",
          "http://bob:****@host.example/d.txt"}},
        {"queued", STATUS_QUEUE, RESTART_YES, 0, 0, 0, 0, 0, 0, 0, "", "http://host.example/e", {}},
        {"finished", STATUS_FINISHED, RESTART_YES, 0, 0, 0, 0, 0, 0, 0, "", "http://host.example/f", {}},
    };
    TestWindow window;
    for (const Case &c : cases) {
        mDownloadFile *record = window.AddRecord(c.url);
        record->status = c.status;
        record->restartSupport = c.restart;
        record->totalSize = c.size;
        record->totalCompleted = c.completed;
        record->timePassed = c.passed;
        record->timeRemaining = c.remaining;
        record->speed = c.speed;
        record->progress = c.progress;
        for (int i = 0; i < c.attempts; ++i)
            record->IncrementAttempt();
        if (*c.exposed)
            record->SetExposedName(c.exposed);
    }
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    ASSERT_EQ(list->GetItemCount(), int(cases.size()));
    for (size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        EXPECT_EQ(Image(list, row), cases[row].status);
        EXPECT_EQ(Cell(list, row, 0), "");
        for (size_t column = 0; column < cases[row].cells.size(); ++column)
            EXPECT_EQ(Cell(list, row, column + 1), cases[row].cells[column]) << "column " << column + 1;
    }
}

// The caller puts the record into the download list first, at the top or
// at the end, as the new-download routine does.
TEST(InProgressList, NewRowsGoToTheTopOrTheEndWithoutTheChangeMark) {
    TestWindow window;
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    auto add = [&](const char *url, bool onTop) {
        mDownloadFile *record = window.AddRecord(url, onTop);
        record->changedSinceLastSave = false;
        return record;
    };
    mDownloadFile *first = add("http://host.example/first", false);
    EXPECT_EQ(list->Insert(first, -1, false), 0);
    mDownloadFile *second = add("http://host.example/second", false);
    EXPECT_EQ(list->Insert(second, -1, false), 1);
    // A row on top moves the rows below, their selection with them; nobody
    // chose anything, so the selection's commands stay as they were.
    list->SetCurrentSelection(1);
    mDownloadFile *third = add("http://host.example/third", true);
    window.frame->GetMenuBar()->Enable(XRCID("menustart"), false);
    EXPECT_EQ(list->Insert(third, -1, true), 0);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_FILENAME), "third");
    EXPECT_EQ(Cell(list, 1, INPROGRESS_COL_FILENAME), "first");
    EXPECT_EQ(Cell(list, 2, INPROGRESS_COL_FILENAME), "second");
    EXPECT_EQ(Selected(list), std::vector<int>{2});
    EXPECT_FALSE(window.MenuEnabled("menustart"));
    for (mDownloadFile *record : {first, second, third})
        EXPECT_FALSE(record->changedSinceLastSave.load());

    // A null record changes nothing and gives the row back.
    EXPECT_EQ(list->Insert(nullptr, -1, true), -1);
    EXPECT_EQ(list->Insert(nullptr, 1, false), 1);
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST(InProgressList, AnUpdateInPlaceRewritesWhatChangedAndAlwaysSetsTheChangeMark) {
    TestWindow window;
    mDownloadFile *record = window.AddRecord("http://host.example/file.iso");
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    const std::vector<wxString> before = Cells(list, 0);

    // Nothing differs: the record is marked changed all the same.
    record->changedSinceLastSave = false;
    EXPECT_EQ(list->Insert(record, 0, false), 0);
    EXPECT_TRUE(record->changedSinceLastSave.load());
    EXPECT_EQ(Cells(list, 0), before);

    record->status = STATUS_ACTIVE;
    record->restartSupport = RESTART_YES;
    record->totalSize = 2048;
    record->totalCompleted = 1024;
    record->progress = 50;
    record->speed = 4096;
    record->IncrementAttempt();
    record->changedSinceLastSave = false;
    EXPECT_EQ(list->Insert(record, 0, false), 0);
    EXPECT_TRUE(record->changedSinceLastSave.load());
    EXPECT_EQ(Image(list, 0), STATUS_ACTIVE);
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_RESTART), "   [ Yes ]");
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_SIZE), "2.0 kB");
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_COMPLETED), "1.0 kB");
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_PERCENTAGE), "50 %");
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_SPEED), "4.0 kB/s");
    EXPECT_EQ(Cell(list, 0, INPROGRESS_COL_ATTEMPTS), "1");
}

// The timer refreshes every row on every tick: a row whose record shows
// what it showed is not drawn again and computes no text at all; a changed
// value draws its row again. Counted on the shown window, over the drawing
// that follows.
TEST(InProgressList, ARefreshOfUnchangedRowsComputesNoText) {
    TestWindow window;
    mDownloadFile *records[] = {window.AddRecord("http://host.example/a.iso"),
                                window.AddRecord("http://host.example/b.iso"),
                                window.AddRecord("http://host.example/c.iso")};
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    window.ShowAndWait();
    // One tick's refresh and the drawing after it (awaited until `drawn`
    // texts came, when some are due).
    auto refresh = [&](long drawn = 0) {
        const long before = list->FormattedCells();
        for (int row = 0; row < list->GetItemCount(); ++row)
            list->Insert(records[row + 3 - list->GetItemCount()], row, false);
        RunEventsFor(drawn > 0 ? 3000 : 150, [&] { return drawn > 0 && list->FormattedCells() - before >= drawn; });
        RunEventsFor(50);
        return list->FormattedCells() - before;
    };
    const long row = INPROGRESS_COLUMNS - 1; // the texts of one row
    for (int tick = 0; tick < 20 && refresh() != 0; ++tick) {
    } // the rows drawn first, the window settled
    EXPECT_EQ(refresh(), 0) << "nothing changed";

    records[1]->totalCompleted = 1024;
    EXPECT_EQ(refresh(row), row) << "one row drawn again";
    EXPECT_EQ(Cell(list, 1, INPROGRESS_COL_COMPLETED), "1.0 kB");
    EXPECT_EQ(refresh(), 0);

    // A name alone (the numbers as they were) is drawn within a few ticks.
    records[2]->SetExposedName("renamed.iso");
    long drawn = 0;
    for (int tick = 0; tick < 20 && drawn == 0; ++tick)
        drawn = refresh();
    EXPECT_EQ(drawn, row);
    EXPECT_EQ(Cell(list, 2, INPROGRESS_COL_FILENAME), "renamed.iso");
    EXPECT_EQ(refresh(), 0);

    // The first record goes: the others move up, the selection with them,
    // and stay right.
    const std::vector<wxString> rowB = Cells(list, 1), rowC = Cells(list, 2);
    list->SetCurrentSelection(2);
    window.downloads.RemoveDownloadRegister(records[0]);
    list->DeleteItem(0);
    EXPECT_EQ(Selected(list), std::vector<int>{1});
    refresh();
    EXPECT_EQ(Cells(list, 0), rowB);
    EXPECT_EQ(Cells(list, 1), rowC);
    window.frame->Hide();
}

// The move command puts two records into each other's rows and relies on
// every differing cell being rewritten.
TEST(InProgressList, RecordsWrittenIntoEachOthersRowsShowCompletely) {
    TestWindow window;
    mDownloadFile *a = window.AddRecord("http://one.example/a.bin");
    mDownloadFile *b = window.AddRecord("ftp://two.example/b.iso");
    b->status = STATUS_QUEUE;
    b->restartSupport = RESTART_NO;
    b->totalSize = 5000000;
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    const std::vector<wxString> rowA = Cells(list, 0);
    const std::vector<wxString> rowB = Cells(list, 1);
    ASSERT_NE(rowA, rowB);
    window.downloads.ChangePosition(a, b);
    list->Insert(b, 0, false);
    list->Insert(a, 1, false);
    EXPECT_EQ(Cells(list, 0), rowB);
    EXPECT_EQ(Cells(list, 1), rowA);
    EXPECT_EQ(Image(list, 0), STATUS_QUEUE);
    EXPECT_EQ(Image(list, 1), STATUS_STOPPED);
}

TEST(InProgressList, SelectionEnablesTheCommandsOnASelectedDownload) {
    TestWindow window;
    window.AddRecord("http://host.example/a");
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);

    const std::vector<const char *> bySelection = {"menuremove", "menuschedule", "menustart", "menustop",
                                                   "menucopyurl", "menucopydownloaddata", "menuproperties"};
    const std::vector<const char *> toolsBySelection = {"toolremove", "toolschedule", "toolstart", "toolstop",
                                                        "toolup", "tooldown", "toolproperties"};
    const std::vector<const char *> never = {"menumove", "menumd5", "menuopendestination", "menuagain"};
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "nothing selected");
        list->SelectUnselect(selected, selected ? 0 : -1);
        EXPECT_EQ(list->lastSelection, selected ? 0 : -1);
        for (const char *name : bySelection)
            EXPECT_EQ(window.MenuEnabled(name), selected) << name;
        for (const char *name : toolsBySelection)
            EXPECT_EQ(window.ToolEnabled(name), selected) << name;
        for (const char *name : never)
            EXPECT_FALSE(window.MenuEnabled(name)) << name;
        // One row or more: start all and stop all whatever the flag says.
        for (const char *name : {"menustartall", "menustopall"})
            EXPECT_TRUE(window.MenuEnabled(name)) << name;
        for (const char *name : {"toolstartall", "toolstopall"})
            EXPECT_TRUE(window.ToolEnabled(name)) << name;
    }
}

TEST(InProgressList, AnEmptyListDisablesStartAllAndStopAll) {
    TestWindow window;
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    list->SelectUnselect(true, 0);
    for (const char *name : {"menustartall", "menustopall"})
        EXPECT_FALSE(window.MenuEnabled(name)) << name;
    for (const char *name : {"toolstartall", "toolstopall"})
        EXPECT_FALSE(window.ToolEnabled(name)) << name;
}

TEST(InProgressList, WorksWithoutMenuBarToolBarOrStatusBar) {
    TestWindow window;
    window.AddRecord("http://host.example/a");
    RemoveBars(window.frame);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    list->SelectUnselect(true, 0);
    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, 0);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    list->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(list->lastSelection, 0);
}

TEST(InProgressList, ClearingTheSelectionResetsThePreviewArea) {
    TestWindow window;
    window.AddRecord("http://host.example/a");
    window.AddRecord("http://host.example/b");
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    auto *label = window.Find<wxStaticText>("lblpreview");
    auto *button = window.Find<wxButton>("btnpreview");
    label->SetLabel("File type:\napplication/zip");
    button->Enable();
    list->SetCurrentSelection(1);
    list->SelectUnselect(false, -1);
    EXPECT_EQ(label->GetLabel(), "File type:\n");
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_EQ(list->lastSelection, -1);
}

TEST(InProgressList, SelectionIsTheSelectedRowsOfTheShownPageOnly) {
    TestWindow window;
    for (const char *url : {"http://h/a", "http://h/b", "http://h/c"})
        window.AddRecord(url);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    mListSelection selection = list->GetCurrentSelection();
    ASSERT_EQ(selection.GetCount(), 2u);
    EXPECT_EQ(selection[0], 0);
    EXPECT_EQ(selection[1], 2);

    window.Find<wxNotebook>("notebook01")->SetSelection(1);
    EXPECT_TRUE(list->GetCurrentSelection().IsEmpty());
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(list->GetCurrentSelection().IsEmpty()) << "rows of a page that is not shown";
    window.Find<wxNotebook>("notebook01")->SetSelection(0);
    EXPECT_TRUE(list->GetCurrentSelection().IsEmpty()) << "a page change clears the selections";
}

TEST(InProgressList, SetCurrentSelectionSelectsExactlyOneRowOrNone) {
    TestWindow window;
    for (const char *url : {"http://h/a", "http://h/b", "http://h/c"})
        window.AddRecord(url);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetCurrentSelection(2);
    mListSelection selection = list->GetCurrentSelection();
    ASSERT_EQ(selection.GetCount(), 1u);
    EXPECT_EQ(selection[0], 2);
    EXPECT_EQ(list->GetCurrentLastSelection(), 2);
    list->SetCurrentSelection(-1);
    EXPECT_TRUE(list->GetCurrentSelection().IsEmpty());
    EXPECT_EQ(list->GetCurrentLastSelection(), -1);
}

TEST(InProgressList, ALastSelectionPastTheRowsIsDroppedForGood) {
    TestWindow window;
    for (const char *url : {"http://h/a", "http://h/b", "http://h/c"})
        window.AddRecord(url);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    list->SetCurrentSelection(2);
    for (int row : {2, 1}) {
        window.downloads.RemoveDownloadRegister(window.downloads.Item(row)->GetData());
        list->DeleteItem(row);
    }
    EXPECT_EQ(list->GetCurrentLastSelection(), -1);
    for (const char *url : {"http://h/again", "http://h/again2"})
        list->Insert(window.AddRecord(url), -1, false);
    EXPECT_EQ(list->GetCurrentLastSelection(), -1);
}

TEST(InProgressList, SelectionEventsFollowTheSwitch) {
    TestWindow window;
    for (const char *url : {"http://h/a", "http://h/b"})
        window.AddRecord(url);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);

    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, 1);
    EXPECT_EQ(list->lastSelection, 1);
    EXPECT_TRUE(window.MenuEnabled("menustart"));

    list->HandleSelectDeselectEvents(false);
    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, 0);
    EXPECT_EQ(list->lastSelection, 1);
    list->SetCurrentSelection(-1); // the program's own change, ignored
    SendListEvent(list, wxEVT_LIST_ITEM_DESELECTED, 1);
    EXPECT_TRUE(window.MenuEnabled("menustart"));

    list->HandleSelectDeselectEvents(true);
    SendListEvent(list, wxEVT_LIST_ITEM_DESELECTED, 1);
    EXPECT_FALSE(window.MenuEnabled("menustart"));
    EXPECT_EQ(list->lastSelection, -1);
}

TEST(InProgressList, ADeselectionKeepsTheCommandsWhileOtherRowsAreSelected) {
    TestWindow window;
    for (const char *url : {"http://h/a", "http://h/b"})
        window.AddRecord(url);
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    SendListEvent(list, wxEVT_LIST_ITEM_SELECTED, 0);
    SendListEvent(list, wxEVT_LIST_ITEM_DESELECTED, 1);
    EXPECT_TRUE(window.MenuEnabled("menustop"));
    EXPECT_EQ(list->lastSelection, 0);
}

TEST(InProgressList, DoubleClickStartsOrStopsByStatus) {
    const struct {
        int status;
        const char *command; // nullptr: none
    } cases[] = {
        {STATUS_STOPPED, "menustart"},       {STATUS_ACTIVE, "menustop"}, {STATUS_QUEUE, "menustop"},
        {STATUS_SCHEDULE_QUEUE, "menustop"}, {STATUS_FINISHED, nullptr},  {STATUS_ERROR, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        TestWindow window;
        CommandCounter commands(window.frame);
        window.AddRecord("http://h/a")->status = c.status;
        mInProgressList *list = window.InProgress();
        list->GenerateList(&window.images);
        list->SetCurrentSelection(0);
        SendListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0);
        if (c.command) {
            ASSERT_EQ(commands.received.size(), 1u);
            EXPECT_EQ(commands.received[0], c.command);
        } else {
            EXPECT_TRUE(commands.received.empty());
        }
        EXPECT_EQ(window.downloads.GetFirst()->GetData()->GetStatus(), c.status);
    }
}

TEST(InProgressList, DoubleClickWithoutSelectionOrRecordDoesNothing) {
    TestWindow window;
    CommandCounter commands(window.frame);
    window.AddRecord("http://h/a");
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    SendListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 0);
    // A row without a record behind it.
    list->SetItemCount(2);
    list->SetCurrentSelection(1);
    SendListEvent(list, wxEVT_LIST_ITEM_ACTIVATED, 1);
    EXPECT_TRUE(commands.received.empty());
}

TEST(InProgressList, RightClickWithoutSelectionLeavesThePopupMenuAlone) {
    TestWindow window;
    window.AddRecord("http://h/a");
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    window.popupMenu.Enable(XRCID("menustart"), false);
    window.popupMenu.Enable(XRCID("menumove"), true);
    SendListEvent(list, wxEVT_LIST_ITEM_RIGHT_CLICK, 0);
    EXPECT_FALSE(window.PopupEnabled("menustart"));
    EXPECT_TRUE(window.PopupEnabled("menumove"));
}

TEST(InProgressList, PointerOverTheListShowsAHint) {
    TestWindow window;
    window.statusMessage = "NEW RELEASE: Tarnvale 0.7.0 is available.";
    mInProgressList *list = window.InProgress();
    list->GenerateList(&window.images);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    list->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(window.StatusText(0), "Double-click on the item to Start/Stop the download");
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    list->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(window.StatusText(0), window.statusMessage);
}
