#ifndef TARNVALE_VIEWS_MINPROGRESSLIST_H
#define TARNVALE_VIEWS_MINPROGRESSLIST_H

#include "views/mListSelection.h"

#include <wx/listctrl.h>

#include <unordered_map>
#include <vector>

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
// It is a virtual list: it stores no cells and formats the texts of a row
// only when the row is drawn or read. It keeps the main window's menus,
// tools, pop-up menu and preview area in step with its selection. GUI thread
// only; nothing here blocks except the right click, which runs the pop-up
// menu until it closes.
class mInProgressList : public wxListCtrl {
public:
    mInProgressList();

    // The main window's side; set before the first GenerateList.
    void SetContext(const mViewContext *viewContext) { context = viewContext; }

    // Rebuilds the columns (titles translated now) and every row from the
    // download list. The image list stays the caller's.
    void GenerateList(wxImageList *imageList);

    // Shows one record's row: row -1 adds a row (at the top with onTop,
    // else at the end; the caller has put the record into the download list
    // there) and leaves the record's change mark alone; any other row is
    // brought up to date (drawn again when what it shows changed) and marks
    // the record changed. Returns the row; a null record changes nothing and
    // returns `row`.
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

    // How many cell texts the list has computed since it was made, for the
    // rows it drew and the cells read from it: a tick over rows whose record
    // did not change draws none of them again (the benchmark and the tests
    // read it).
    long FormattedCells() const { return formattedCells; }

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

    // The image of a status, -1 when the image list has none for it.
    int StatusImage(int status) const;
    // Adds the row of a record that the download list holds at the top or
    // at the end already.
    int InsertRow(mDownloadFile *record, bool onTop);
    // The record of a row, null past the rows; see rowRecords.
    mDownloadFile *RecordOfRow(long row) const;

    // What a record's row was last brought up to date from: while the
    // record shows the same values in the same row, the row is not drawn
    // again and the timer's refresh computes no text. A row that another
    // record moved into has another row number in its record's entry. The
    // name and the address are the dear part to fetch: a row whose numbers
    // stay the same compares them at every NAME_CHECK_TICKS-th refresh only
    // (a changed number draws the whole row again at once).
    struct RowSource {
        int row = -1;
        int image = -1, restart = 0, attempt = 0, progress = 0;
        long long size = 0, completed = 0, passed = 0, remaining = 0, speed = 0;
        bool SameNumbers(const RowSource &other) const;
    };
    struct WrittenRow {
        RowSource numbers;
        wxString name, address;
        int unchecked = 0; // refreshes since the name and address were compared
    };
    enum { NAME_CHECK_TICKS = 8 };
    static RowSource NumbersOf(const mDownloadFile &record, int row, int image);
    static WrittenRow SourceOf(const mDownloadFile &record, int row, int image);
    // Whether the row still shows what `record` holds, as far as it tells.
    bool ShowsAlready(const mDownloadFile &record, int row, int image);

    std::unordered_map<const mDownloadFile *, WrittenRow> written;
    // The download list's records in row order, so that drawing a row does
    // not walk the list to it. Kept in step by GenerateList and Insert (the
    // record a caller names for a row is the row's record); read again from
    // the download list whenever its length differs (a record removed or
    // added behind the list's back).
    mutable std::vector<mDownloadFile *> rowRecords;
    mutable long formattedCells = 0;
    const mViewContext *context = nullptr;
    bool handleSelectDeselect = true;
    wxImageList *images = nullptr;

    wxDECLARE_DYNAMIC_CLASS(mInProgressList);
    wxDECLARE_EVENT_TABLE();
};

#endif
