/*
 * Gives the program's shared texts, configuration keys and colours their values. The include is
 * needed for linking: a const at namespace scope is private to its file unless an extern
 * declaration comes first, and the header supplies that. The strings are built at start-up in the
 * order written here, but the order between source files is not fixed, so the initialiser of a
 * global elsewhere must not read them.
 */
#include "model/mConstants.h"

#include <wx/translation.h>

const wxString PROGRAM_NAME = "Tarnvale";
const wxString VERSION = "0.6.0";
const wxString TARNVALE_REG = "Tarnvale";
const wxString SEPARATOR_URL = "/";
const wxString SEPARATOR_DIR = "/";
const wxString STOPWITHOUTSAVINGSTOPSTATUS = "STOPWITHOUTSAVINGSTOPSTATUS";

const wxString FILES_REG = "files";
// Repeats the text of FILES_REG as its first path step, as FINISHED_REG does; renaming that group
// means changing all three.
const wxString INPROGRESS_REG = "files/inprogress";
const wxString FINISHED_REG = "files/finished";
const wxString BACK_DIR_REG = "..";
const wxString CONFIG_REG = "config";

// These texts are the stored format: after a change here, a value saved under the old key is not
// found under the new one.
const wxString NAME_REG = "name";
const wxString INDEX_REG = "index";
const wxString STATUS_REG = "status";
const wxString SCHEDULED_REG = "scheduled";
const wxString RESTART_REG = "restart";
const wxString PARTS_REG = "parts";
const wxString DESTINATION_REG = "destination";
const wxString TEMPDESTINATION_REG = "tempdestination";
const wxString SIZE_REG = "size";
const wxString SIZEPART_REG = "sizepart";
const wxString SIZECOMPLETED_REG = "sizecompleted";
const wxString SIZEPARTCOMPLETED_REG = "sizepartcompleted";
const wxString TIMEPASSED_REG = "timepassed";
const wxString PERCENTUAL_REG = "percentual";
const wxString SPEED_REG = "speed";
const wxString URL_REG = "url";
const wxString MD5_REG = "md5";
const wxString COMMENTS_REG = "comments";
const wxString REFERENCE_REG = "reference";
const wxString COMMAND_REG = "command";
const wxString CONTENTTYPE_REG = "contenttype";
const wxString BANDWIDTH_REG = "bandwidth";
const wxString START_REG = "date_start";
const wxString END_REG = "date_end";
const wxString USER_REG = "user";
const wxString PASSWORD_REG = "password";
const wxString NEED_TO_REGET_METALINK_REG = "needtoregetmetalink";
const wxString METALINK_INDEX_REG = "metalinkindex";

