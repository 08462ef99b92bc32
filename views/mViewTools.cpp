/*
 * Helpers through which the views reach the main window's menus, tools and status bar and work on
 * their list controls. They keep no state: callers pass the frame, list or menu each time, and a
 * null one makes the call do nothing or return a neutral value. Menu items and tools are found by
 * resource name through XRCID, and the commands sent or queued here use the same ids, so they
 * arrive as clicks on those items would.
 */
#include "views/mViewTools.h"

#include "model/mUrlName.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <vector>

wxColour mViewTools::ToColour(const mColour &colour, const wxColour &fallback) {
    return colour.ok ? wxColour(colour.red, colour.green, colour.blue) : fallback;
}

// Gives -1 without a notebook, the same value the notebook itself reports when no page is
// selected.
int mViewTools::NotebookPage(wxFrame *frame) {
    auto *notebook = FindChild<wxNotebook>(frame, "notebook01");
    return notebook ? notebook->GetSelection() : -1;
}

void mViewTools::EnableMenuItem(wxFrame *frame, size_t menu, const char *name, bool enable) {
    wxMenuBar *bar = frame ? frame->GetMenuBar() : nullptr;
    // The position is checked first because GetMenu asserts on one past the end.
    if (!bar || menu >= bar->GetMenuCount())
        return;
    EnablePopupItem(bar->GetMenu(menu), name, enable);
}

void mViewTools::EnableTool(wxFrame *frame, const char *name, bool enable) {
    wxToolBar *bar = frame ? frame->GetToolBar() : nullptr;
    if (bar && bar->FindById(XRCID(name)))
        bar->EnableTool(XRCID(name), enable);
}

void mViewTools::EnablePopupItem(wxMenu *menu, const char *name, bool enable) {
    // Enable() of an item the menu lacks is a toolkit assertion.
    if (menu && menu->FindItem(XRCID(name)))
        menu->Enable(XRCID(name), enable);
}

void mViewTools::SetStatusText(wxFrame *frame, int field, const wxString &text) {
    wxStatusBar *bar = frame ? frame->GetStatusBar() : nullptr;
    if (bar && field < bar->GetFieldsCount())
        frame->SetStatusText(text, field);
}

void mViewTools::FitStatusField(wxStatusBar *bar, int field, const wxString &text, const wxString &widest) {
    // A negative width marks a field that shares the leftover space, so it is left to the status
    // bar.
    if (!bar || field < 0 || field >= bar->GetFieldsCount() || bar->GetStatusWidth(field) < 0)
        return;
    // The field's borders and the text's margins on both sides; the last
    // field also makes room for the size grip, as wide as the bar is high.
    int width = std::max(bar->GetTextExtent(text).x, widest.empty() ? 0 : bar->GetTextExtent(widest).x);
    // A text 80 pixels wide with borders of 2 needs 80 + 4 + 16 = 100, before the size grip and
    // the lower limit are applied.
    width += 2 * bar->GetBorderX() + 16;
    if (field == bar->GetFieldsCount() - 1)
        width += bar->GetSize().y;
    width = std::max<int>(width, STATUS_FIELD_WIDTH);
    // Frequent updates with an unchanged width stop here and don't lay the bar out again.
    if (width == bar->GetStatusWidth(field))
        return;
    // SetStatusWidths replaces the widths of all fields at once, so the others are read back and
    // passed on unchanged, negative ones included.
    std::vector<int> widths(bar->GetFieldsCount());
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = bar->GetStatusWidth(static_cast<int>(i));
    widths[field] = width;
    bar->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
}

