#ifndef TARNVALE_MODEL_MCONSTANTS_H
#define TARNVALE_MODEL_MCONSTANTS_H

#include <wx/string.h>

// The constants every subsystem shares: identity, configuration groups and
// keys, part-file names, the anonymous FTP login, colours and day names.
// Built before main() runs and never changed.

// An opaque RGB colour. The model links no GUI code, so the views turn it
// into the toolkit's colour where they draw.
struct mColour {
    unsigned char red = 0, green = 0, blue = 0;
    bool ok = false; // false: unset

    constexpr mColour() = default;
    constexpr mColour(unsigned char r, unsigned char g, unsigned char b)
        : red(r), green(g), blue(b), ok(true) {}
    bool operator==(const mColour &o) const {
        return ok == o.ok && red == o.red && green == o.green && blue == o.blue;
    }
    bool operator!=(const mColour &o) const { return !(*this == o); }
};

// Status codes of a download; also the index of its row's image.
enum {
    STATUS_STOPPED = 0,
    STATUS_ACTIVE = 1,
    STATUS_FINISHED = 2,
    STATUS_ERROR = 3,
    STATUS_QUEUE = 4,
    STATUS_SCHEDULE_QUEUE = 5
};

// Resume support of a download's server.
enum { RESTART_YES = 0, RESTART_NO = 1, RESTART_UNKNOWN = -1 };

// Bandwidth modes.
enum { BANDWIDTH_UNLIMITED = 0, BANDWIDTH_PER_DOWNLOAD = 1, BANDWIDTH_GENERAL = 2 };

// Start choices of a new download.
enum { START_MANUAL = 0, START_NOW = 1, START_SCHEDULE = 2 };

// A record has this many part slots.
enum { MAX_PARTS = 32 };

// Program identity, separators and markers.
extern const wxString PROGRAM_NAME;
extern const wxString VERSION;
extern const wxString TARNVALE_REG;
extern const wxString SEPARATOR_URL;
extern const wxString SEPARATOR_DIR;
extern const wxString STOPWITHOUTSAVINGSTOPSTATUS;

// Configuration groups.
extern const wxString FILES_REG;
extern const wxString INPROGRESS_REG;
extern const wxString FINISHED_REG;
extern const wxString BACK_DIR_REG;
extern const wxString CONFIG_REG;

// Keys of a download's group.
extern const wxString NAME_REG;
extern const wxString INDEX_REG;
extern const wxString STATUS_REG;
extern const wxString SCHEDULED_REG;
extern const wxString RESTART_REG;
extern const wxString PARTS_REG;
extern const wxString DESTINATION_REG;
extern const wxString TEMPDESTINATION_REG;
extern const wxString SIZE_REG;
extern const wxString SIZEPART_REG;
extern const wxString SIZECOMPLETED_REG;
extern const wxString SIZEPARTCOMPLETED_REG;
extern const wxString TIMEPASSED_REG;
extern const wxString PERCENTUAL_REG;
extern const wxString SPEED_REG;
extern const wxString URL_REG;
extern const wxString MD5_REG;
extern const wxString COMMENTS_REG;
extern const wxString REFERENCE_REG;
extern const wxString COMMAND_REG;
extern const wxString CONTENTTYPE_REG;
extern const wxString BANDWIDTH_REG;
extern const wxString START_REG;
extern const wxString END_REG;
extern const wxString USER_REG;
extern const wxString PASSWORD_REG;
extern const wxString NEED_TO_REGET_METALINK_REG;
extern const wxString METALINK_INDEX_REG;

