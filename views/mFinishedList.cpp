/*
 * Shows the finished downloads kept in the configuration in a virtual list control, which asks for
 * its cells and is answered from rows. GenerateList reads the stored groups, builds the rows
 * through RowOf and sorts them newest first; AddRow and RemoveRow later change rows and the item
 * count together. A selection event leads to SelectUnselect, which sets menus and tools and has
 * FillDetails read the chosen group from the configuration again. GenerateList must run first,
 * because it creates the columns and sets the image list that RowOf checks against.
 */
#include "views/mFinishedList.h"

#include "model/MyUtilFunctions.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "views/mViewContext.h"
#include "views/mViewTools.h"

#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <numeric>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(mFinishedList, wxListCtrl);

// The list events are bound to the resource id "finishedlist", so a control created under another
// name would not get them.
wxBEGIN_EVENT_TABLE(mFinishedList, wxListCtrl)
    EVT_LIST_ITEM_SELECTED(XRCID("finishedlist"), mFinishedList::OnSelected)
    EVT_LIST_ITEM_DESELECTED(XRCID("finishedlist"), mFinishedList::OnDeselected)
    EVT_LIST_ITEM_RIGHT_CLICK(XRCID("finishedlist"), mFinishedList::OnRClick)
    EVT_LIST_ITEM_ACTIVATED(XRCID("finishedlist"), mFinishedList::OnDoubleClick)
    EVT_ENTER_WINDOW(mFinishedList::OnEnterWindow)
    EVT_LEAVE_WINDOW(mFinishedList::OnLeaveWindow)
wxEND_EVENT_TABLE()

namespace {

struct Column {
    const char *title;
    int width;
};

// The position in this array is the column number, so the order must agree with the FINISHED_COL_
// constants. wxTRANSLATE only marks a title; GenerateList translates it at run time, in the
// language then in use.
const Column columns[FINISHED_COLUMNS] = {
    {"", 20}, {wxTRANSLATE("Filename"), 200}, {wxTRANSLATE("Size"), 100}, {wxTRANSLATE("Finished"), 120}};

// Labels of the details rows 0 to 10; rows 11 and on hold further URLs.
const char *const detailLabels[] = {
    wxTRANSLATE("Name"),     wxTRANSLATE("File type"), wxTRANSLATE("Size"), wxTRANSLATE("Time"),
    wxTRANSLATE("Destination"), wxTRANSLATE("Started"), wxTRANSLATE("Finished"), wxTRANSLATE("MD5"),
    wxTRANSLATE("Reference URL"), wxTRANSLATE("Comments"), wxTRANSLATE("URLs")};
// FillDetails addresses its values by the same row numbers, so a label inserted or moved here
// needs the same change there.
const int DETAIL_ROWS = sizeof detailLabels / sizeof detailLabels[0];

wxString Read(mConfiguration &config, const wxString &group, const wxString &key) {
    wxString value;
    config.ReadText(group + "/" + key, &value);
    return value;
}

wxString Decimal(long value) { return wxString::Format("%ld", value); }

// A stored number as written by hand or by an older version: garbage and
// missing keys give the fallback, never a toolkit assertion.
long StoredLong(const wxString &text, long fallback) {
    long value;
    return mParseLong(text, &value) ? value : fallback;
}

} // namespace

// -1 stands for no row.
mFinishedList::mFinishedList() : lastSelection(-1) {}

// Gives the absolute configuration path of a download, or an empty string if the name cannot be a
// single group. A slash separates path levels and ".." means the parent, so "a/b" would address
// group b inside a. Callers must test for the empty result before reading.
wxString mFinishedList::GroupPath(const wxString &name) {
    if (name.empty() || name == "." || name == ".." || name.Contains("/"))
        return wxString();
    return "/" + FINISHED_REG + "/" + name;
}

// Turns stored text into seconds since 1970, with -1 for an unknown moment. Text that is no number
// counts as 0, which is a valid moment, while "-5" and "2147483647" both give -1.
long mFinishedList::StoredMoment(const wxString &stored) {
    const long seconds = StoredLong(stored, 0);
    return seconds < 0 || seconds > 2147483646L ? -1 : seconds;
}

namespace {

wxString SecondsText(long seconds) {
    if (seconds < 0)
        return wxString(); // the moment was never known
    // wxDateTime takes milliseconds here. The value is widened before the multiplication, since
    // 2147483646 * 1000 does not fit a 32-bit long.
    return wxDateTime(wxLongLong(seconds) * 1000).Format("%c");
}

} // namespace

wxString mFinishedList::MomentText(const wxString &stored) { return SecondsText(StoredMoment(stored)); }

