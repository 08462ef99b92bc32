/*
 * Moves the program's settings between the configuration store and memory. Loading reads one key
 * after another, replaces a missing value with a default, caps or raises many of the numbers, and
 * ends by publishing the proxy settings and the per-session flags. The proxy fields pass through a
 * mutex as one group, in both directions, because other threads copy them. Schedule exceptions
 * take a second step: pending values come into force only when they are applied. The window's
 * geometry has its own load and store, which leave out keys that the window's state makes
 * meaningless.
 */
#include "model/mOptions.h"

#include "model/mConfiguration.h"

#include <wx/utils.h>

#include <algorithm>

namespace {

// On a read the third argument is the default; SaveProxy passes the value to store in the same
// place with CONFIG_WRITE.
wxString ReadText(const wxString &key, const wxString &fallback) {
    return mConfiguration::Configurations(CONFIG_READ, key, fallback);
}

int ReadInt(const wxString &key, int fallback) {
    return mConfiguration::Configurations(CONFIG_READ, key, fallback);
}

// Flags are stored as integers, so any stored number except 0 reads as true.
bool ReadBool(const wxString &key, bool fallback) { return ReadInt(key, fallback ? 1 : 0) != 0; }

long ReadLong(const wxString &key, long fallback) {
    return mConfiguration::Configurations(CONFIG_READ, key, fallback);
}

// wxDateTime takes a wxLongLong as milliseconds since 1970. The conversion comes before the
// multiplication, which would overflow where long has 32 bits.
wxDateTime Moment(long seconds) { return wxDateTime(wxLongLong(seconds) * 1000); }

// Values of 0 or less would hang the timer or the graph, or divide by zero:
// they come back at the low end of the options dialog's range. Values above
// its top (a read buffer of 2 GB per part, a timer that never ticks) come
// back at the top.
int InRange(int value, int minimum, int maximum) {
    // With the range 100 to 1000, 0 gives 100 and 5000 gives 1000, while 50 stays 50: a small
    // positive value is not raised.
    return value <= 0 ? minimum : std::min(value, maximum);
}

const mColour BLACK_DEFAULT(0, 0, 0);
const mColour GREEN_DEFAULT(0, 255, 0);
const mColour RED_DEFAULT(255, 0, 0);
const mColour BLUE_DEFAULT(0, 0, 255);

} // namespace

// All five fields are copied under one lock, so a server never comes paired with the port of a
// different SetProxy call.
mProxySettings mOptions::GetProxy() const {
    std::lock_guard<std::mutex> guard(proxyLock);
    mProxySettings proxy;
    proxy.use = proxyUse;
    proxy.server = proxyServer;
    proxy.port = proxyPort;
    proxy.username = proxyUsername;
    proxy.authString = proxyAuthString;
    return proxy;
}

void mOptions::SetProxy(const mProxySettings &proxy) {
    std::lock_guard<std::mutex> guard(proxyLock);
    proxyServer = proxy.server;
    proxyPort = proxy.port;
    proxyUsername = proxy.username;
    proxyAuthString = proxy.authString;
    // The flag is atomic because ProxyUse() reads it without the lock. Code that needs the flag
    // together with the address should take both from one GetProxy() copy.
    proxyUse = proxy.use;
}

void mOptions::SaveProxy() const {
    // Working from a copy means proxyLock is already released while the configuration is written,
    // so part threads calling GetProxy() do not wait for it.
    const mProxySettings proxy = GetProxy();
    mConfiguration::Configurations(CONFIG_WRITE, OPT_PROXY_REG, proxy.use ? 1 : 0);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_PROXY_SERVER_REG, proxy.server);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_PROXY_PORT_REG, proxy.port);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_PROXY_USERNAME_REG, proxy.username);
    // The stored form has to be read before the write below replaces it, since mProtectSecret is
    // given both the new plain value and the old stored one.
    const wxString previous = mConfiguration::Configurations(CONFIG_READ, OPT_PROXY_AUTHSTRING_REG, wxString());
    mConfiguration::Configurations(CONFIG_WRITE, OPT_PROXY_AUTHSTRING_REG,
                                   mProtectSecret(proxy.authString, previous));
}

