/*
 * Checks the search in mBoxFind by sending it find events and reading back which rows are selected
 * and which message boxes opened. The fixture builds a frame with a notebook and two lists, which
 * the dialog reaches through FindTarget. A hit selects a row, the list's notification updates
 * FindTarget::last, and the next search starts from there. Flags set in destructors show whether
 * the dialog released the data and target given to it.
 */
#include "DialogTestSupport.h"
#include "dialogs/mBoxFind.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

// Stands in for the main window: a notebook with the two lists on pages 0
// and 1 and a third page without one. Each list records its last selection
// from its own selection notifications, as the download lists do.
class FindTarget : public mFindTarget {
public:
    // Weak references turn null when a test destroys a window, which GetCurrentPage and GetList
    // then report as -1 or null.
    wxWeakRef<wxNotebook> notebook;
    wxWeakRef<wxListCtrl> lists[2];
    int last[2] = {-1, -1};
    bool *destroyed = nullptr;

    ~FindTarget() override {
        if (destroyed)
            *destroyed = true;
    }
    int GetCurrentPage() override { return notebook ? notebook->GetSelection() : -1; }
    wxListCtrl *GetList(int page) override { return lists[page]; }
    // An index past the end is dropped: with 4 rows, a remembered 7 becomes -1 and the search
    // starts as if nothing had been selected.
    int GetLastSelection(int page) override {
        if (lists[page] && last[page] >= lists[page]->GetItemCount())
            last[page] = -1;
        return last[page];
    }
};

class TrackedFindData : public wxFindReplaceData {
public:
    explicit TrackedFindData(bool *destroyed) : wxFindReplaceData(wxFR_DOWN), destroyed(destroyed) {}
    ~TrackedFindData() override { *destroyed = true; }

private:
    bool *destroyed;
};

// The real names go into nameColumn. Column 0 says iso in each row, so searching the wrong column
// gives a different row: iso in the finished list must hit row 1, while its column 0 would match
// at row 0.
wxListCtrl *MakeList(wxWindow *parent, int columns, int nameColumn, const std::vector<wxString> &names) {
    auto *list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    for (int c = 0; c < columns; ++c)
        list->AppendColumn(wxString::Format("c%d", c));
    for (size_t row = 0; row < names.size(); ++row) {
        list->InsertItem(row, "iso"); // decoys in the other columns
        for (int c = 1; c < columns; ++c)
            list->SetItem(row, c, c == nameColumn ? names[row] : wxString("zzz"));
    }
    return list;
}

class BoxFindTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        notebook = new wxNotebook(frame, wxID_ANY);
        auto *page0 = new wxPanel(notebook);
        auto *page1 = new wxPanel(notebook);
        notebook->AddPage(page0, "Downloads in Progress");
        notebook->AddPage(page1, "Finished Downloads");
        notebook->AddPage(new wxPanel(notebook), "Other");
        inProgress = MakeList(page0, 3, 2, {"a.iso", "data.iso", "notes.txt", "Setup.EXE"});
        finished = MakeList(page1, 2, 1, {"movie.avi", "a.iso"});

        target = new FindTarget;
        target->notebook = notebook;
        target->lists[0] = inProgress;
        target->lists[1] = finished;
        // The page number is captured by value because the handler outlives the loop. Selecting a
        // row from code sends this event too, so last follows the hits the dialog selects.
        for (int page = 0; page < 2; ++page)
            target->lists[page]->Bind(wxEVT_LIST_ITEM_SELECTED,
                                      [t = target, page](wxListEvent &e) { t->last[page] = e.GetIndex(); });
        // None of these handlers may run; tests check through reachedParent that the dialog
        // handles its find events itself.
        frame->Bind(wxEVT_FIND, [this](wxFindDialogEvent &) { reachedParent = true; });
        frame->Bind(wxEVT_FIND_NEXT, [this](wxFindDialogEvent &) { reachedParent = true; });
        frame->Bind(wxEVT_FIND_CLOSE, [this](wxFindDialogEvent &) { reachedParent = true; });

        // Data and target are passed as bare pointers and not deleted by the fixture; TearDown
        // expects both to be gone with the dialog.
        dialog = new mBoxFind(frame, new TrackedFindData(&dataDestroyed), "Find file...", 0, target);
        target->destroyed = &targetDestroyed;
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy only queues the deletion of a top-level window, so events must run before the
        // flags are checked and before the fixture holding them goes away.
        SettleWindows();
        EXPECT_TRUE(dataDestroyed);
        EXPECT_TRUE(targetDestroyed);
    }

    void Send(wxEventType type, int flags, const wxString &text) {
        wxFindDialogEvent event(type, dialog->GetId());
        event.SetEventObject(dialog);
        event.SetFlags(flags);
        event.SetFindString(text);
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    std::vector<int> Selected(wxListCtrl *list) {
        std::vector<int> rows;
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
                rows.push_back(row);
        return rows;
    }
    void ClearSelection(wxListCtrl *list) {
        for (int row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }

    wxFrame *frame = nullptr;
    wxNotebook *notebook = nullptr;
    wxListCtrl *inProgress = nullptr, *finished = nullptr;
    FindTarget *target = nullptr;
    mBoxFind *dialog = nullptr;
    bool dataDestroyed = false, targetDestroyed = false, reachedParent = false;
};

struct FindCase {
    const char *what;
    int page;
    int last; // the list's last selection before the search; -1 none
    int flags;
    const char *text;
    int found; // -1: "File not found."
};

// Direction is one bit: without wxFR_DOWN a search goes up, so up is 0.
const int down = wxFR_DOWN, up = 0, whole = wxFR_WHOLEWORD, exact = wxFR_MATCHCASE;

// Page 0 holds a.iso, data.iso, notes.txt and Setup.EXE as rows 0 to 3. A search begins next to
// the last selection and does not wrap round: up from 3 passes notes.txt and stops at data.iso,
// row 1. Down from 0, the text a.iso is found inside data.iso, but not with whole, which compares
// the full name.
const FindCase findCases[] = {
    {"no selection, down, starts at row 0", 0, -1, down, "iso", 0},
    {"no selection, up, finds nothing", 0, -1, up, "iso", -1},
    {"down continues after the last selection", 0, 0, down, "iso", 1},
    {"down from the last row finds nothing", 0, 3, down, "iso", -1},
    {"up from row 0 finds nothing", 0, 0, up, "iso", -1},
    {"up walks towards row 0", 0, 3, up, "iso", 1},
    {"whole word matches the whole name", 0, -1, down | whole, "a.iso", 0},
    {"whole word does not match a part", 0, 0, down | whole, "a.iso", -1},
    {"without whole word a part matches", 0, 0, down, "a.iso", 1},
    {"letter case ignored", 0, -1, down, "ISO", 0},
    {"match case refuses other case", 0, -1, down | exact, "ISO", -1},
    {"match case finds the same case", 0, -1, down | exact, "EXE", 3},
    {"whole word ignores case", 0, -1, down | whole, "setup.exe", 3},
    {"whole word with match case", 0, -1, down | whole | exact, "setup.exe", -1},
    {"only the file-name column counts", 0, -1, down, "zzz", -1},
    {"finished list searches its column 1", 1, -1, down, "iso", 1},
    {"stale last selection counts as none", 0, 7, down, "a.iso", 0},
    {"no hit", 0, -1, down, "nothing-like-this", -1},
};

TEST_F(BoxFindTest, SearchRules) {
    for (const FindCase &c : findCases) {
        SCOPED_TRACE(c.what);
        wxListCtrl *list = c.page == 0 ? inProgress : finished;
        notebook->SetSelection(c.page);
        // Hits add to the selection, so rows left selected by the previous case must be cleared
        // first.
        ClearSelection(inProgress);
        ClearSelection(finished);
        std::vector<int> expected;
        if (c.last >= 0 && c.last < list->GetItemCount()) {
            list->SetItemState(c.last, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            expected.push_back(c.last);
        }
        // Set after the selection, since SetItemState has already changed last through the
        // notification. This also puts in -1 and the stale 7, which selecting a row cannot
        // produce.
        target->last[c.page] = c.last;

        // Made anew for each case, so its destructor reports a message box that this case expected
        // and did not get.
        DialogScript script;
        if (c.found < 0)
            script.Reply(wxID_OK);
        Send(wxEVT_FIND, c.flags, c.text);

        if (c.found >= 0) {
            // The earlier selection stays; the hit is added.
            expected.push_back(c.found);
            std::sort(expected.begin(), expected.end());
            EXPECT_TRUE(script.shown.empty());
        } else {
            ASSERT_EQ(script.shown.size(), 1u);
            EXPECT_EQ(script.shown[0].message, "File not found.");
            EXPECT_EQ(script.shown[0].caption, "Information...");
            EXPECT_EQ(script.shown[0].icon, long(wxICON_INFORMATION));
        }
        EXPECT_EQ(Selected(list), expected);
    }
    EXPECT_FALSE(reachedParent);
}

// Nothing here sets last by hand: the list reports the first hit at row 0, the second search
// starts at row 1, and the third finds no match in rows 2 and 3.
TEST_F(BoxFindTest, FindNextContinuesFromTheRowFound) {
    Send(wxEVT_FIND, down, "iso");
    Send(wxEVT_FIND_NEXT, down, "iso");
    EXPECT_EQ(Selected(inProgress), (std::vector<int>{0, 1}));
    DialogScript script;
    script.Reply(wxID_OK);
    Send(wxEVT_FIND_NEXT, down, "iso");
    EXPECT_EQ(script.shown.size(), 1u);
    EXPECT_FALSE(reachedParent);
}

TEST_F(BoxFindTest, PageWithoutListIsAnError) {
    notebook->SetSelection(2);
    DialogScript script;
    script.Reply(wxID_OK);
    Send(wxEVT_FIND, down, "iso");
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].message, "Unable to search in this page.\nChange to another page and try again");
    EXPECT_EQ(script.shown[0].caption, "Error...");
    EXPECT_EQ(script.shown[0].icon, long(wxICON_ERROR));
}

