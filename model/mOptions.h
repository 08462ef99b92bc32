#ifndef TARNVALE_MODEL_MOPTIONS_H
#define TARNVALE_MODEL_MOPTIONS_H

#include "model/mConstants.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <atomic>
#include <mutex>

// One weekly exception of the schedule window.
struct mScheduleException {
    wxString start;     // HH:MM in force
    wxString finish;    // HH:MM in force
    wxString newStart;  // pending edit of the options dialog; "" = not in use
    wxString newFinish;
    int day = 0;        // weekday in force, 0 = Sunday
    int newDay = 0;
    int isActive = 0;
};

// The proxy settings as one consistent copy: part threads read them while
// the options dialog may change them.
struct mProxySettings {
    bool use = false;
    wxString server;
    wxString port;
    wxString username;
    wxString authString; // the whole Proxy-Authorization value, "Basic ..."
};

// The settings record, held by the main window and stored in the group
// "config". Only the GUI thread writes it. The fields that running part
// threads read (attempts, pause, read size, bandwidth, proxy) are atomics
// or sit behind the proxy accessors; everything else is GUI-thread only.
class mOptions {
public:
    mOptions() = default;
    mOptions(const mOptions &) = delete;
    mOptions &operator=(const mOptions &) = delete;

    wxString currentRelease;
    wxDateTime lastNewReleaseCheck;
    std::atomic<int> attempts{0};
    bool closeDialog = false;
    int simultaneous = 0;
    std::atomic<int> attemptsTime{0};
    bool sessionShutdown = false;
    bool sessionDisconnect = false;
    bool shutdown = false;
    bool disconnect = false;
    int timerInterval = 0;
    std::atomic<int> readBufferSize{0};
    bool restoreMainFrame = false;
    bool hideMainFrame = false;
    bool checkForUpdates = false;
    bool progressBarShow = false;
    bool graphShow = false;
    int graphHowManyValues = 0;
    int graphRefreshTime = 0;
    int graphScale = 0;
    int graphTextArea = 0;
    int graphHeight = 0;
    int graphSpeedFontSize = 0;
    mColour graphBackgroundColor;
    mColour graphGridColor;
    mColour graphLineColor;
    int graphLineWidth = 0;
    mColour graphFontColor;
    wxString shutdownCmd;
    wxString disconnectCmd;
    wxString dirDestination;
    wxString browserPath;
    wxString fileManagerPath;
    wxString downloadPartsDefaultDir;
    bool activateScheduling = false;
    wxDateTime schedStartDateTime;
    wxDateTime schedFinishDateTime;
    mScheduleException scheduleException[9];
    bool exceptionsChanged = false;
    wxString lastCommand;
    wxString lastDestination;
    int lastNumberOfParts = 0;
    int lastStartOption = 0;
    int lastOnTopOption = 0;
    bool rememberBoxNewOptions = false;
    std::atomic<int> bandWidthOption{BANDWIDTH_UNLIMITED};
    std::atomic<long> bandWidthGeneral{0};
    int taskBarIconSize = 0;
    int lastBoxNewX = 0;
    int lastBoxNewY = 0;

    // Any thread.
    mProxySettings GetProxy() const;
    bool ProxyUse() const { return proxyUse; }
    // GUI thread.
    void SetProxy(const mProxySettings &proxy);
    // Stores the five proxy keys, the authorization value protected.
    void SaveProxy() const;

    // Fills every stored member from "config" with its default, one key at a
    // time (GUI thread, at the main window's construction). Loaded numbers
    // that would break the program are brought into the options dialog's
    // ranges.
    void Load();

    // Applies the exception entries' pending fields and clears
    // exceptionsChanged (the main window's timer).
    void ApplyPendingExceptions();

    // "RRR-GGG-BBB"; a component that is not a number from 0 to 255 takes
    // the fallback's.
    static mColour ParseColour(const wxString &text, const mColour &fallback);
    static wxString ColourText(const mColour &colour);

private:
    mutable std::mutex proxyLock;
    std::atomic<bool> proxyUse{false};
    wxString proxyServer;
    wxString proxyPort;
    wxString proxyUsername;
    wxString proxyAuthString; // plain in memory, protected in the file
};

// The main window's geometry in "config": written by the window when it is
// destroyed, read at start-up.
struct mWindowState {
    int details = -1;
    int width = -1;
    int height = -1;
    int posx = -1;
    int posy = -1;
    int maximized = 0;
    int separator01 = -1;
    int separator02 = -1;

    void Load();
    // Writes what the window's state allows: the sashes only while the
    // details area shows, the geometry only when neither minimised nor
    // maximised, the maximised mark unless minimised.
    void Store(bool detailsShown, bool minimised, bool maximised) const;
};

#endif
