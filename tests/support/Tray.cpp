/*
 * Starts a system tray and a window manager as child processes for the lifetime of an object,
 * pumping events while they come and go.
 */
#include "support/Tray.h"

#include "support/GuiEvents.h"

#include <wx/taskbar.h>
#include <wx/utils.h>

namespace {

long Start(const wchar_t *command) {
    const wchar_t *argv[] = {L"/bin/sh", L"-c", command, nullptr};
    return wxExecute(argv, wxEXEC_ASYNC);
}

} // namespace

Tray::Tray() {
    // With exec the shell is replaced by trayer, so pid is trayer's own and the destructor's
    // SIGTERM reaches it.
    pid = Start(L"exec trayer --edge top --align right --widthtype pixel --width 200 "
                L"--heighttype pixel --height 32 >/dev/null 2>&1");
    RunEventsFor(10000, [] { return wxTaskBarIcon::IsAvailable(); });
}

Tray::~Tray() {
    if (pid > 0)
        wxKill(pid, wxSIGTERM);
    // Waits for the tray to vanish, so that a later test does not still find it.
    RunEventsFor(10000, [] { return !wxTaskBarIcon::IsAvailable(); });
}

bool Tray::Running() const { return pid > 0 && wxTaskBarIcon::IsAvailable(); }

WindowManager::WindowManager() {
    pid = Start(L"exec openbox >/dev/null 2>&1");
    RunEventsFor(1000); // it takes the display's windows over
}

WindowManager::~WindowManager() {
    if (pid > 0)
        wxKill(pid, wxSIGTERM);
    RunEventsFor(500);
}
