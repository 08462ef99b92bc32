#ifndef TARNVALE_APP_MSIGNALCLOSE_H
#define TARNVALE_APP_MSIGNALCLOSE_H

class wxWindow;

// A desktop session ends its programs with SIGTERM or SIGHUP, a terminal
// with SIGINT: each becomes a close of the main window without confirmation,
// so the downloads are stopped and saved as by the user's own close.
//
// The signal handler only sets a flag (all it may safely do); a timer on the
// GUI thread looks at it every 100 ms and closes the window there. A second
// signal while the first is being handled ends the program at once, as
// without the handler.
class mSignalClose {
public:
    mSignalClose() = delete;

    // Installs the handlers for `frame`, which may be destroyed at any time
    // (the watch ends with it). GUI thread, once.
    static void Install(wxWindow *frame);
};

#endif
