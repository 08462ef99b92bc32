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

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class mAppStarter;
class mBoxOptions;
class mConfiguration;
class mCountdownClock;
class mCountdownView;
class mDownloadFile;
class mFinishedList;
class mHeldRecords;
class mInProgressList;
class mDownloadList;
class mGraph;
class mLocales;
class mModalWatch;
class mProgressBar;
class mTaskBarIcon;
class wxIconizeEvent;
class wxImageList;
class wxMenu;
class wxMenuBar;
class wxProgressDialog;
class wxStatusBar;
class wxThreadEvent;
class wxToolBar;

// Events the main timer posts to the window itself (id 0, queued).
wxDECLARE_EVENT(wxEVT_SHUTDOWN, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_DISCONNECT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_EXECUTE_COMMAND, wxCommandEvent); // the string: the command

enum { MAIN_TIMER_ID = 1003 };

// The window's size at the first start: room for every control whole. The
// least height gives every list and text its scroll bars.
enum { DEFAULT_WIDTH = 800, DEFAULT_HEIGHT = 600, MINIMUM_WIDTH = 400, MINIMUM_HEIGHT = 480 };

// The main window: owns the settings record and the objects that live as
// long as it (pop-up menu, status images, speed samples, the main timer, the
// tray icon), hooks the views to itself and drives every download from its
// timer. GUI thread only; the part threads read `options` (through its own
// atomics and lock) and queue their events on this window, which outlives
// every part thread: its destruction waits for them (bounded).
class mMainFrame : public wxFrame {
public:
    // The download list must be loaded; the window stays hidden. Loads the
    // settings record, fills both lists and starts the timer. With
    // `listsFollow` the constructor leaves the download list alone (a
    // worker may still be loading it) and ShowStoredLists() does the rest.
    mMainFrame(mDownloadList &downloadList, wxCriticalSection &threadStartLock, bool noTray,
               bool listsFollow = false);
    // Fills both lists from the loaded download list and the file, and
    // starts the timer.
    void ShowStoredLists();
    ~mMainFrame() override; // writes the window state; waits for part threads

    // Writes a status field; fields 1 and 2 are made wide enough for the
    // text whole, in whatever language it comes.
    void SetStatusText(const wxString &text, int number = 0) override;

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
    // Starts a release check when checks are on and ten whole days have
    // passed since the last one; stores the time of the check.
    void CheckNewReleaseWhenDue();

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

    // Window events, view toggles, languages and the options command
    // (GUI thread).

    // The one entry of a close that asks nothing (a request from outside
    // the window: a signal, the end of the session). Like every close it is
    // entered once, and waits while a modal dialog is open.
    void CloseWithoutConfirmation();
    // The close a signal asks for: the open dialogs and boxes end as if
    // cancelled (the innermost per call), the waits the user could give up
    // are given up, no dialog opens any more, and the close, without
    // confirmation, comes as soon as nothing is open. The signal watch calls
    // it on each of its ticks until the window has gone.
    void CloseOnSignal();
    // True from the start of a close (its question included) until the
    // window goes: a hand-over from a second start is refused then, and the
    // second start tries again, so nothing is taken that the close would lose.
    bool IsClosing() const { return closeState != CLOSE_OPEN; }
    // False while closing, while a close waits for a dialog or is asked for
    // without confirmation, and once an import has sealed the configuration
    // (the program ends then): a hand-over would be taken only to be lost.
    bool TakesHandOvers() const;
    // True while a modal dialog or box of the program is open, or a wait
    // under an application-modal progress dialog runs.
    bool IsModalOpen() const;
    // Marks a wait under an application-modal progress dialog as modal.
    struct ModalWait {
        explicit ModalWait(mMainFrame *frame);
        ~ModalWait();
        mMainFrame *frame;
    };

