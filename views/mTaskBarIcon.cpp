#include "views/mTaskBarIcon.h"

#include "model/mConstants.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"
#include "views/mViewContext.h"
#include "views/mViewTools.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/translation.h>

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

// A tray that ends (a panel restart, a crash) takes the window the icon is
// docked in along, and the toolkit's next requests for it fail with
// BadWindow. Errors are reported late, so they may arrive where no trap of
// the toolkit expects them, and then the toolkit ends the program. One trap
// held for the icon's life takes them instead: an X error can only concern
// a window that is gone, and never ends the program.
void TrapTheTraysEnd(bool hold) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay *display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return;
    if (hold)
        gdk_x11_display_error_trap_push(display);
    else
        gdk_x11_display_error_trap_pop_ignored(display);
#else
    (void)hold;
#endif
}

} // namespace

wxBEGIN_EVENT_TABLE(mTaskBarIcon, wxTaskBarIcon)
    EVT_MENU(TRAY_MENU_SHOWHIDE, mTaskBarIcon::OnHide)
    EVT_MENU(TRAY_MENU_NEW, mTaskBarIcon::OnNew)
    EVT_MENU(TRAY_MENU_CLOSE, mTaskBarIcon::OnClose)
    EVT_MENU(TRAY_MENU_BAND_UNLIMITED, mTaskBarIcon::OnBandUnlimited)
    EVT_MENU(TRAY_MENU_BAND_ACTIVE, mTaskBarIcon::OnBandControlOn)
    EVT_MENU(TRAY_MENU_BAND_PERDOWNLOAD, mTaskBarIcon::OnBandControlPerDownload)
    EVT_TASKBAR_LEFT_DOWN(mTaskBarIcon::OnLButtonClick)
    EVT_TASKBAR_MOVE(mTaskBarIcon::OnMouseMove)
wxEND_EVENT_TABLE()

mTaskBarIcon::mTaskBarIcon(const mViewContext *viewContext) : context(viewContext) { TrapTheTraysEnd(true); }

mTaskBarIcon::~mTaskBarIcon() { TrapTheTraysEnd(false); }

bool mTaskBarIcon::SetIcon(const wxBitmapBundle &newIcon, const wxString &newTooltip) {
    icon = newIcon;
    tooltip = newTooltip;
    return wxTaskBarIcon::SetIcon(newIcon, newTooltip);
}

bool mTaskBarIcon::CanHideToTray() const { return IsIconInstalled() && wxTaskBarIcon::IsAvailable(); }

void mTaskBarIcon::OnHide(wxCommandEvent &) {
    wxFrame *frame = context ? context->frame : nullptr;
    if (!frame)
        return;
    // A minimised window comes back as a hidden one does: the toggle never
    // turns a minimised window into a hidden one.
    if (!frame->IsShown() || frame->IsIconized())
        ShowWindow();
    else
        HideToTray();
}

void mTaskBarIcon::HideToTray() {
    wxFrame *frame = context ? context->frame : nullptr;
    if (!frame || !frame->IsShown())
        return;
    if (context->mayHide && !context->mayHide())
        return; // one of the window's dialogs is open
    if (CanHideToTray()) {
        hiddenToTray = true;
        if (!frame->IsIconized())
            shownAt = frame->GetPosition();
        frame->Show(false);
    } else if (!frame->IsIconized()) {
        // No tray to bring it back from: a hidden window would be lost.
        frame->Iconize(true);
    }
}

void mTaskBarIcon::ShowWindow() {
    wxFrame *frame = context->frame;
    hiddenToTray = true; // the iconize events of the way back are ours
    const bool wasHidden = !frame->IsShown();
    // De-iconized first: a window minimised before it was hidden keeps its
    // iconic state, and shown with it the window manager maps it iconic,
    // that is not at all. (The toolkit's iconized mark may be stale then,
    // so it is not asked.)
    frame->Iconize(false);
    frame->Show(true);
    // Where it was: a window manager places a window shown again anew,
    // perhaps under the tray.
    if (wasHidden && shownAt != wxDefaultPosition && !frame->IsMaximized())
        frame->Move(shownAt);
    frame->Raise();
    hiddenToTray = false;
}

void mTaskBarIcon::OnNew(wxCommandEvent &) {
    if (context)
        mViewTools::QueueMenuCommand(context->frame, "menunew");
}

void mTaskBarIcon::OnClose(wxCommandEvent &) {
    wxFrame *frame = context ? context->frame : nullptr;
    // Queued on the frame: the close may destroy the window and this icon,
    // which must not happen while this handler runs. A frame that goes first
    // drops the call.
    if (frame)
        frame->CallAfter([frame] { frame->Close(false); });
}

void mTaskBarIcon::OnLButtonClick(wxTaskBarIconEvent &) {
    wxCommandEvent plain(wxEVT_NULL, 0);
    OnHide(plain);
}