// 30 September 2026 is a Wednesday. GenerateList measures this text to size the Finished column.
wxString mFinishedList::WidestMoment() {
    // A day and a month of long names, two-digit numbers everywhere.
    return wxDateTime(30, wxDateTime::Sep, 2026, 23, 58, 58).Format("%c");
}

// Orders the larger moment first: 100 against 200 gives 1, so 200 goes ahead. Comparing instead of
// subtracting avoids a difference that does not fit an int.
int wxCALLBACK mFinishedList::CompareDates(wxIntPtr first, wxIntPtr second, wxIntPtr) {
    if (first < second)
        return 1;
    if (first > second)
        return -1;
    return 0;
}

wxString mFinishedList::OnGetItemText(long row, long column) const {
    if (row < 0 || size_t(row) >= rows.size())
        return wxString();
    switch (column) {
    case FINISHED_COL_FILENAME: return rows[row].name;
    case FINISHED_COL_SIZE: return rows[row].size;
    case FINISHED_COL_FINISHED: return rows[row].finished;
    default: return wxString();
    }
}

int mFinishedList::OnGetItemColumnImage(long row, long column) const {
    // -1 tells the control to draw no image.
    if (column != FINISHED_COL_STATUS || row < 0 || size_t(row) >= rows.size())
        return -1;
    return rows[row].image;
}

int mFinishedList::OnGetItemImage(long row) const { return OnGetItemColumnImage(row, FINISHED_COL_STATUS); }

// The image index is fixed when the row is built, so images must be set beforehand. The status has
// to lie inside the list too: with six images, status 6 gives -1.
mFinishedList::Row mFinishedList::RowOf(const wxString &name, long status, wxLongLong_t size, long moment) const {
    // The program stores "finished"; a value without an image shows none.
    const int image = images && status >= 0 && status <= STATUS_SCHEDULE_QUEUE && status < images->GetImageCount()
                          ? static_cast<int>(status)
                          : -1;
    return {name, image, MyUtilFunctions::ByteString(size), SecondsText(moment), moment};
}

// Appends at the end without sorting; SortNewestFirst puts the row in its place. The row is stored
// before the count grows, so the control cannot ask for a cell that is not there yet.
void mFinishedList::AddRow(const wxString &name, long status, wxLongLong_t size, long moment) {
    rows.push_back(RowOf(name, status, size, moment));
    SetItemCount(static_cast<long>(rows.size()));
    RefreshItem(GetItemCount() - 1);
}

void mFinishedList::RemoveRow(int row) {
    if (row < 0 || size_t(row) >= rows.size() || row >= GetItemCount())
        return;
    DeleteItem(row); // moves the selection of the rows below up (it reads the row's cells first)
    rows.erase(rows.begin() + row);
}

void mFinishedList::SortNewestFirst() {
    // Sorts row numbers rather than rows, so that the selection can follow. Moments 100, 300, 200
    // give order 1, 2, 0, and the inverse movedTo is 2, 0, 1: a selected row 0 ends up as row 2.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Equal moments keep their earlier order, and unknown ones, being -1, go to the end.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return CompareDates(rows[a].moment, rows[b].moment, 0) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    std::vector<long> movedTo(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(rows[order[i]]));
        movedTo[order[i]] = static_cast<long>(i);
    }
    rows.swap(sorted);
    auto moved = [&movedTo](long old) { return old >= 0 && size_t(old) < movedTo.size() ? movedTo[old] : -1; };
    mViewTools::CarrySelection(this, moved);
    if (lastSelection >= 0)
        lastSelection = static_cast<int>(moved(lastSelection));
    // The count can still be 0 here although rows is filled, because GenerateList sorts before it
    // sets the count.
    if (GetItemCount() > 0)
        RefreshItems(0, GetItemCount() - 1);
}

// -1 means either an unknown moment or a row out of range.
long mFinishedList::RowMoment(int row) const {
    return row >= 0 && size_t(row) < rows.size() ? rows[row].moment : -1;
}