    void OnIconize(wxIconizeEvent &event);
    // Lays the graph out again; `previousHeight` is the height it has now.
    void ShowHideResizeGraph(int previousHeight);
    // Switches the interface language to a stored code and rebuilds the
    // texts; stores the code. Never call it from a handler of the menu bar
    // it replaces (the menu handlers queue it).
    void SetLanguage(int storedCode);
    // Ticks the Language item of the code and no other.
    void MarkCurrentLanguageMenu(int storedCode);
    // The locales the language switch installs into; not owned. Without
    // them a switch rebuilds the texts in the language in effect.
    void UseLocales(mLocales *keeper) { locales = keeper; }

private:
    enum CloseState { CLOSE_OPEN, CLOSE_ASKING, CLOSE_RUNNING };
    void OnShowGraph(wxCommandEvent &event);
    void OnShowProgressBar(wxCommandEvent &event);
    void OnDetails(wxCommandEvent &event);
    void OnLanguageMenu(wxCommandEvent &event);
    void OnToolMouseMove(wxCommandEvent &event);
    void OnOptions(wxCommandEvent &event);
    void SaveOptions(mBoxOptions &dialog, int previousGraphHeight);
    bool TryBefore(wxEvent &event) override;
    void MarkSessionItems(); // the Tools menu's shutdown and disconnect marks
    void ShowStatusTexts();  // the resting text and the band-control text
    void DeferClose();
    void GiveUpWaits();
    void ResumeDeferredClose();
    void FileFinishedRecords();
    // The timer's store step at the close: every record marked for writing
    // is written and every removal carried out. Before the stop, whose own
    // marks must not reach the file.
    void StorePendingRecords();
    // A record that stays listed, as the timer writes it: when marked, or
    // when its stored group would change.
    void StoreRecord(mDownloadFile *record, mConfiguration &store);
    // Whether the record's stored group would change if it were written now.
    bool StoredGroupWouldChange(const mDownloadFile &record) const;
    // A removal the timer carries out: the stored group, the record, its row.
    void RemovePendingRecord(mDownloadFile *record, int position);
    // Bounded wait for the part threads, then the end of the process when
    // one still runs.
    void AwaitPartThreads(int milliseconds, bool shown);
    void EndIfPartThreadsRun();
    void WatchModalDialogs();

    CloseState closeState = CLOSE_OPEN;
    bool closeDeferred = false;
    bool closeWithoutConfirmation = false;
    int modalWaits = 0;
    mLocales *locales = nullptr;
    std::shared_ptr<mModalWatch> modalWatch; // the type stays private to the close path

public:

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
    // Waits, bounded, until no part thread is left; past the bound the
    // process ends at once. `shown`: under a dialog that says so (the close
    // path; never from the destructor).
    void WaitForPartThreads(int milliseconds, bool shown);
    // Size, position, maximised and minimised state, details area and
    // splitter positions into the configuration file, once.
    void StoreWindowState();
    bool windowStateStored = false;
    void OnPlaced(wxEvent &event); // keeps `placed`
    void KeepRoomForScrollBars();  // the panes' and the window's least sizes
    wxRect placed; // the frame when last shown in the normal state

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

    // Commands on downloads: the selection, start, stop, schedule, order and
    // removal of the selected rows (mMainFrameListCommands.cpp), and the
    // commands on their stored data: clipboard, find, move, integrity
    // check, destination and preview (mMainFrameDataCommands.cpp). Bound by
    // BindDownloadCommands; the tools reach them through OnToolLeftClick.
    // Those that wait (a question, a progress dialog, the digest) let the
    // timer run meanwhile and keep to the records they took, never to rows.
public:
    // Opens the last selected finished download's directory in the
    // configured file manager; never waits for it.
    void BrowserFile();

private:
    void BindDownloadCommands();
    void OnSelectAll(wxCommandEvent &event);
    void OnInvertSelection(wxCommandEvent &event);
    void OnStart(wxCommandEvent &event);
    void OnStop(wxCommandEvent &event);
    void OnSchedule(wxCommandEvent &event);
    void OnStartAll(wxCommandEvent &event);
    void OnStopAll(wxCommandEvent &event);
    void OnUpDown(bool up);
    void OnRemove(wxCommandEvent &event);
    void OnCopyURL(wxCommandEvent &event);
    void OnCopyDownloadData(wxCommandEvent &event);
    void OnFind(wxCommandEvent &event);
    void OnMove(wxCommandEvent &event);
    void OnCheckMD5(wxCommandEvent &event);
    void OnOpenDestination(wxCommandEvent &event);
    void OnFilePreview(wxCommandEvent &event);

