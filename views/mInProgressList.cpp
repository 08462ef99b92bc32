/*
 * Shows the running downloads as a virtual list and keeps menus, tools and preview in step with
 * the selected row. GenerateList and Insert set the number of rows and ask for redraws; the
 * toolkit then calls back through OnGetItemText and OnGetItemColumnImage, which find the record
 * with RecordOfRow and format it on the spot. Two caches carry this: rowRecords maps a row to its
 * record, and written remembers what a row was last brought up to date from, so a refresh without
 * changes costs no drawing. The selection handlers meet in SelectUnselect, which also records
 * lastSelection.
 */
#include "views/mInProgressList.h"

#include "model/MyUtilFunctions.h"
#include "model/mDownloadList.h"
#include "views/mViewContext.h"
#include "views/mViewTools.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

wxIMPLEMENT_DYNAMIC_CLASS(mInProgressList, wxListCtrl);

wxBEGIN_EVENT_TABLE(mInProgressList, wxListCtrl)
    EVT_LIST_ITEM_SELECTED(XRCID("inprogresslist"), mInProgressList::OnSelected)
    EVT_LIST_ITEM_DESELECTED(XRCID("inprogresslist"), mInProgressList::OnDeselected)
    EVT_LIST_ITEM_RIGHT_CLICK(XRCID("inprogresslist"), mInProgressList::OnRClick)
    EVT_LIST_ITEM_ACTIVATED(XRCID("inprogresslist"), mInProgressList::OnDoubleClick)
    EVT_ENTER_WINDOW(mInProgressList::OnEnterWindow)
    EVT_LEAVE_WINDOW(mInProgressList::OnLeaveWindow)
wxEND_EVENT_TABLE()

namespace {

struct Column {
    const char *title; // translated when the columns are built
    int width;
};

// The entries stand in the order of the INPROGRESS_COL_ values, because the index serves as the
// column number. wxTRANSLATE only marks a title for the catalogue; GenerateList does the
// translating.
const Column columns[INPROGRESS_COLUMNS] = {
    {"", 20},
    {wxTRANSLATE("Restart"), 80},
    {wxTRANSLATE("Filename"), 160},
    {wxTRANSLATE("Size"), 100},
    {wxTRANSLATE("Completed"), 100},
    {wxTRANSLATE("Percentage"), 100},
    {wxTRANSLATE("Time Passed"), 100},
    {wxTRANSLATE("Remaining"), 100},
    {wxTRANSLATE("Speed"), 100},
    {wxTRANSLATE("Attempts"), 100},
    {wxTRANSLATE("URL"), 300},
};

// Checks the index against the download list itself, not the row count, since the two can differ
// until the rows are brought up to date.
mDownloadFile *RecordAt(const mViewContext *context, int index) {
    // Item() of an index past the end is a toolkit assertion.
    if (!context || !context->downloadList || index < 0 || size_t(index) >= context->downloadList->GetCount())
        return nullptr;
    mDownloadList::compatibility_iterator node = context->downloadList->Item(index);
    return node ? node->GetData() : nullptr;
}

} // namespace

mInProgressList::mInProgressList() : lastSelection(-1) {}

// The cells are formatted one call at a time and each reads its value afresh, so the cells of one
// row can come from slightly different moments of a running download. Column 0 and unknown columns
// give an empty text.
wxString mInProgressList::CellText(const mDownloadFile &record, int column) {
    switch (column) {
    case INPROGRESS_COL_RESTART:
        switch (record.RestartSupport()) {
        case RESTART_YES: return _("   [ Yes ]");
        case RESTART_NO: return _("   [ No  ]");
        default: return "   [     ]";
        }
    case INPROGRESS_COL_FILENAME: return record.GetExposedName();
    case INPROGRESS_COL_SIZE: return MyUtilFunctions::ByteString(record.totalSize.load());
    case INPROGRESS_COL_COMPLETED: return MyUtilFunctions::ByteString(record.totalCompleted.load());
    case INPROGRESS_COL_PERCENTAGE: return MyUtilFunctions::int2wxstr(record.GetProgress(), 0) + " %";
    case INPROGRESS_COL_TIMEPASSED: return MyUtilFunctions::TimeString(record.timePassed.load());
    case INPROGRESS_COL_REMAINING: return MyUtilFunctions::TimeString(record.timeRemaining.load());
    case INPROGRESS_COL_SPEED: return MyUtilFunctions::ByteString(record.speed.load()) + "/s";
    case INPROGRESS_COL_ATTEMPTS: return MyUtilFunctions::int2wxstr(record.GetCurrentAttempt(), 0);
    case INPROGRESS_COL_URL: return mViewTools::ShownUrl(record.GetFirstUrl().GetFullPath());
    default: return wxString();
    }
}