// Keys of the group "config".
extern const wxString OPT_CURRENT_RELEASE;
extern const wxString OPT_LAST_NEW_RELEASE_CHECK;
extern const wxString OPT_ATTEMPTS_REG;
extern const wxString OPT_DIALOG_CLOSE_REG;
extern const wxString OPT_SIMULTANEOUS_REG;
extern const wxString OPT_ATTEMPTS_TIME_REG;
extern const wxString OPT_SHUTDOWN_REG;
extern const wxString OPT_DISCONNECT_REG;
extern const wxString OPT_TIMERINTERVAL_REG;
extern const wxString OPT_READBUFFERSIZE_REG;
extern const wxString OPT_RESTORE_MAINFRAME_REG;
extern const wxString OPT_HIDE_MAINFRAME_REG;
extern const wxString OPT_CHECK_FOR_UPDATES_REG;
extern const wxString OPT_PROGRESS_BAR_SHOW_REG;
extern const wxString OPT_GRAPH_SHOW_REG;
extern const wxString OPT_GRAPH_HOWMANYVALUES_REG;
extern const wxString OPT_GRAPH_REFRESHTIME_REG;
extern const wxString OPT_GRAPH_SCALE_REG;
extern const wxString OPT_GRAPH_TEXTAREA_REG;
extern const wxString OPT_GRAPH_HEIGHT_REG;
extern const wxString OPT_GRAPH_SPEEDFONTSIZE_REG;
extern const wxString OPT_GRAPH_COLORBACK_REG;
extern const wxString OPT_GRAPH_COLORGRID_REG;
extern const wxString OPT_GRAPH_COLORLINE_REG;
extern const wxString OPT_GRAPH_LINEWIDTH_REG;
extern const wxString OPT_GRAPH_COLORFONT_REG;
extern const wxString OPT_SHUTDOWN_CMD_REG;
extern const wxString OPT_DISCONNECT_CMD_REG;
extern const wxString OPT_DESTINATION_REG;
extern const wxString OPT_BROWSER_PATH_REG;
extern const wxString OPT_FILE_MANAGER_PATH_REG;
extern const wxString OPT_DOWNLOAD_PARTS_DEFAULT_DIR_REG;
extern const wxString OPT_SCHED_ACTIVATESCHEDULING_REG;
extern const wxString OPT_SCHED_STARTDATETIME_REG;
extern const wxString OPT_SCHED_FINISHDATETIME_REG;
extern const wxString OPT_SCHED_SCHEDULEEXCEPTION_START_REG;
extern const wxString OPT_SCHED_SCHEDULEEXCEPTION_FINISH_REG;
extern const wxString OPT_SCHED_SCHEDULEEXCEPTION_DAY_REG;
extern const wxString OPT_SCHED_SCHEDULEEXCEPTION_ISACTIVE_REG;
extern const wxString OPT_LAST_COMMAND_REG;
extern const wxString OPT_LAST_DESTINATION_REG;
extern const wxString OPT_LAST_NUMBER_OF_PARTS_REG;
extern const wxString OPT_LAST_START_OPTION_REG;
extern const wxString OPT_LAST_ONTOP_OPTION_REG;
extern const wxString OPT_REMEMBER_BOXNEW_OPTIONS_REG;
extern const wxString OPT_BAND_WIDTH_OPTION_REG;
extern const wxString OPT_BAND_WIDTH_GENERAL_REG;
extern const wxString OPT_TASKBAR_ICON_SIZE_REG;
extern const wxString OPT_LAST_BOXNEW_X_REG;
extern const wxString OPT_LAST_BOXNEW_Y_REG;
extern const wxString OPT_PROXY_REG;
extern const wxString OPT_PROXY_SERVER_REG;
extern const wxString OPT_PROXY_PORT_REG;
extern const wxString OPT_PROXY_USERNAME_REG;
extern const wxString OPT_PROXY_AUTHSTRING_REG;

// Language and window state, also in "config".
extern const wxString LANGUAGE_REG;
extern const wxString DETAILS_REG;
extern const wxString SIZE_X_REG;
extern const wxString SIZE_Y_REG;
extern const wxString POS_X_REG;
extern const wxString POS_Y_REG;
extern const wxString MAXIMIZED_REG;
extern const wxString SEPARATOR01_REG;
extern const wxString SEPARATOR02_REG;

// Part files, FTP login, log colours.
extern const wxString PREFIX;
extern const wxString EXT;
extern const wxString ANONYMOUS_USER;
extern const wxString ANONYMOUS_PASS;
extern const wxString HTMLERROR;
extern const wxString HTMLSERVER;
extern const wxString HTMLNORMAL;
extern const wxString HTMLBLACK;
extern const wxString LINE;
extern const wxString CRLF;

// Colours of the segmented progress bar (and three unused ones).
extern const mColour RED;
extern const mColour LIGHT_BLUE;
extern const mColour YELLOW;
extern const mColour BLUE;
extern const mColour GREEN;
extern const mColour LIGHT_GREEN;

// Weekday names of the schedule exceptions, index 0 = Sunday; shown through
// the message catalogue by whoever shows them.
extern const wxString days[7];

#endif
