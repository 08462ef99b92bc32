#ifndef TARNVALE_VIEWS_MFINISHEDLIST_H
#define TARNVALE_VIEWS_MFINISHEDLIST_H

#include "views/mListSelection.h"

#include <wx/listctrl.h>

#include <vector>

struct mViewContext;
class wxImageList;

// Columns of the finished list.
enum {
    FINISHED_COL_STATUS = 0,
    FINISHED_COL_FILENAME,
    FINISHED_COL_SIZE,
    FINISHED_COL_FINISHED,
    FINISHED_COLUMNS
};

// The list of finished downloads: the report list "finishedlist" of the main
// window, created by the resource loader through its class record. One row
// per group under "files/finished", newest first; a row's file-name cell
// names its group. It is a virtual list over rows of its own: the toolkit
// asks for the texts of the rows it draws. The details list "infolist"
// shows the selected row's stored data. GUI thread only; GenerateList and a selection read the
// configuration file (taking its lock, so they wait while a part thread
// renames a download); the right click runs the pop-up menu until it closes.
class mFinishedList : public wxListCtrl {
public:
    mFinishedList();

    // The main window's side; set before the first GenerateList.
    void SetContext(const mViewContext *viewContext) { context = viewContext; }

    // Rebuilds the columns (titles translated now) and every row from the
    // configuration file, sorted newest first. The image list stays the
    // caller's.
    void GenerateList(wxImageList *imageList);

    // Records the selection state, enables menus and the remove tool to
    // match, and rebuilds the details list (with the row's stored data when
    // `selected`).
    void SelectUnselect(bool selected, int row);

    // The selected rows, ascending; empty unless the notebook shows page 1.
    mListSelection GetCurrentSelection();

    // Index of the last selected row, -1 for none. An index that is no longer
    // below the row count is reset to -1 first.
    int GetCurrentLastSelection();

    // Selects exactly `row` (none when negative) and records it.
    void SetCurrentSelection(int row);

    // Appends the row of a finished download (not sorted in: the row stays
    // at the end until the next sort). `moment` is the finish in seconds
    // since 1970, -1 for unknown; a status without an image shows none.
    void AddRow(const wxString &name, long status, wxLongLong_t size, long moment);
    // Removes a row; the rows below move up with their selection.
    void RemoveRow(int row);
    // Sorts the rows newest first (rows of the same moment keep their
    // order); selected rows stay selected and the last selection follows
    // its row.
    void SortNewestFirst();
    // A row's finish moment as AddRow took it; -1 past the rows.
    long RowMoment(int row) const;

    // The sort's order of two finish times: newest first.
    static int wxCALLBACK CompareDates(wxIntPtr first, wxIntPtr second, wxIntPtr unused);

    // The absolute configuration path of a finished download's group, or ""
    // when the name could climb out of "files/finished" (empty, ".", ".." or
    // holding "/"). Every access to a finished group by name goes through it.
    static wxString GroupPath(const wxString &name);

    // A stored moment (seconds since 1970, decimal text) as the list shows
    // it: "%c" in local time; "" for -1 (unset) and values out of range; a
    // missing or unreadable value counts as 0.
    static wxString MomentText(const wxString &stored);
    // A date as wide as dates get in this locale, for the date column.
    static wxString WidestMoment();
    // The same as the sort key: the seconds, -1 for unset or out of range.
    static long StoredMoment(const wxString &stored);

    // The last selected row, -1 for none.
    int lastSelection;

private:
    // The toolkit asks for the cells of the rows it draws or reads.
    wxString OnGetItemText(long row, long column) const override;
    int OnGetItemColumnImage(long row, long column) const override;
    int OnGetItemImage(long row) const override;

    void OnSelected(wxListEvent &event);
    void OnDeselected(wxListEvent &event);
    void OnRClick(wxListEvent &event);
    void OnDoubleClick(wxListEvent &event);
    void OnEnterWindow(wxMouseEvent &event);
    void OnLeaveWindow(wxMouseEvent &event);

    void FillDetails(wxListCtrl *details, int row);

    struct Row {
        wxString name;
        int image;
        wxString size, finished; // as shown
        long moment;             // the sort key
    };
    Row RowOf(const wxString &name, long status, wxLongLong_t size, long moment) const;
    std::vector<Row> rows;
    const mViewContext *context = nullptr;
    wxImageList *images = nullptr;

    wxDECLARE_DYNAMIC_CLASS(mFinishedList);
    wxDECLARE_EVENT_TABLE();
};

#endif