// Runs the handlers before returning, so whatever the command changes or destroys has already
// happened when the caller goes on.
void mViewTools::SendMenuCommand(wxFrame *frame, const char *name) {
    if (!frame)
        return;
    wxCommandEvent event(wxEVT_MENU, XRCID(name));
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

void mViewTools::QueueMenuCommand(wxFrame *frame, const char *name) {
    if (!frame)
        return;
    // On the heap because wxQueueEvent takes ownership and deletes the event after a later turn of
    // the event loop has handled it.
    auto *event = new wxCommandEvent(wxEVT_MENU, XRCID(name));
    event->SetEventObject(frame);
    wxQueueEvent(frame->GetEventHandler(), event);
}

void mViewTools::PopupAtPointer(wxFrame *frame, wxMenu *menu) {
    // The default position is where the pointer is. The point a list event
    // carries is in the list's own coordinates and would put the menu
    // elsewhere on the frame.
    if (frame && menu)
        frame->PopupMenu(menu);
}

int mViewTools::ColumnWidth(wxListCtrl *list, const wxString &text, int least) {
    // The header draws its label 5 pixels in from either side of a column
    // 2 pixels narrower than the column; the cells keep a like margin.
    enum { LABEL_MARGINS = 16 };
    if (!list || text.empty())
        return least;
    // A label 60 pixels wide with a least width of 50 gives 76; with a least width of 100 it gives
    // 100.
    return std::max(least, list->GetTextExtent(text).x + LABEL_MARGINS);
}

wxString mViewTools::FitText(const wxWindow *window, const wxString &text, int width) {
    if (!window || width < 0)
        return text;
    wxClientDC dc(const_cast<wxWindow *>(window));
    // Measured in the window's own font, since the cut depends on the width of the drawn text.
    dc.SetFont(window->GetFont());
    return wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, width);
}

mListSelection mViewTools::SelectedRows(wxListCtrl *list) {
    mListSelection rows;
    if (!list)
        return rows;
    // The search starts after the given row, so -1 includes row 0 and passing the last hit moves
    // on.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.Add(static_cast<int>(row));
    return rows;
}

void mViewTools::SelectOnly(wxListCtrl *list, long row) {
    if (!list)
        return;
    const mListSelection selected = SelectedRows(list);
    // The wanted row is skipped so that it isn't deselected and selected again, with the events
    // that would cause. A row outside the list, such as -1, just clears the selection.
    for (size_t i = 0; i < selected.GetCount(); ++i)
        if (selected[i] != row)
            list->SetItemState(selected[i], 0, wxLIST_STATE_SELECTED);
    if (row >= 0 && row < list->GetItemCount())
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Moves selection and focus along when rows change places: moved maps an old row index to its new
// one, and a result outside the list drops that row.
void mViewTools::CarrySelection(wxListCtrl *list, const std::function<long(long)> &moved) {
    if (!list)
        return;
    const mListSelection selected = SelectedRows(list);
    const long focused = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (selected.IsEmpty() && focused < 0)
        return;
    // The selection is only following its rows, so the list's handlers aren't told. The blocker
    // lifts all three blocks when it goes out of scope.
    wxEventBlocker quiet(list, wxEVT_LIST_ITEM_SELECTED);
    quiet.Block(wxEVT_LIST_ITEM_DESELECTED);
    quiet.Block(wxEVT_LIST_ITEM_FOCUSED);
    // All old rows are cleared before any new one is set. In a single pass, rows 2 and 3 moving
    // down by one would set 3 and then clear it again, leaving only 4 selected.
    for (size_t i = 0; i < selected.GetCount(); ++i)
        list->SetItemState(selected[i], 0, wxLIST_STATE_SELECTED);
    const long rows = list->GetItemCount();
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        const long row = moved(selected[i]);
        if (row >= 0 && row < rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    const long row = focused < 0 ? -1 : moved(focused);
    if (row >= 0 && row < rows)
        list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

wxString mViewTools::ShownUrl(const wxString &address) {
    const mUrlName url(address);
    const wxString userInfo = url.GetUserInfo();
    // The first colon ends the user name; later ones belong to the password. A name without a
    // password is shown as it is.
    const int colon = userInfo.Find(':');
    if (!url.HasUserInfo() || colon == wxNOT_FOUND)
        return address;
    wxString shown = address;
    // Turns "ann:pw@" into "ann:****@", first match only. No match means the parsed user info
    // isn't spelled that way in the address, so the result is rebuilt without it.
    if (shown.Replace(userInfo + "@", userInfo.Left(colon) + ":****@", false) == 0)
        return url.GetScheme() + "://" + url.GetHost() + url.GetPath(); // never the secret
    return shown;
}