void mTaskBarIcon::OnMouseMove(wxTaskBarIconEvent &) { RefreshTooltip(); }

void mTaskBarIcon::RefreshFromTimer() {
    wxFrame *frame = context ? context->frame : nullptr;
    if (frame && hiddenToTray && !frame->IsShown() && !CanHideToTray())
        ShowWindow();
    RefreshTooltip();
}

void mTaskBarIcon::RefreshTooltip() {
    if (!IsIconInstalled() || !icon.IsOk())
        return;
    const wxString text = TooltipText();
    if (text != tooltip)
        SetIcon(icon, text);
}

wxString mTaskBarIcon::TooltipText() const {
    if (!context || !context->downloadList)
        return PROGRAM_NAME;
    long active = 0;
    long progress = 0;
    double speed = 0.0;
    for (mDownloadList::compatibility_iterator node = context->downloadList->GetFirst(); node;
         node = node->GetNext()) {
        const mDownloadFile *record = node->GetData();
        if (record->GetStatus() != STATUS_ACTIVE)
            continue;
        ++active;
        progress += record->GetProgress();
        speed += static_cast<double>(record->speed.load());
    }
    if (active == 0)
        return PROGRAM_NAME;
    // Built piece by piece: a "%" in a translation is shown, never read as a
    // format.
    return _("Total Speed:") + " " + wxString::FromCDouble(speed / 1024.0, 2) + "kB/s\n" + _("Total Complete:") +
           " " + wxString::Format("%ld", progress / active) + "%\n" + _("Downloads in progress:") + " " +
           wxString::Format("%ld", active);
}

wxString mTaskBarIcon::BandControlText(const mOptions &options) {
    wxString mode;
    switch (options.bandWidthOption.load()) {
    case BANDWIDTH_PER_DOWNLOAD: mode = _("Per Download"); break;
    case BANDWIDTH_GENERAL: mode = SharedLimitText(options.bandWidthGeneral.load()); break;
    default: mode = _("Unlimited"); break;
    }
    return _("Band control") + ": " + mode;
}

wxString mTaskBarIcon::SharedLimitText(long kBs) {
    return _("Active") + " (" + wxString::Format("%ld", kBs) + " kB/s)";
}

wxMenu *mTaskBarIcon::CreatePopupMenu() {
    auto *menu = new wxMenu;
    wxFrame *frame = context ? context->frame : nullptr;
    if (!frame)
        return menu;
    menu->Append(TRAY_MENU_SHOWHIDE, frame->IsShown() ? _("Hide the main window") : _("Show the main window"));
    menu->AppendSeparator();
    auto *item = new wxMenuItem(menu, TRAY_MENU_NEW, _("New download"));
    if (newBitmap.IsOk())
        item->SetBitmap(newBitmap);
    menu->Append(item);

    const wxString help = _("Just for this session. To change definitely go to \"Options\"");
    auto *band = new wxMenu;
    band->AppendRadioItem(TRAY_MENU_BAND_UNLIMITED, _("Unlimited"), help);
    const long general = context->options ? context->options->bandWidthGeneral.load() : 0;
    band->AppendRadioItem(TRAY_MENU_BAND_ACTIVE, SharedLimitText(general), help);
    band->AppendRadioItem(TRAY_MENU_BAND_PERDOWNLOAD, _("Per Download"), help);
    const int mode = context->options ? context->options->bandWidthOption.load() : BANDWIDTH_UNLIMITED;
    band->Check(mode == BANDWIDTH_PER_DOWNLOAD ? TRAY_MENU_BAND_PERDOWNLOAD
                : mode == BANDWIDTH_GENERAL    ? TRAY_MENU_BAND_ACTIVE
                                               : TRAY_MENU_BAND_UNLIMITED,
                true);
    menu->Append(TRAY_MENU_BANDCONTROL, _("Band control"), band);
    menu->AppendSeparator();
    item = new wxMenuItem(menu, TRAY_MENU_CLOSE, _("Close the program"));
    if (quitBitmap.IsOk())
        item->SetBitmap(quitBitmap);
    menu->Append(item);
    return menu;
}

void mTaskBarIcon::SetBandWidthMode(int mode) {
    if (!context || !context->frame || !context->options)
        return;
    // In memory only: the options dialog stores it when the user saves.
    context->options->bandWidthOption = mode;
    mViewTools::SetStatusText(context->frame, 2, BandControlText(*context->options));
}

void mTaskBarIcon::OnBandUnlimited(wxCommandEvent &) { SetBandWidthMode(BANDWIDTH_UNLIMITED); }

void mTaskBarIcon::OnBandControlOn(wxCommandEvent &) { SetBandWidthMode(BANDWIDTH_GENERAL); }

void mTaskBarIcon::OnBandControlPerDownload(wxCommandEvent &) { SetBandWidthMode(BANDWIDTH_PER_DOWNLOAD); }
