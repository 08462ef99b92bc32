#ifndef TARNVALE_VIEWS_MVIEWTOOLS_H
#define TARNVALE_VIEWS_MVIEWTOOLS_H

#include "model/mConstants.h"
#include "views/mListSelection.h"

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <functional>

class wxFrame;
class wxListCtrl;
class wxMenu;
class wxStatusBar;

// What both lists, the graph, the bar and the tray icon do alike with the
// main window's bars and children. Every function accepts a null frame,
// menu or list and then does nothing (or returns nothing). GUI thread only;
// none blocks except PopupAtPointer, which runs until the menu is closed.
class mViewTools {
public:
    mViewTools() = delete;

    // The model's colour as the toolkit's; an unset one gives `fallback`.
    static wxColour ToColour(const mColour &colour, const wxColour &fallback);

    // The child window (or child of a child) of that resource name as a T;
    // null for a null parent, no such child or a child of another class.
    template <class T = wxWindow> static T *FindChild(const wxWindow *parent, const char *name) {
        return parent ? wxDynamicCast(parent->FindWindow(XRCID(name)), T) : nullptr;
    }

    // The page that "notebook01" shows; -1 without a notebook.
    static int NotebookPage(wxFrame *frame);

    // Enables the item of that resource name in menu `menu` (by position) of
    // the frame's menu bar, when the bar, the menu and the item exist.
    static void EnableMenuItem(wxFrame *frame, size_t menu, const char *name, bool enable);
    static void EnableTool(wxFrame *frame, const char *name, bool enable);
    static void EnablePopupItem(wxMenu *menu, const char *name, bool enable);

    // Writes a status field when the frame has a status bar with that field
    // (through the frame, which may fit the field to the text).
    static void SetStatusText(wxFrame *frame, int field, const wxString &text);
    // Sets a fixed-width field of the bar to the width that shows `text`
    // and `widest` whole (and never below the field's width in the window
    // description, STATUS_FIELD_WIDTH).
    static void FitStatusField(wxStatusBar *bar, int field, const wxString &text, const wxString &widest);
    enum { STATUS_FIELD_WIDTH = 200 };

    // The main window's command of a menu item, as a click on the item
    // sends it: processed now, or queued for after the current handler.
    static void SendMenuCommand(wxFrame *frame, const char *name);
    static void QueueMenuCommand(wxFrame *frame, const char *name);

    // Shows a pop-up menu on the frame where the mouse pointer is.
    static void PopupAtPointer(wxFrame *frame, wxMenu *menu);

    // The width a report list's column needs to show `text` whole in its
    // header or its cells (the label's margins included), never below
    // `least`.
    static int ColumnWidth(wxListCtrl *list, const wxString &text, int least);

    // `text` as it fits into `width` pixels in the window's font, cut at
    // its end with an ellipsis; whole for a width below 0.
    static wxString FitText(const wxWindow *window, const wxString &text, int width);

    // Selected rows, ascending.
    static mListSelection SelectedRows(wxListCtrl *list);
    // Clears the selected state of every row, then selects `row` when it is
    // a row of the list.
    static void SelectOnly(wxListCtrl *list, long row);
    // After the rows of a virtual list moved (row r is now row `moved(r)`),
    // moves the selected and the focused state with them, as a list that
    // holds its rows does by itself. Sends no selection event: nobody chose
    // anything.
    static void CarrySelection(wxListCtrl *list, const std::function<long(long)> &moved);

    // An address as the lists show it: a password in its user part is
    // replaced by "****" (the address itself is not changed).
    static wxString ShownUrl(const wxString &address);
};

#endif
