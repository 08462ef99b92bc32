#ifndef TARNVALE_VIEWS_MVIEWCONTEXT_H
#define TARNVALE_VIEWS_MVIEWCONTEXT_H

#include <wx/string.h>

#include <functional>

class mDownloadList;
class mOptions;
class wxFrame;
class wxMenu;

// What the lists, the graph, the progress bar and the tray icon need of the
// main window, filled in by the window that owns them (or by a test). The
// views keep a pointer to it, so the owner may fill a member after handing
// it out (the pop-up menu is built after the lists). Every member may be
// empty: a view then skips what depends on it. GUI thread only.
//
// Commands are not called through here: the views send the main window the
// menu command of the matching menu item ("menustart", "menustop",
// "menuopendestination", "menunew"), as a click on that item would, and ask
// the frame itself to close.
struct mViewContext {
    // The main window: its menu bar, tool bar and status bar, the child
    // windows looked up by name ("notebook01", "splitter01", "lblpreview",
    // "btnpreview", "infolist"), the parent of the pop-up menu and the
    // receiver of the commands.
    wxFrame *frame = nullptr;
    // The settings record: the graph reads it, the tray menu switches its
    // bandwidth mode in memory.
    mOptions *options = nullptr;
    // The unfinished downloads, in row order of the in-progress list.
    mDownloadList *downloadList = nullptr;
    // The lists' pop-up menu, owned by the main window.
    wxMenu *popupMenu = nullptr;
    // The resting text of status field 0 (empty or the new-release notice),
    // shown again when the pointer leaves a list.
    std::function<wxString()> statusMessage;
    // Whether the tray icon may hide the window now; false while one of the
    // window's dialogs is open. Unset: always.
    std::function<bool()> mayHide;
};

#endif