void mFinishedList::GenerateList(wxImageList *imageList) {
    // Clears the selection, menus and details while the old items still exist. The items then go
    // before rows is emptied, so the count does not exceed the rows behind it. Removing the
    // columns lets this method run again without doubling them.
    SelectUnselect(false, -1);
    DeleteAllItems();
    rows.clear();
    DeleteAllColumns();
    // Neither the pointer nor SetImageList takes ownership, so the caller must keep the image list
    // alive as long as this control uses it.
    images = imageList;
    SetImageList(imageList, wxIMAGE_LIST_SMALL);
    wxString titles[FINISHED_COLUMNS];
    for (int i = 0; i < FINISHED_COLUMNS; ++i) {
        titles[i] = *columns[i].title ? wxGetTranslation(columns[i].title) : wxString();
        InsertColumn(i, titles[i]);
    }
    // Holds back repainting until Thaw below, so a return added in between would leave the control
    // frozen.
    Freeze();
    // Each column holds its title in this language; the date column also a
    // long date of this locale.
    for (int i = 0; i < FINISHED_COLUMNS; ++i)
        SetColumnWidth(i, mViewTools::ColumnWidth(this, titles[i], columns[i].width));
    SetColumnWidth(FINISHED_COL_FINISHED, mViewTools::ColumnWidth(this, WidestMoment(),
                                                                  GetColumnWidth(FINISHED_COL_FINISHED)));

    // Read first, fill afterwards: no window call runs under the
    // configuration lock.
    struct Stored {
        wxString name, status, size, end;
    };
    std::vector<Stored> stored;
    {
        mConfiguration config;
        config->SetPath("/" + FINISHED_REG);
        wxString name;
        long cookie;
        // The enumeration works on the current path, so the names are collected before anything
        // else is read. The values are then read by absolute path.
        for (bool more = config->GetFirstGroup(name, cookie); more; more = config->GetNextGroup(name, cookie))
            stored.push_back({name, wxString(), wxString(), wxString()});
        config->SetPath("/");
        for (Stored &group : stored) {
            const wxString path = GroupPath(group.name);
            if (path.empty())
                continue;
            group.status = Read(config, path, STATUS_REG);
            group.size = Read(config, path, SIZE_REG);
            group.end = Read(config, path, END_REG);
        }
    }

    // Groups that were skipped while reading are left out here by the same test. A status that is
    // no number counts as finished.
    rows.reserve(stored.size());
    for (const Stored &group : stored)
        if (!GroupPath(group.name).empty())
            rows.push_back(RowOf(group.name, StoredLong(group.status, STATUS_FINISHED),
                                 MyUtilFunctions::wxstrtolonglong(group.size), StoredMoment(group.end)));
    SortNewestFirst();
    SetItemCount(static_cast<long>(rows.size()));
    Thaw();
    lastSelection = -1;
}

// Brings the menus, the tool and the details list in line with the given row. The menu states
// depend only on selected, not on what the row holds.
void mFinishedList::SelectUnselect(bool selected, int row) {
    wxFrame *frame = context ? context->frame : nullptr;
    lastSelection = row;

    mViewTools::EnableMenuItem(frame, 0, "menuremove", selected);
    for (const char *name : {"menuschedule", "menustart", "menustop"})
        mViewTools::EnableMenuItem(frame, 0, name, false);
    for (const char *name : {"menucopyurl", "menucopydownloaddata"})
        mViewTools::EnableMenuItem(frame, 1, name, selected);
    mViewTools::EnableMenuItem(frame, 3, "menuproperties", false);
    for (const char *name : {"menumove", "menumd5", "menuopendestination", "menuagain"})
        mViewTools::EnableMenuItem(frame, 3, name, selected);
    mViewTools::EnableTool(frame, "toolremove", selected);

    // The labels are rebuilt even without a selection, which leaves them standing beside empty
    // values.
    if (auto *details = mViewTools::FindChild<wxListCtrl>(frame, "infolist")) {
        details->ClearAll();
        details->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 120);
        details->InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, 400);
        int labelWidth = 120;
        for (int i = 0; i < DETAIL_ROWS; ++i) {
            const wxString label = wxGetTranslation(detailLabels[i]);
            details->InsertItem(i, label);
            // The widest width so far is passed back in, so the column ends up fitting the longest
            // translated label.
            labelWidth = mViewTools::ColumnWidth(details, label, labelWidth);
        }
        details->SetColumnWidth(0, labelWidth);
        if (selected)
            FillDetails(details, row);
    }
    // Only an unselect touches the control's own selection; after a select event it is left alone,
    // so several rows can stay selected.
    if (!selected)
        SetCurrentSelection(row);
}