// A constant's name may differ from its key: OPT_DIALOG_CLOSE_REG is "closewindow" and
// OPT_DESTINATION_REG is "dirdestination". Search a configuration file for the text on the right.
const wxString OPT_CURRENT_RELEASE = "currentrelease";
const wxString OPT_LAST_NEW_RELEASE_CHECK = "lastnewreleasecheck";
const wxString OPT_ATTEMPTS_REG = "attempts";
const wxString OPT_DIALOG_CLOSE_REG = "closewindow";
const wxString OPT_SIMULTANEOUS_REG = "simultaneous";
const wxString OPT_ATTEMPTS_TIME_REG = "attemptstime";
const wxString OPT_SHUTDOWN_REG = "shutdown";
const wxString OPT_DISCONNECT_REG = "disconnect";
const wxString OPT_TIMERINTERVAL_REG = "timerinterval";
const wxString OPT_READBUFFERSIZE_REG = "readbuffersize";
const wxString OPT_RESTORE_MAINFRAME_REG = "restoremainframe";
const wxString OPT_HIDE_MAINFRAME_REG = "hidemainframe";
const wxString OPT_CHECK_FOR_UPDATES_REG = "checkforupdates";
const wxString OPT_PROGRESS_BAR_SHOW_REG = "progressbarshow";
const wxString OPT_GRAPH_SHOW_REG = "graphshow";
const wxString OPT_GRAPH_HOWMANYVALUES_REG = "graphhowmanyvalues";
const wxString OPT_GRAPH_REFRESHTIME_REG = "graphrefreshtime";
const wxString OPT_GRAPH_SCALE_REG = "graphscale";
const wxString OPT_GRAPH_TEXTAREA_REG = "graphtextarea";
const wxString OPT_GRAPH_HEIGHT_REG = "graphheight";
const wxString OPT_GRAPH_SPEEDFONTSIZE_REG = "graphspeedfontsize";
const wxString OPT_GRAPH_COLORBACK_REG = "graphcolorbackground";
const wxString OPT_GRAPH_COLORGRID_REG = "graphcolorgrid";
const wxString OPT_GRAPH_COLORLINE_REG = "graphcolorline";
const wxString OPT_GRAPH_LINEWIDTH_REG = "graphlinewidth";
const wxString OPT_GRAPH_COLORFONT_REG = "graphcolorfont";
const wxString OPT_SHUTDOWN_CMD_REG = "shutdowncmd";
const wxString OPT_DISCONNECT_CMD_REG = "disconnectcmd";
const wxString OPT_DESTINATION_REG = "dirdestination";
const wxString OPT_BROWSER_PATH_REG = "browserpath";
const wxString OPT_FILE_MANAGER_PATH_REG = "filemanagerpath";
const wxString OPT_DOWNLOAD_PARTS_DEFAULT_DIR_REG = "downloadpartsdefaultdir";
const wxString OPT_SCHED_ACTIVATESCHEDULING_REG = "activatescheduling";
const wxString OPT_SCHED_STARTDATETIME_REG = "schedstartdatetime";
const wxString OPT_SCHED_FINISHDATETIME_REG = "schedfinishdatetime";
const wxString OPT_SCHED_SCHEDULEEXCEPTION_START_REG = "scheduleexceptionstart";
const wxString OPT_SCHED_SCHEDULEEXCEPTION_FINISH_REG = "scheduleexceptionfinish";
const wxString OPT_SCHED_SCHEDULEEXCEPTION_DAY_REG = "scheduleexceptionday";
const wxString OPT_SCHED_SCHEDULEEXCEPTION_ISACTIVE_REG = "scheduleexceptionisactive";
const wxString OPT_LAST_COMMAND_REG = "lastcommand";
const wxString OPT_LAST_DESTINATION_REG = "lastdestination";
const wxString OPT_LAST_NUMBER_OF_PARTS_REG = "lastnumberofparts";
const wxString OPT_LAST_START_OPTION_REG = "laststartoption";
const wxString OPT_LAST_ONTOP_OPTION_REG = "lastontopoption";
const wxString OPT_REMEMBER_BOXNEW_OPTIONS_REG = "rememberboxnewoptions";
const wxString OPT_BAND_WIDTH_OPTION_REG = "bandwidthoption";
const wxString OPT_BAND_WIDTH_GENERAL_REG = "bandwidthgeneral";
const wxString OPT_TASKBAR_ICON_SIZE_REG = "taskbariconsize";
const wxString OPT_LAST_BOXNEW_X_REG = "lastboxnew_x";
const wxString OPT_LAST_BOXNEW_Y_REG = "lastboxnew_y";
const wxString OPT_PROXY_REG = "proxyuse";
const wxString OPT_PROXY_SERVER_REG = "proxyserver";
const wxString OPT_PROXY_PORT_REG = "proxyport";
const wxString OPT_PROXY_USERNAME_REG = "proxyusername";
const wxString OPT_PROXY_AUTHSTRING_REG = "proxyauthstring";

// These share a group with the OPT_ keys above, so a new key must differ from both sets; "height"
// here and "graphheight" there are separate entries.
const wxString LANGUAGE_REG = "language";
const wxString DETAILS_REG = "details";
const wxString SIZE_X_REG = "width";
const wxString SIZE_Y_REG = "height";
const wxString POS_X_REG = "posx";
const wxString POS_Y_REG = "posy";
const wxString MAXIMIZED_REG = "maximized";
const wxString SEPARATOR01_REG = "separator01position";
const wxString SEPARATOR02_REG = "separator02position";

const wxString PREFIX = ".";
const wxString EXT = ".tarnvale";
const wxString ANONYMOUS_USER = "anonymous";
// By FTP convention an anonymous login sends an e-mail address as its password.
const wxString ANONYMOUS_PASS = "tarnvale@example.org";
const wxString HTMLERROR = "#FF0030";
const wxString HTMLSERVER = "#009865";
// The same colour as BLUE below: hex 2f is 47 and 5e is 94.
const wxString HTMLNORMAL = "#002f5e";
const wxString HTMLBLACK = "#000000";
const wxString LINE = "-";
// Bytes 13 and 10 on every platform, the line end HTTP and FTP use, whatever the system's own is.
const wxString CRLF = "\r\n";

// This constructor sets ok, so even black made with it differs from an unset mColour. It is
// constexpr with literal arguments, so these values are in place before start-up code runs, unlike
// the strings above.
const mColour RED(255, 0, 30);
const mColour LIGHT_BLUE(0, 0, 200);
const mColour YELLOW(250, 230, 24);
const mColour BLUE(0, 47, 94);
const mColour GREEN(0, 98, 65);
const mColour LIGHT_GREEN(0, 181, 0);

// wxTRANSLATE only marks a text for the catalogue tools: days[0] holds the English "Sundays". No
// locale is loaded yet when these are built, so the name must be looked up when shown, for example
// with wxGetTranslation.
const wxString days[7] = {wxTRANSLATE("Sundays"),   wxTRANSLATE("Mondays"), wxTRANSLATE("Tuesdays"),
                          wxTRANSLATE("Wednesdays"), wxTRANSLATE("Thursdays"), wxTRANSLATE("Fridays"),
                          wxTRANSLATE("Saturdays")};
