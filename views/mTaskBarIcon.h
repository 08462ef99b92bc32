#ifndef TARNVALE_VIEWS_MTASKBARICON_H
#define TARNVALE_VIEWS_MTASKBARICON_H

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/taskbar.h>

class mOptions;
struct mViewContext;

// Menu ids of the tray menu (fixed numbers; 1003 is the main timer's).
enum {
    TRAY_MENU_SHOWHIDE = 1000,
    TRAY_MENU_NEW = 1001,
    TRAY_MENU_CLOSE = 1002,
    TRAY_MENU_BANDCONTROL = 1004,
    TRAY_MENU_BAND_UNLIMITED = 1005,
    TRAY_MENU_BAND_ACTIVE = 1006,
    TRAY_MENU_BAND_PERDOWNLOAD = 1007
};

// The program's icon in the system tray: a tooltip that sums up the active
// downloads, a left click that hides or shows the main window, and a menu
// to show or hide it, start a new download, switch the bandwidth mode for
// this run (in memory only) and close the program. OnHide is the one way
// the window goes to the tray and back.
//
// GUI thread only; nothing here blocks. The New and Close items only queue
// their command for the main window, so none of the icon's handlers is
// still running when the window (and with it the icon) is destroyed; delete
// the icon outside its own handlers, or call Destroy() for a delayed delete.
class mTaskBarIcon : public wxTaskBarIcon {
public:
    explicit mTaskBarIcon(const mViewContext *viewContext);
    ~mTaskBarIcon() override;

    // Shows the icon (or changes it); the icon is kept for the tooltip
    // refreshes.
    bool SetIcon(const wxBitmapBundle &icon, const wxString &tooltip = wxString()) override;

    // Whether the window can go to the tray now: the icon is shown and a
    // tray is there to show it. Otherwise a hide minimises the window.
    bool CanHideToTray() const;

    // The show/hide toggle: hides a shown window (HideToTray), brings back
    // a hidden or minimised one, de-iconized and raised.
    void OnHide(wxCommandEvent &event);
    // Hides a shown window to the tray, only while the context allows it,
    // and only when CanHideToTray (else it is minimised normally).
    void HideToTray();
    void OnNew(wxCommandEvent &event);   // queues "menunew" for the window
    void OnClose(wxCommandEvent &event); // queues a close request (may be vetoed)
    void OnLButtonClick(wxTaskBarIconEvent &event);
    void OnMouseMove(wxTaskBarIconEvent &event);
    void OnBandUnlimited(wxCommandEvent &event);
    void OnBandControlOn(wxCommandEvent &event);
    void OnBandControlPerDownload(wxCommandEvent &event);

    // A new menu, owned by the caller (the toolkit deletes it after use).
    wxMenu *CreatePopupMenu() override;

    // For the main timer at each speed sample, since GTK 3's tray icon sends
    // no mouse-move events: refreshes the tooltip while the icon is shown,
    // and brings the window back should the tray have gone away while it
    // was hidden there. (The toolkit docks the icon in a tray that comes
    // back by itself.)
    void RefreshFromTimer();

    // The tooltip for the current downloads: the program name, or the total
    // speed, the average completion and the number of active downloads.
    wxString TooltipText() const;
    // The tooltip last given to the icon.
    wxString GetTooltip() const { return tooltip; }

    // Status field 2: "Band control: " and the mode; the one builder of the
    // text, for the main window too.
    static wxString BandControlText(const mOptions &options);
    // The shared limit's mode: "Active (20 kB/s)".
    static wxString SharedLimitText(long kBs);

    // True while the icon has hidden the window (and while it brings it
    // back); the window's iconize handler ignores iconize events meanwhile.
    bool hiddenToTray = false;
    wxBitmap newBitmap;  // item New download
    wxBitmap quitBitmap; // item Close the program

private:
    void RefreshTooltip();
    void ShowWindow();
    void SetBandWidthMode(int mode);

    const mViewContext *context;
    wxBitmapBundle icon;
    wxString tooltip;
    wxPoint shownAt = wxDefaultPosition; // where the window was before it went to the tray

    wxDECLARE_EVENT_TABLE();
};

#endif
