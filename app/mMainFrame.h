#ifndef TARNVALE_APP_MMAINFRAME_H
#define TARNVALE_APP_MMAINFRAME_H

#include "model/mOptions.h"
#include "views/mGraphPoints.h"
#include "views/mViewContext.h"

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <unordered_map>

class mAppStarter;
class mDownloadFile;
class mDownloadList;
class mGraph;
class mProgressBar;
class mTaskBarIcon;
class wxImageList;
class wxMenu;
class wxMenuBar;
class wxStatusBar;
class wxThreadEvent;
class wxToolBar;

// Events the main timer posts to the window itself (id 0, queued).
wxDECLARE_EVENT(wxEVT_SHUTDOWN, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_DISCONNECT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_EXECUTE_COMMAND, wxCommandEvent); // the string: the command

enum { MAIN_TIMER_ID = 1003 };

// The main window: owns the settings record and the objects that live as
// long as it (pop-up menu, status images, speed samples, the main timer, the
// tray icon), hooks the views to itself and drives every download from its
// timer. GUI thread only; the part threads read `options` (through its own
// atomics and lock) and queue their events on this window, which outlives
// every part thread: its destruction waits for them (bounded).
class mMainFrame : public wxFrame {
public:
    // The download list must be loaded; the window stays hidden. Loads the
    // settings record, fills both lists and starts the timer.
    mMainFrame(mDownloadList &downloadList, wxCriticalSection &threadStartLock, bool noTray);
    ~mMainFrame() override; // writes the window state; waits for part threads

    // The new-download routine: turns addresses into downloads or mirrors,
    // through the dialog when `show`. False only for an accepted empty list.
    // Runs the dialog modally when shown (the timer ticks meanwhile).
    bool NewDownload(const wxArrayString &urls, const wxString &destination, int metalinkIndex, int parts,
                     const wxString &user, const wxString &password, const wxString &reference,
                     const wxString &comments, const wxString &command, int startOption, bool onTop, bool show,
                     bool permitDifferentNames);

    // Starts one part thread per part of a free record. Failures go to
    // `errors` when given, else into an error box at once. Never waits.
    bool StartDownload(mDownloadFile *record, wxArrayString *errors = nullptr);
    void StopDownload(mDownloadFile *record, bool clearSchedule);
    // Recomputes a record's derived values and rewrites its row.
    bool UpdateListItemField(mDownloadFile *record);
    bool UpdateListItemField(mDownloadFile *record, int position);
    void CheckNewRelease();

    // One tick of the main loop (the timer's handler calls it).
    void Tick();

    // Stops every download without recording the stop and waits, under an
    // abortable progress dialog, until their threads have given them back.
    void StopAllAndWait();

    // Replaces the start routine (tests make thread creation fail with it).
    void UseStarter(std::unique_ptr<mAppStarter> replacement);

    const wxIcon &ProgramIcon() const { return appIcon; }
    // The parts of the program that are still running part threads.
    static int LivePartThreads();

    mTaskBarIcon *taskBarIcon = nullptr;
    mProgressBar *progressBar = nullptr;
    mGraph *graph = nullptr;
    wxMenuBar *menuBar = nullptr;
    wxToolBar *toolBar = nullptr;
    wxStatusBar *statusBar = nullptr;
    wxMenu *popupMenu = nullptr;
    mOptions options;
    mGraphPoints graphPoints;
    int graphCounter = 0;
    int saveCounter = 0;
    bool mayHide = true;
    wxString statusMessage;
    wxTimer *mainTimer = nullptr;
    wxImageList *imageList = nullptr;

private:
    void OnTimer(wxTimerEvent &event);
    void OnNew(wxCommandEvent &event);
    void OnPasteURL(wxCommandEvent &event);
    void OnProperties(wxCommandEvent &event);
    void OnDownloadAgain(wxCommandEvent &event);
    void OnNewDownloadEvent(wxThreadEvent &event);
    void OnOpenURL(wxThreadEvent &event);
    void OnNewRelease(wxThreadEvent &event);
    void OnRelayoutRequest(wxThreadEvent &event);
    void OnToolLeftClick(wxCommandEvent &event);
    void OnExit(wxCommandEvent &event);
    void OnClose(wxCloseEvent &event);

    static void SetReleaseCheckTarget(mMainFrame *frame);
    void BuildPopupMenu();
    void UpdateDetails(mDownloadFile *record, int pieces);
    void ClearDetails();
    void ApplySchedule(int *freeSlots, bool *workEnded, bool *skipQueue, wxArrayString *errors);
    int StartWaiting(int status, int freeSlots, wxArrayString *errors);
    void EndOfWork();
    void SampleSpeed(wxLongLong_t totalSpeed, int period);
    void HideToTray();
    bool IsListed(const mDownloadFile *record) const;
    int PositionOf(const mDownloadFile *record) const;
    void WaitForPartThreads(int milliseconds);

    mDownloadList &downloadList;
    bool noTray;
    wxIcon appIcon;
    mViewContext context;
    std::unique_ptr<mAppStarter> starter;
    wxString shownMessages; // the log the message window shows
    bool inTick = false;
    wxArrayString releaseCheckErrors; // shown at the end of the tick that started the check
    // What each record's stored group held when the timer last wrote it.
    std::unordered_map<const mDownloadFile *, std::string> storedStates;

    wxDECLARE_EVENT_TABLE();
};

#endif