bool mInProgressList::RowSource::SameNumbers(const RowSource &other) const {
    return row == other.row && image == other.image && restart == other.restart && attempt == other.attempt &&
           progress == other.progress && size == other.size && completed == other.completed &&
           passed == other.passed && remaining == other.remaining && speed == other.speed;
}

// Collects only values that are cheap to read, as this runs on every refresh of a row. The image
// is handed in because finding it needs the list's image list, which a static method cannot reach.
mInProgressList::RowSource mInProgressList::NumbersOf(const mDownloadFile &record, int row, int image) {
    RowSource source;
    source.row = row;
    source.image = image;
    source.restart = record.RestartSupport();
    source.attempt = record.GetCurrentAttempt();
    source.progress = record.GetProgress();
    source.size = record.totalSize.load();
    source.completed = record.totalCompleted.load();
    source.passed = record.timePassed.load();
    source.remaining = record.timeRemaining.load();
    source.speed = record.speed.load();
    return source;
}

mInProgressList::WrittenRow mInProgressList::SourceOf(const mDownloadFile &record, int row, int image) {
    WrittenRow written;
    written.numbers = NumbersOf(record, row, image);
    written.name = record.GetExposedName();
    written.address = record.GetFirstUrl().GetFullPath();
    return written;
}

// With unchanged numbers, seven refreshes in a row answer true without fetching the name or
// address; the eighth resets the counter and compares both. A rename alone can therefore take up
// to eight refreshes to appear. False obliges the caller to store a new entry and redraw, which
// Insert does; a record without an entry, as after GenerateList, also gives false.
bool mInProgressList::ShowsAlready(const mDownloadFile &record, int row, int image) {
    auto known = written.find(&record);
    if (known == written.end() || !known->second.numbers.SameNumbers(NumbersOf(record, row, image)))
        return false;
    if (++known->second.unchecked < NAME_CHECK_TICKS)
        return true;
    known->second.unchecked = 0;
    return known->second.name == record.GetExposedName() &&
           known->second.address == record.GetFirstUrl().GetFullPath();
}

// The status column has only an image, so it returns before the cell is counted.
wxString mInProgressList::OnGetItemText(long row, long column) const {
    const mDownloadFile *record = column == INPROGRESS_COL_STATUS ? nullptr : RecordOfRow(row);
    if (!record)
        return wxString();
    ++formattedCells;
    return CellText(*record, static_cast<int>(column));
}

int mInProgressList::OnGetItemColumnImage(long row, long column) const {
    const mDownloadFile *record = column == INPROGRESS_COL_STATUS ? RecordOfRow(row) : nullptr;
    return record ? StatusImage(record->GetStatus()) : -1;
}

int mInProgressList::OnGetItemImage(long row) const { return OnGetItemColumnImage(row, INPROGRESS_COL_STATUS); }

// Reads the download list again only when its length differs from the cache: after a removal from
// 5 records to 4, the next call rebuilds it. Two records swapped at the same length go unnoticed
// here, so Insert writes the named record into the cache itself. Some callers pass row 0 and
// ignore the result, just to bring the cache up to date.
mDownloadFile *mInProgressList::RecordOfRow(long row) const {
    const mDownloadList *downloads = context ? context->downloadList : nullptr;
    if (!downloads) {
        rowRecords.clear();
        return nullptr;
    }
    if (rowRecords.size() != downloads->GetCount()) {
        rowRecords.clear();
        for (auto node = downloads->GetFirst(); node; node = node->GetNext())
            rowRecords.push_back(node->GetData());
    }
    return row >= 0 && size_t(row) < rowRecords.size() ? rowRecords[row] : nullptr;
}

