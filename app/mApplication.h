#ifndef TARNVALE_APP_MAPPLICATION_H
#define TARNVALE_APP_MAPPLICATION_H

#include "app/mInstanceChannel.h"
#include "model/mDownloadList.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include <deque>
#include <functional>
#include <memory>

class mLocales;
class mMainFrame;
class mOptions;
class wxSingleInstanceChecker;
class wxThreadEvent;
class wxTimer;
class wxTimerEvent;
class wxFrame;
class wxSize;

// What start-up offers the new-download dialog for the addresses of the
// command line: the remembered dialog settings or the defaults, and the
// command line's own destination, comments and reference.
struct mStartPresets {
    int parts = 5;
    int startOption = START_NOW;
    bool onTop = false;
    wxString command;
    wxString destination;
    wxString comments;
    wxString reference;
};

// The application object: parses the command line, registers the built-in
// descriptions, loads the download list, builds and restores the main window
// and offers the command line's addresses to the new-download routine.
// GUI thread only, except the members that part threads reach (the download
// list and the thread-start lock), which say so themselves.
class mApplication : public wxApp {
public:
    mApplication();
    ~mApplication() override;

    bool OnInit() override; // exits the process with status 1 on a bad command line
    // Ends at once with status 0 when a running instance took this start's
    // command line; else runs the event loop.
    int OnRun() override;
    int OnExit() override;

    // One value of the group "config" per call, each opening and closing the
    // configuration file under its lock (blocks while a part thread renames).
    static wxString Configurations(int operation, const wxString &key, const wxString &value);
    static int Configurations(int operation, const wxString &key, int value);
    static long Configurations(int operation, const wxString &key, long value);

    // Installs the locale and the catalogue "tarnvale" of a stored language
    // code (0 = the system's language); an error box when the system lacks
    // the language, whose texts then stay untranslated.
    void SetLanguage(int storedCode);
    // The same on a given set of locales (the member above passes
    // `locales`; the main window calls this one).
    static void InstallLanguage(mLocales &locales, int storedCode);
    // At start-up, before any window: the language chosen in an earlier run
    // (its menu item is ticked, so its texts show too). The system's default
    // (0) makes no locale; one the system lacks gives a line on the standard
    // error, no box.
    static void RestoreLanguage(mLocales &locales);

    // The command-line table, on a parser that has not parsed yet.
    static void DescribeCommandLine(wxCmdLineParser &parser);
    // The parameters that are not empty, then the non-empty lines of the
    // "list" file (read quietly; a missing file adds nothing).
    static wxArrayString GatherAddresses(const wxCmdLineParser &parser);
    static mStartPresets StartPresets(const mOptions &options, const wxCmdLineParser &parser);
    // The same from given values; a null destination takes the settings'.
    static mStartPresets StartPresets(const mOptions &options, const wxString *destination,
                                      const wxString &comments, const wxString &reference);
    // The directories the catalogues are looked for in: "languages" in the
    // current directory and beside the installed program.
    static wxArrayString CatalogueDirectories();

    mDownloadList downloadList;              // any thread through its own lock
    mMainFrame *mainFrame = nullptr;         // set once constructed
    bool loadingBehind = false;              // the start's worker may still be loading the list
    std::unique_ptr<wxCmdLineParser> cmdParser;
    wxCriticalSection threadStartLock;       // held around each part thread's start
    wxIcon appIcon;
    std::unique_ptr<mLocales> locales;       // every locale made; kept to the end

    // The single-instance channel (mApplicationInstance.cpp). One instance
    // per user and configuration file: a second start hands its command line
    // over the user's private socket and ends.
    //
    // True when a running instance took this start's command line.
    bool NewInstance();
    // Becomes the instance: takes the configuration file's instance lock and
    // opens the channel. False when this start does not: the instance that
    // holds the lock took the hand-over meanwhile (`handedOver`), or, after
    // saying so on the standard error and in a box, took none within a few
    // seconds.
    bool TakeInstance();
    // What a second start sends for a parsed command line: the addresses of
    // its parameters and list file, its destination made absolute, and a
    // new id.
    static mInstanceMessage InstanceMessage(const wxCmdLineParser &parser);
    // The running instance's handling of a message that it accepted: offers
    // the addresses in the new-download dialog, or shows a hidden window.
    void HandleInstanceMessage(const mInstanceMessage &message);
    std::unique_ptr<mServer> ipcServer;

    // Shows a small window first, so the toolkit knows the window manager's
    // frame sizes before the first real window shows, and runs `meanwhile`
    // while the window manager frames it (GUI thread; then lets events run
    // for up to two seconds).
    static void LearnWindowDecorations(const std::function<void()> &meanwhile = {});

private:
    static void AwaitFrameSizes(wxFrame *probe, const wxSize &asked);
    // The plain start: the window shows while a worker loads the stored
    // downloads (mStartLoad), then its lists fill.
    void StartWhileLoading();
    void MakeMainFrame(bool listsFollow);
    void RestoreWindowState();
    void OnInstanceMessage(wxThreadEvent &event);
    void OnPendingInstanceMessages(wxTimerEvent &event);
    void ServePendingInstanceMessages();
    // This start's message, made once: every attempt sends the same id.
    const mInstanceMessage &HandOverMessage();
    std::unique_ptr<mInstanceMessage> handOverMessage;
    bool handedOver = false; // a running instance took this start's message
    mTakenMessages takenMessages;
    std::unique_ptr<wxSingleInstanceChecker> instanceLock;
    std::deque<mInstanceMessage> pendingInstanceMessages; // accepted, waiting for modal dialogs to close
    std::unique_ptr<wxTimer> pendingInstanceTimer;
};

wxDECLARE_APP(mApplication);

#endif