void mOptions::Load() {
    const wxString home = wxGetHomeDir();
    // Taken once, so that a schedule with neither time stored starts and finishes at the same
    // second.
    const long now = static_cast<long>(wxDateTime::Now().GetTicks());

    currentRelease = ReadText(OPT_CURRENT_RELEASE, VERSION);
    lastNewReleaseCheck = Moment(ReadInt(OPT_LAST_NEW_RELEASE_CHECK, 0));
    closeDialog = ReadBool(OPT_DIALOG_CLOSE_REG, true);
    rememberBoxNewOptions = ReadBool(OPT_REMEMBER_BOXNEW_OPTIONS_REG, true);
    dirDestination = ReadText(OPT_DESTINATION_REG, home);
    fileManagerPath = ReadText(OPT_FILE_MANAGER_PATH_REG, "/usr/bin/nautilus");
    browserPath = ReadText(OPT_BROWSER_PATH_REG, "/usr/bin/firefox");
    shutdownCmd = ReadText(OPT_SHUTDOWN_CMD_REG, "sudo /sbin/shutdown -h now");
    disconnectCmd = ReadText(OPT_DISCONNECT_CMD_REG, "/usr/bin/poff");
    downloadPartsDefaultDir = ReadText(OPT_DOWNLOAD_PARTS_DEFAULT_DIR_REG, home);
    attempts = std::min(ReadInt(OPT_ATTEMPTS_REG, 999), 1000);
    attemptsTime = std::min(ReadInt(OPT_ATTEMPTS_TIME_REG, 5), 100);
    // Unlike InRange, this lets 0 stand: -3 becomes 0, 0 stays 0 and 250 becomes 100.
    simultaneous = std::min(std::max(ReadInt(OPT_SIMULTANEOUS_REG, 5), 0), 100);
    shutdown = ReadBool(OPT_SHUTDOWN_REG, false);
    disconnect = ReadBool(OPT_DISCONNECT_REG, false);
    timerInterval = InRange(ReadInt(OPT_TIMERINTERVAL_REG, 500), 100, 1000);
    readBufferSize = InRange(ReadInt(OPT_READBUFFERSIZE_REG, 1024), 1024, 10240);
    restoreMainFrame = ReadBool(OPT_RESTORE_MAINFRAME_REG, true);
    hideMainFrame = ReadBool(OPT_HIDE_MAINFRAME_REG, false);
    checkForUpdates = ReadBool(OPT_CHECK_FOR_UPDATES_REG, true);
    progressBarShow = ReadBool(OPT_PROGRESS_BAR_SHOW_REG, true);
    graphShow = ReadBool(OPT_GRAPH_SHOW_REG, true);
    graphHowManyValues = InRange(ReadInt(OPT_GRAPH_HOWMANYVALUES_REG, 300), 50, 1000);
    graphRefreshTime = InRange(ReadInt(OPT_GRAPH_REFRESHTIME_REG, 1000), 50, 2000);
    graphScale = InRange(ReadInt(OPT_GRAPH_SCALE_REG, 200), 1, 100000);
    graphTextArea = InRange(ReadInt(OPT_GRAPH_TEXTAREA_REG, 80), 20, 200);
    graphSpeedFontSize = InRange(ReadInt(OPT_GRAPH_SPEEDFONTSIZE_REG, 18), 10, 30);
    graphHeight = InRange(ReadInt(OPT_GRAPH_HEIGHT_REG, 48), 40, 200);
    graphLineWidth = InRange(ReadInt(OPT_GRAPH_LINEWIDTH_REG, 3), 1, 10);
    // A missing colour reads as an empty text, from which ParseColour takes all three components
    // of the default.
    graphBackgroundColor = ParseColour(ReadText(OPT_GRAPH_COLORBACK_REG, ""), BLACK_DEFAULT);
    graphGridColor = ParseColour(ReadText(OPT_GRAPH_COLORGRID_REG, ""), GREEN_DEFAULT);
    graphLineColor = ParseColour(ReadText(OPT_GRAPH_COLORLINE_REG, ""), RED_DEFAULT);
    graphFontColor = ParseColour(ReadText(OPT_GRAPH_COLORFONT_REG, ""), BLUE_DEFAULT);
    activateScheduling = ReadBool(OPT_SCHED_ACTIVATESCHEDULING_REG, false);
    schedStartDateTime = Moment(ReadLong(OPT_SCHED_STARTDATETIME_REG, now));
    schedFinishDateTime = Moment(ReadLong(OPT_SCHED_FINISHDATETIME_REG, now));
    exceptionsChanged = false;
    // The bound must match the size of scheduleException. Each entry's keys end in its index, "0"
    // to "8", so reordering entries would change which stored values they get.
    for (int i = 0; i < 9; ++i) {
        mScheduleException &entry = scheduleException[i];
        const wxString suffix = wxString::Format("%d", i);
        entry.isActive = ReadInt(OPT_SCHED_SCHEDULEEXCEPTION_ISACTIVE_REG + suffix, 0);
        entry.start = ReadText(OPT_SCHED_SCHEDULEEXCEPTION_START_REG + suffix, "00:00");
        entry.finish = ReadText(OPT_SCHED_SCHEDULEEXCEPTION_FINISH_REG + suffix, "00:00");
        entry.day = ReadInt(OPT_SCHED_SCHEDULEEXCEPTION_DAY_REG + suffix, 0);
        // The pending fields start out empty, so ApplyPendingExceptions() called right after
        // loading would switch off all entries. Entries that are to stay need their pending fields
        // filled first.
        entry.newDay = 0;
        entry.newStart.clear();
        entry.newFinish.clear();
    }
    lastBoxNewX = ReadInt(OPT_LAST_BOXNEW_X_REG, 200);
    lastBoxNewY = ReadInt(OPT_LAST_BOXNEW_Y_REG, 200);
    lastCommand = ReadText(OPT_LAST_COMMAND_REG, "");
    // Falls back to dirDestination, which must therefore be loaded earlier.
    lastDestination = ReadText(OPT_LAST_DESTINATION_REG, dirDestination);
    lastNumberOfParts = ReadInt(OPT_LAST_NUMBER_OF_PARTS_REG, 5);
    lastStartOption = ReadInt(OPT_LAST_START_OPTION_REG, START_NOW);
    lastOnTopOption = ReadInt(OPT_LAST_ONTOP_OPTION_REG, 0);
    bandWidthOption = ReadInt(OPT_BAND_WIDTH_OPTION_REG, BANDWIDTH_UNLIMITED);
    bandWidthGeneral = ReadLong(OPT_BAND_WIDTH_GENERAL_REG, 20);
    taskBarIconSize = ReadInt(OPT_TASKBAR_ICON_SIZE_REG, 32);

    // Gathered in a local record first, so that other threads see the old settings or the complete
    // new ones, never a half-loaded mixture.
    mProxySettings proxy;
    proxy.use = ReadBool(OPT_PROXY_REG, false);
    proxy.server = ReadText(OPT_PROXY_SERVER_REG, "");
    proxy.port = ReadText(OPT_PROXY_PORT_REG, "");
    proxy.username = ReadText(OPT_PROXY_USERNAME_REG, "");
    proxy.authString = mUnprotectSecret(ReadText(OPT_PROXY_AUTHSTRING_REG, ""));
    SetProxy(proxy);

    // The session flags begin as copies of the stored ones, so this has to follow the reading of
    // both.
    sessionShutdown = shutdown;
    sessionDisconnect = disconnect;
}