void mInProgressList::GenerateList(wxImageList *imageList) {
    SelectUnselect(false, -1);
    DeleteAllItems();
    written.clear(); // the language may have changed: every text anew
    DeleteAllColumns();
    images = imageList;
    SetImageList(imageList, wxIMAGE_LIST_SMALL);
    wxString titles[INPROGRESS_COLUMNS];
    for (int i = 0; i < INPROGRESS_COLUMNS; ++i) {
        // The empty title is not looked up, because the empty key of a gettext catalogue holds its
        // header text.
        titles[i] = *columns[i].title ? wxGetTranslation(columns[i].title) : wxString();
        InsertColumn(i, titles[i], wxLIST_FORMAT_LEFT);
    }
    // Freezing keeps the list from being drawn while it is rebuilt.
    Freeze();
    // A title longer in this language than the column widens it.
    for (int i = 0; i < INPROGRESS_COLUMNS; ++i)
        SetColumnWidth(i, mViewTools::ColumnWidth(this, titles[i], columns[i].width));
    // Emptying the cache forces a new read even if the number of records is the same but their
    // order changed.
    rowRecords.clear();
    RecordOfRow(0); // the records in row order
    SetItemCount(static_cast<long>(rowRecords.size()));
    // This second call is needed because the start-all and stop-all entries depend on the row
    // count, which was not yet set at the first one.
    SelectUnselect(false, -1);
    Thaw();
    lastSelection = -1;
}

// The status value itself is the image index: with 4 images, status 3 gives 3 and status 4 gives
// -1.
int mInProgressList::StatusImage(int status) const {
    return images && status >= 0 && status < images->GetImageCount() ? status : -1;
}

int mInProgressList::InsertRow(mDownloadFile *record, bool onTop) {
    // Taken before the count grows, so appending to 3 rows yields row 3.
    const long row = onTop ? 0 : GetItemCount();
    RecordOfRow(0); // in step with the download list, which holds the record already
    SetItemCount(GetItemCount() + 1);
    if (onTop) {
        // The rows below moved down a row: their selection goes with them.
        mViewTools::CarrySelection(this, [](long old) { return old + 1; });
        // After an insertion at the top, each row number stands for another record, so the whole
        // list is drawn again; an appended row leaves the others as they were. The entries in
        // written still hold the old row numbers, so the moved rows are redrawn once more at their
        // next refresh.
        RefreshItems(0, GetItemCount() - 1);
    } else {
        RefreshItem(row);
    }
    // Remembering the new row now lets the first refresh skip it if nothing changed meanwhile.
    written[record] = SourceOf(*record, static_cast<int>(row), StatusImage(record->GetStatus()));
    return static_cast<int>(row);
}

int mInProgressList::Insert(mDownloadFile *record, int row, bool onTop) {
    if (!record)
        return row;
    if (row == -1)
        return InsertRow(record, onTop);
    if (row < 0 || row >= GetItemCount())
        return row; // no such row: nothing to bring up to date
    // RecordOfRow runs first so that the cache has its current length before an element is
    // replaced.
    if (RecordOfRow(row) != record && size_t(row) < rowRecords.size())
        rowRecords[row] = record; // the move command's swap: the caller names the row's record

    // The transfer values count as changed on every update.
    record->SetChangedSinceLastSave();
    const int image = StatusImage(record->GetStatus());
    if (ShowsAlready(*record, row, image))
        return row; // the row shows it already
    // Entries are keyed by record and are not erased when a record goes away. With 10 rows the map
    // is emptied once it exceeds 84 entries; the cost is one extra redraw per row at its next
    // refresh.
    if (written.size() > 2 * size_t(GetItemCount()) + 64)
        written.clear(); // records long gone
    written[record] = SourceOf(*record, row, image);
    RefreshItem(row);
    return row;
}

