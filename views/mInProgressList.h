#ifndef TARNVALE_VIEWS_MINPROGRESSLIST_H
#define TARNVALE_VIEWS_MINPROGRESSLIST_H

#include "views/mListSelection.h"

#include <wx/listctrl.h>

class mDownloadFile;
struct mViewContext;
class wxImageList;

// Columns of the in-progress list.
enum {
    INPROGRESS_COL_STATUS = 0,
    INPROGRESS_COL_RESTART,
    INPROGRESS_COL_FILENAME,
    INPROGRESS_COL_SIZE,
    INPROGRESS_COL_COMPLETED,
    INPROGRESS_COL_PERCENTAGE,
    INPROGRESS_COL_TIMEPASSED,
    INPROGRESS_COL_REMAINING,
    INPROGRESS_COL_SPEED,
    INPROGRESS_COL_ATTEMPTS,
    INPROGRESS_COL_URL,
    INPROGRESS_COLUMNS
};

// The list of downloads in progress: the report list "inprogresslist" of the
// main window, created by the resource loader through its class record. Row
// i shows record i of the context's download list; the list owns no data.
// It keeps the main window's menus, tools, pop-up menu and preview area in
// step with its selection. GUI thread only; nothing here blocks except the
// right click, which runs the pop-up menu until it closes.
class mInProgressList : public wxListCtrl {
public:
    mInProgressList();

    // The main window's side; set before the first GenerateList.
    void SetContext(const mViewContext *viewContext) { context = viewContext; }

    // Rebuilds the columns (titles translated now) and every row from the
    // download list. The image list stays the caller's.
    void GenerateList(wxImageList *imageList);

    // Writes one record's row: row -1 adds a row (at the top with onTop,
    // else at the end) and leaves the record's change mark alone; any other
    // row is brought up to date and marks the record changed. Returns the
    // row written; a null record changes nothing and returns `row`.
    int Insert(mDownloadFile *record, int row, bool onTop);

    // Records that `row` was selected (true) or that nothing is (false, row
    // normally -1), and enables menus, tools and the preview area to match.
    void SelectUnselect(bool selected, int row);

    // The selected rows, ascending; empty while the notebook shows another
    // page.
    mListSelection GetCurrentSelection();

    // Index of the last selected row, -1 for none. An index that is no longer
    // below the row count is reset to -1 first.
    int GetCurrentLastSelection();

    // Selects exactly `row` (none when negative) and records it.
    void SetCurrentSelection(int row);

    // Off: the selection events are ignored (the move command's own
    // reselection).
    void HandleSelectDeselectEvents(bool handle) { handleSelectDeselect = handle; }

    // The texts of one record's cells, column 1 to 10 (column 0 is empty).
    static wxString CellText(const mDownloadFile &record, int column);

    // The last selected row, -1 for none.
    int lastSelection;

private:
    void OnSelected(wxListEvent &event);
    void OnDeselected(wxListEvent &event);
    void OnRClick(wxListEvent &event);
    void OnDoubleClick(wxListEvent &event);
    void OnEnterWindow(wxMouseEvent &event);
    void OnLeaveWindow(wxMouseEvent &event);

    // The image of a status, -1 when the image list has none for it.
    int StatusImage(int status) const;
    // Writes a cell when its text differs; true when it did.
    bool UpdateCell(int row, int column, const wxString &text);

    const mViewContext *context = nullptr;
    bool handleSelectDeselect = true;
    wxImageList *images = nullptr;

    wxDECLARE_DYNAMIC_CLASS(mInProgressList);
    wxDECLARE_EVENT_TABLE();
};

#endif