// An entry without a pending start is only marked inactive; its old times and day remain. The
// pending fields are not cleared, so applying them twice gives the same result.
void mOptions::ApplyPendingExceptions() {
    exceptionsChanged = false;
    for (mScheduleException &entry : scheduleException) {
        if (entry.newStart.empty()) {
            entry.isActive = 0;
            continue;
        }
        entry.start = entry.newStart;
        entry.finish = entry.newFinish;
        entry.day = entry.newDay;
        entry.isActive = 1;
    }
}

// Reads three characters at offsets 0, 4 and 8 without looking at the separators. "300-128-000"
// takes red from the fallback, then 128 and 0. "12-34-56" gives the pieces "12-", "4-5" and "", so
// the whole fallback comes back.
mColour mOptions::ParseColour(const wxString &text, const mColour &fallback) {
    auto component = [&text](size_t at, unsigned char fallbackValue) {
        int value;
        const wxString piece = text.Mid(at, 3);
        // Only plain digits count: " 12" or "+12" are not a colour text.
        if (piece.empty() || !piece.IsNumber() || piece[0] == '-' || piece[0] == '+' ||
            !mParseInt(piece, &value) || value < 0 || value > 255)
            return fallbackValue;
        // The cast also keeps both return statements of the lambda at one type, which its deduced
        // return type requires.
        return static_cast<unsigned char>(value);
    };
    return mColour(component(0, fallback.red), component(4, fallback.green), component(8, fallback.blue));
}

wxString mOptions::ColourText(const mColour &colour) {
    // Padding to three digits puts the components where ParseColour looks for them: 7, 0, 255
    // becomes "007-000-255".
    return wxString::Format("%.3d-%.3d-%.3d", int(colour.red), int(colour.green), int(colour.blue));
}

void mWindowState::Load() {
    auto read = [](const wxString &key, int fallback) {
        return mConfiguration::Configurations(CONFIG_READ, key, fallback);
    };
    // -1 stands for a value not stored yet. For details it differs from 0, which Store writes for
    // a hidden area.
    posx = read(POS_X_REG, -1);
    posy = read(POS_Y_REG, -1);
    width = read(SIZE_X_REG, -1);
    height = read(SIZE_Y_REG, -1);
    maximized = read(MAXIMIZED_REG, 0);
    separator01 = read(SEPARATOR01_REG, -1);
    separator02 = read(SEPARATOR02_REG, -1);
    details = read(DETAILS_REG, -1);
}

// Sizes, position and sashes come from the members, so the caller must bring those up to date
// first. A skipped key keeps its earlier value: after a stored width of 800, closing maximised
// leaves 800 in place and only sets the mark, so the normal size survives.
void mWindowState::Store(bool detailsShown, bool minimised, bool maximised) const {
    auto write = [](const wxString &key, int value) {
        mConfiguration::Configurations(CONFIG_WRITE, key, value);
    };
    write(DETAILS_REG, detailsShown ? 1 : 0);
    if (detailsShown) {
        write(SEPARATOR01_REG, separator01);
        write(SEPARATOR02_REG, separator02);
    }
    if (!minimised && !maximised) {
        write(SIZE_X_REG, width);
        write(SIZE_Y_REG, height);
        write(POS_X_REG, posx);
        write(POS_Y_REG, posy);
    }
    if (!minimised)
        write(MAXIMIZED_REG, maximised ? 1 : 0);
}