TEST_F(BoxFindTest, MissingWindowsGiveTheErrorInsteadOfACrash) {
    DialogScript script;
    script.Reply(wxID_OK).Reply(wxID_OK);
    inProgress->Destroy(); // the weak reference goes null
    Send(wxEVT_FIND, down, "iso");
    // With the notebook gone GetCurrentPage returns -1, a different way to the same error than the
    // null list above.
    notebook->Destroy();
    Send(wxEVT_FIND, down, "iso");
    ASSERT_EQ(script.shown.size(), 2u);
    for (const ShownDialog &shown : script.shown)
        EXPECT_EQ(shown.caption, "Error...");
}

TEST_F(BoxFindTest, ListWithoutTheNameColumnIsAnError) {
    notebook->SetSelection(1);
    // This page keeps its names in column 1. Column 0 remains with its iso texts and must not be
    // searched instead.
    finished->DeleteColumn(1);
    DialogScript script;
    script.Reply(wxID_OK);
    Send(wxEVT_FIND, down, "iso");
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].caption, "Error...");
}

TEST_F(BoxFindTest, CloseDestroysTheDialogAndItsData) {
    EXPECT_EQ(dialog->GetData()->GetFlags(), wxFR_DOWN);
    EXPECT_EQ(dialog->GetData()->GetFindString(), "");
    // The dialog is deleted while SettleWindows runs, so the test watches it through a weak
    // reference and does not use the pointer afterwards.
    wxWeakRef<wxWindow> alive(dialog);
    dialog->Show();
    Send(wxEVT_FIND_CLOSE, down, "");
    SettleWindows();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(dataDestroyed);
    EXPECT_TRUE(targetDestroyed);
    EXPECT_FALSE(reachedParent);
}

TEST_F(BoxFindTest, TwoDialogsLiveSideBySide) {
    bool secondData = false;
    // A target without windows is enough, because this dialog is shown and destroyed but gets no
    // search.
    auto *second = new mBoxFind(frame, new TrackedFindData(&secondData), "Find file...", 0, new FindTarget);
    second->Show();
    dialog->Show();
    SettleWindows();
    EXPECT_TRUE(second->IsShown());
    EXPECT_TRUE(dialog->IsShown());
    second->Destroy();
    SettleWindows();
    EXPECT_TRUE(secondData);
    EXPECT_FALSE(dataDestroyed);
}

} // namespace