    mInProgressList *InProgressList();
    mFinishedList *FinishedList();
    mDownloadFile *RecordAt(int position) const;
    // Stops every download (closing: without recording the stop) or, from
    // the menu, every row of the shown in-progress page, then waits for the
    // downloads it stopped.
    void StopAll(bool closing);
    // Waits until each held record is free or has left the list; false when
    // the user gave up (the rest is not waited for).
    bool WaitUntilFree(wxProgressDialog &progress, const mHeldRecords &records);
    // The Yes, No and Cancel question of the removal.
    int AskRemove(const wxString &question);
    void RemoveInProgress();
    void RemoveFinished();
    // A record leaves the download list: holders let go, then it is deleted.
    void ReleaseRecord(mDownloadFile *record);
    // The stored group of the row a copy command takes, "" for none.
    wxString CopiedGroup(bool *finished, wxString *name);
    // The group of the finished list's last selected row, which is left
    // selected alone; "" for none. `name` (may be null) gets the row's name.
    wxString LastFinishedGroup(wxString *name);
    // Copy URL (the first address) or Copy Download Data (the summary).
    void CopyToClipboard(bool summary);
    // Moves one finished download's file into `directory` (with its "/").
    void MoveFinished(const wxString &group, const wxString &directory);

    std::vector<mHeldRecords *> heldRecords;

    // End of work, configuration transfer, about box and web pages
    // (mMainFrameEndOfWork.cpp, mMainFrameConfigTransfer.cpp,
    // mMainFrameAbout.cpp).
public:
    // Copies the configuration file into `directory` as "Tarnvale.conf".
    bool ExportConf(const wxString &directory);
    // Checks `file` (its size and form), backs the configuration file up,
    // writes the new bytes beside it, and only then stops every download
    // and puts the new file in place; nothing is written to it afterwards.
    // False, with a reason in `error` and the configuration file as it was;
    // what ran or waited in a queue before is queued again.
    bool ImportConf(const wxString &file, wxString *error = nullptr);
    // Runs a command line without a shell, split as the toolkit splits it;
    // one of only blanks runs nothing. Never waits for it.
    static void RunCommandLine(const wxString &command);
    // The countdowns' clock and dialog (tests give their own).
    std::unique_ptr<mCountdownClock> countdownClock;
    std::function<std::unique_ptr<mCountdownView>(const wxString &title, const wxString &message)> countdownView;

private:
    void OnExecuteEvent(wxCommandEvent &event);
    void OnShutdownEvent(wxCommandEvent &event);
    void OnDisconnectEvent(wxCommandEvent &event);
    bool RunCountdown(const wxString &title, const wxString &message);
    void OnShutdown(wxCommandEvent &event);
    void OnDisconnect(wxCommandEvent &event);
    void OnExportConf(wxCommandEvent &event);
    void OnImportConf(wxCommandEvent &event);
    // ImportConf's steps after the check, for bytes already checked.
    bool InstallConf(const std::string &bytes, wxString *error);
    void OnSite(wxCommandEvent &event);
    void OnBug(wxCommandEvent &event);
    void OnDonate(wxCommandEvent &event);
    void OnAbout(wxCommandEvent &event);
    void OpenInBrowser(const wxString &address);
    wxString AboutText() const;
    bool countdownRunning = false;

    wxDECLARE_EVENT_TABLE();
};

#endif