// Without a selection the preview is reset and the rows are deselected as well, not just recorded.
// With one, the rows are left alone, since the toolkit has already selected them.
void mInProgressList::SelectUnselect(bool selected, int row) {
    wxFrame *frame = context ? context->frame : nullptr;
    if (!selected) {
        if (auto *label = mViewTools::FindChild<wxStaticText>(frame, "lblpreview"))
            label->SetLabel(_("File type") + ":\n");
        if (wxWindow *button = mViewTools::FindChild(frame, "btnpreview"))
            button->Disable();
        SetCurrentSelection(row);
    }
    lastSelection = row;

    // Starting or stopping all downloads needs rows but no selection, so these entries follow the
    // row count.
    const bool rows = GetItemCount() > 0;
    for (const char *name : {"menuremove", "menuschedule", "menustart", "menustop"})
        mViewTools::EnableMenuItem(frame, 0, name, selected);
    for (const char *name : {"menustartall", "menustopall"})
        mViewTools::EnableMenuItem(frame, 0, name, rows);
    for (const char *name : {"menucopyurl", "menucopydownloaddata"})
        mViewTools::EnableMenuItem(frame, 1, name, selected);
    mViewTools::EnableMenuItem(frame, 3, "menuproperties", selected);
    for (const char *name : {"menumove", "menumd5", "menuopendestination", "menuagain"})
        mViewTools::EnableMenuItem(frame, 3, name, false);

    for (const char *name : {"toolremove", "toolschedule", "toolstart", "toolstop"})
        mViewTools::EnableTool(frame, name, selected);
    for (const char *name : {"toolstartall", "toolstopall"})
        mViewTools::EnableTool(frame, name, rows);
    for (const char *name : {"toolup", "tooldown", "toolproperties"})
        mViewTools::EnableTool(frame, name, selected);
}

// The page is checked only when the notebook can be found; without it the selected rows are
// returned as they are.
mListSelection mInProgressList::GetCurrentSelection() {
    if (context && context->frame && mViewTools::FindChild(context->frame, "notebook01") &&
        mViewTools::NotebookPage(context->frame) != 0)
        return mListSelection();
    return mViewTools::SelectedRows(this);
}

int mInProgressList::GetCurrentLastSelection() {
    if (lastSelection >= GetItemCount())
        lastSelection = -1;
    return lastSelection;
}

void mInProgressList::SetCurrentSelection(int row) {
    mViewTools::SelectOnly(this, row);
    lastSelection = row;
}

void mInProgressList::OnSelected(wxListEvent &event) {
    if (handleSelectDeselect)
        SelectUnselect(true, static_cast<int>(event.GetIndex()));
}

// With several rows selected, deselecting one changes nothing here until the last is gone.
void mInProgressList::OnDeselected(wxListEvent &) {
    if (handleSelectDeselect && GetCurrentSelection().IsEmpty())
        SelectUnselect(false, -1);
}

// Items are switched off as well as on, so that no state from an earlier pop-up carries over.
void mInProgressList::OnRClick(wxListEvent &) {
    if (GetCurrentSelection().IsEmpty() || !context)
        return;
    wxMenu *menu = context->popupMenu;
    for (const char *name : {"menuschedule", "menustart", "menustop", "menuremove"})
        mViewTools::EnablePopupItem(menu, name, true);
    mViewTools::EnablePopupItem(menu, "menumove", false);
    for (const char *name : {"menucopyurl", "menucopydownloaddata"})
        mViewTools::EnablePopupItem(menu, name, true);
    for (const char *name : {"menumd5", "menuopendestination"})
        mViewTools::EnablePopupItem(menu, name, false);
    mViewTools::EnablePopupItem(menu, "menuproperties", true);
    mViewTools::EnablePopupItem(menu, "menuagain", false);
    mViewTools::PopupAtPointer(context->frame, menu);
}

// Sends the menu's own command, so a double click takes the same path as choosing start or stop
// there. A queued download counts as running and is stopped.
void mInProgressList::OnDoubleClick(wxListEvent &) {
    if (GetCurrentSelection().IsEmpty())
        return;
    const mDownloadFile *record = RecordAt(context, GetCurrentLastSelection());
    if (!record)
        return;
    switch (record->GetStatus()) {
    case STATUS_STOPPED: mViewTools::SendMenuCommand(context->frame, "menustart"); break;
    case STATUS_ACTIVE:
    case STATUS_QUEUE:
    case STATUS_SCHEDULE_QUEUE: mViewTools::SendMenuCommand(context->frame, "menustop"); break;
    default: break; // finished or failed: nothing to start or stop
    }
}

// Skip passes the event on, so the control's own mouse handling still happens.
void mInProgressList::OnEnterWindow(wxMouseEvent &event) {
    if (context)
        mViewTools::SetStatusText(context->frame, 0, _("Double-click on the item to Start/Stop the download"));
    event.Skip();
}

// Replaces the hint with the main window's current message, or with an empty text when no callback
// is set.
void mInProgressList::OnLeaveWindow(wxMouseEvent &event) {
    if (context)
        mViewTools::SetStatusText(context->frame, 0,
                                  context->statusMessage ? context->statusMessage() : wxString());
    event.Skip();
}