void mFinishedList::FillDetails(wxListCtrl *details, int row) {
    if (row < 0 || row >= GetItemCount())
        return;
    // The file name shown in the row is also the name of its configuration group.
    const wxString name = GetItemText(row, FINISHED_COL_FILENAME);
    details->SetItem(0, 1, name);
    const wxString group = GroupPath(name);
    if (group.empty())
        return; // a name that is no plain group name reads nothing

    // Indexed like detailLabels. Entry 0 stays unused because the name is already set above, so
    // the loop below starts at 1.
    wxString values[DETAIL_ROWS];
    std::vector<wxString> moreUrls;
    {
        mConfiguration config;
        const wxString size = Read(config, group, SIZE_REG);
        values[1] = Read(config, group, CONTENTTYPE_REG);
        // A stored size of "2048" gives the ByteString text followed by " (2048 Bytes)".
        values[2] = MyUtilFunctions::ByteString(MyUtilFunctions::wxstrtolonglong(size)) + " (" + size + " Bytes)";
        values[3] = MyUtilFunctions::TimeString(MyUtilFunctions::wxstrtolonglong(Read(config, group, TIMEPASSED_REG)));
        values[4] = Read(config, group, DESTINATION_REG);
        values[5] = MomentText(Read(config, group, START_REG));
        values[6] = MomentText(Read(config, group, END_REG));
        values[7] = Read(config, group, MD5_REG);
        values[8] = Read(config, group, REFERENCE_REG);
        values[9] = Read(config, group, COMMENTS_REG);
        values[10] = Read(config, group, URL_REG + "1");
        // Further URLs are numbered from 2 without gaps, and the first empty one ends the search:
        // with 1, 2 and 4 stored, 4 is not shown.
        for (long k = 2;; ++k) {
            const wxString url = Read(config, group, URL_REG + Decimal(k));
            if (url.empty())
                break;
            moreUrls.push_back(url);
        }
    }
    // Addresses that carry a password are stored protected; none is shown
    // with its password.
    values[10] = mViewTools::ShownUrl(mUnprotectSecret(values[10]));
    for (int i = 1; i < DETAIL_ROWS; ++i)
        details->SetItem(i, 1, values[i]);
    for (const wxString &url : moreUrls) {
        // URL 2 lands in row 11, right after the labelled rows, and each further one takes the
        // next row.
        const long at = details->InsertItem(details->GetItemCount(), wxString());
        details->SetItem(at, 1, mViewTools::ShownUrl(mUnprotectSecret(url)));
    }
}

mListSelection mFinishedList::GetCurrentSelection() {
    // Rows count as selected only while notebook page 1 is in front. In a frame without that
    // notebook the control's selection is used directly.
    if (context && context->frame && mViewTools::FindChild(context->frame, "notebook01") &&
        mViewTools::NotebookPage(context->frame) != 1)
        return mListSelection();
    return mViewTools::SelectedRows(this);
}

int mFinishedList::GetCurrentLastSelection() {
    // Rows may have been removed since the selection was noted, so a number past the end is reset
    // to -1 when asked for.
    if (lastSelection >= GetItemCount())
        lastSelection = -1;
    return lastSelection;
}

void mFinishedList::SetCurrentSelection(int row) {
    mViewTools::SelectOnly(this, row);
    // Set after SelectOnly, because selection events handled meanwhile go through SelectUnselect,
    // which writes lastSelection as well.
    lastSelection = row;
}

void mFinishedList::OnSelected(wxListEvent &event) { SelectUnselect(true, static_cast<int>(event.GetIndex())); }

void mFinishedList::OnDeselected(wxListEvent &) {
    // While other rows remain selected, the menus and details stay as they are.
    if (GetCurrentSelection().IsEmpty())
        SelectUnselect(false, -1);
}

void mFinishedList::OnRClick(wxListEvent &) {
    if (GetCurrentSelection().IsEmpty() || !context)
        return;
    // The menu comes from the context that other views use as well, so the states needed here are
    // set anew before each showing.
    wxMenu *menu = context->popupMenu;
    for (const char *name : {"menuschedule", "menustart", "menustop"})
        mViewTools::EnablePopupItem(menu, name, false);
    for (const char *name : {"menuremove", "menumove", "menucopyurl", "menucopydownloaddata", "menumd5",
                             "menuopendestination"})
        mViewTools::EnablePopupItem(menu, name, true);
    mViewTools::EnablePopupItem(menu, "menuproperties", false);
    mViewTools::EnablePopupItem(menu, "menuagain", true);
    mViewTools::PopupAtPointer(context->frame, menu);
}

void mFinishedList::OnDoubleClick(wxListEvent &) {
    // The main window's Open Destination Directory command.
    if (context)
        mViewTools::SendMenuCommand(context->frame, "menuopendestination");
}

void mFinishedList::OnEnterWindow(wxMouseEvent &event) {
    if (context)
        mViewTools::SetStatusText(context->frame, 0, _("Double-click on the item to open the destination directory"));
    // Skip lets the control's normal mouse handling go on.
    event.Skip();
}

void mFinishedList::OnLeaveWindow(wxMouseEvent &event) {
    // Puts back the program's current message in place of the hint. The function is tested first,
    // since calling an empty std::function throws.
    if (context)
        mViewTools::SetStatusText(context->frame, 0,
                                  context->statusMessage ? context->statusMessage() : wxString());
    event.Skip();
}
