#ifndef TARNVALE_TESTS_APP_APPTESTSUPPORT_H
#define TARNVALE_TESTS_APP_APPTESTSUPPORT_H

#include "app/mAppStarter.h"
#include "app/mMainFrame.h"
#include "model/mDownloadList.h"
#include "support/GuiEvents.h"
#include "support/WxPrint.h"

#include <wx/string.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <functional>
#include <string>

// The real main window over its own download list, as start-up builds it
// (without a tray icon unless asked), for one test. Its timer is stopped:
// the test ticks.
class AppWindow {
public:
    explicit AppWindow(bool noTray = true);
    ~AppWindow();

    template <class T> T *Find(const char *name) const {
        return wxDynamicCast(frame->FindWindow(XRCID(name)), T);
    }
    mDownloadFile *Record(int position) const;
    // Ticks by hand until `done` holds or the time is up.
    bool TickUntil(const std::function<bool()> &done, int milliseconds = 15000);

    mDownloadList downloads;
    wxCriticalSection threadStartLock;
    mMainFrame *frame;
};

// A start routine whose part threads (counted like the program's) wait at
// their start until `go` (five seconds at most), so a tick or a close meets
// downloads started but not yet running.
class HeldStarter : public mAppStarter {
public:
    explicit HeldStarter(AppWindow &app);
    std::atomic<bool> go{false};

protected:
    mDownloadThread *NewPartThread(mDownloadFile *record, int index) override;

private:
    AppWindow &app;
};

// A queued download of a local file `name` (100,000 bytes, in the test's
// home) that the tick it gets starts with `held` as the start routine: its
// part thread waits for `held->go`. The frame owns `held`.
mDownloadFile *StartHeldDownload(AppWindow &app, HeldStarter *held, const wxString &name);

// Presses the button `id` inside `window` as a click on it would (its own
// click event, from the button); false when the window holds no such button.
bool PressButton(wxWindow &window, int id);

class DialogScript;
class wxDialog;

// Runs the next native directory or file chooser for real and picks `path`
// in it, as a user would: the native chooser tells its choice only when it
// is accepted in the window itself.
class NativeChoice {
public:
    enum Kind { DIRECTORY, FILE };
    NativeChoice(DialogScript &script, const wxString &path, Kind kind);

private:
    void Step();

    wxString path;
    Kind kind;
    wxDialog *chooser = nullptr;
    int step = 0;
    wxTimer timer;
};

// A file of `size` bytes of a repeating pattern in the test's home.
wxString MakeSourceFile(const wxString &name, size_t size);
std::string FileBytes(const wxString &path);

#endif
