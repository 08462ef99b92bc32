// The main window's construction, destruction and event table.
#include "app/mMainFrame.h"

#include "app/mAppStarter.h"
#include "app/mCountdown.h"
#include "app/mNotebook.h"
#include "app/mTimerRules.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "views/mFinishedList.h"
#include "views/mGraph.h"
#include "views/mInProgressList.h"
#include "views/mProgressBar.h"
#include "views/mTaskBarIcon.h"
#include "views/mViewTools.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

// The header only declares these three types; each must be defined in exactly one source file. The
// event table below ties them to their handlers with wxID_ANY, so the sender's id does not matter.
wxDEFINE_EVENT(wxEVT_SHUTDOWN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_DISCONNECT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_EXECUTE_COMMAND, wxCommandEvent);

// Commands of later work (options, languages, export ...) get their entries
// together with their handlers; until then their menu items do nothing. The
// commands on downloads bind themselves (BindDownloadCommands).
wxBEGIN_EVENT_TABLE(mMainFrame, wxFrame)
    EVT_MENU(XRCID("menunew"), mMainFrame::OnNew)
    EVT_MENU(XRCID("menuexit"), mMainFrame::OnExit)
    EVT_MENU(XRCID("menupaste"), mMainFrame::OnPasteURL)
    EVT_MENU(XRCID("menuproperties"), mMainFrame::OnProperties)
    EVT_MENU(XRCID("menuagain"), mMainFrame::OnDownloadAgain)
    wx__DECLARE_EVT1(wxEVT_NEW_DOWNLOAD, wxID_ANY, wxThreadEventHandler(mMainFrame::OnNewDownloadEvent))
    wx__DECLARE_EVT1(wxEVT_OPEN_URL, wxID_ANY, wxThreadEventHandler(mMainFrame::OnOpenURL))
    wx__DECLARE_EVT1(wxEVT_NEW_RELEASE, wxID_ANY, wxThreadEventHandler(mMainFrame::OnNewRelease))
    wx__DECLARE_EVT1(wxEVT_RELAYOUT_REQUEST, wxID_ANY, wxThreadEventHandler(mMainFrame::OnRelayoutRequest))
    // End of work, configuration transfer, about box, web pages.
    wx__DECLARE_EVT1(wxEVT_EXECUTE_COMMAND, wxID_ANY, wxCommandEventHandler(mMainFrame::OnExecuteEvent))
    wx__DECLARE_EVT1(wxEVT_SHUTDOWN, wxID_ANY, wxCommandEventHandler(mMainFrame::OnShutdownEvent))
    wx__DECLARE_EVT1(wxEVT_DISCONNECT, wxID_ANY, wxCommandEventHandler(mMainFrame::OnDisconnectEvent))
    EVT_MENU(XRCID("menushutdown"), mMainFrame::OnShutdown)
    EVT_MENU(XRCID("menudisconnect"), mMainFrame::OnDisconnect)
    EVT_MENU(XRCID("menuexport"), mMainFrame::OnExportConf)
    EVT_MENU(XRCID("menuimport"), mMainFrame::OnImportConf)
    EVT_MENU(XRCID("menusite"), mMainFrame::OnSite)
    EVT_MENU(XRCID("menubug"), mMainFrame::OnBug)
    EVT_MENU(XRCID("menudonate"), mMainFrame::OnDonate)
    EVT_MENU(XRCID("menuabout"), mMainFrame::OnAbout)
    // Window events, view toggles, languages and options.
    EVT_ICONIZE(mMainFrame::OnIconize)
    EVT_MENU(XRCID("menushowgraph"), mMainFrame::OnShowGraph)
    EVT_MENU(XRCID("menushowprogressbar"), mMainFrame::OnShowProgressBar)
    EVT_MENU(XRCID("menudetails"), mMainFrame::OnDetails)
    EVT_MENU(XRCID("menuoptions"), mMainFrame::OnOptions)
    EVT_MENU(XRCID("menulang_default"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_ent"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_fr"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_pt"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_ptbr"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_de"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_nl"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_es"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_cs"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_ru"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_hu"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_id"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_hy"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_pl"), mMainFrame::OnLanguageMenu)
    EVT_MENU(XRCID("menulang_tr"), mMainFrame::OnLanguageMenu)
    EVT_TOOL_ENTER(wxID_ANY, mMainFrame::OnToolMouseMove)
    EVT_MENU(wxID_ANY, mMainFrame::OnToolLeftClick)
    EVT_TIMER(MAIN_TIMER_ID, mMainFrame::OnTimer)
    EVT_CLOSE(mMainFrame::OnClose)
wxEND_EVENT_TABLE()

mMainFrame::mMainFrame(mDownloadList &downloadList, wxCriticalSection &threadStartLock, bool noTray,
                       bool listsFollow)
    : downloadList(downloadList), noTray(noTray) {
    // The resource descriptions must already be loaded when a frame is made: the frame, bars and
    // pictures all come from them by name.
    wxXmlResource *resources = wxXmlResource::Get();
    // A picture's index is its place in the loop below: stop_png is 0, start_png 1, completed_png
    // 2 and so on to schedule_png at 5. Reordering the names changes what an index shows, so new
    // pictures belong at the end.
    imageList = new wxImageList(16, 16, true, 1);
    for (const char *name : {"stop_png", "start_png", "completed_png", "error_png", "scheduled_png", "schedule_png"})
        imageList->Add(resources->LoadBitmap(name));

    // Second half of a two-step creation: the window itself and its children come into being here,
    // inside the object under construction. Searching for a child or setting a size has to wait
    // until after this line.
    resources->LoadFrame(this, nullptr, "mainframe");
    // The description fits the frame's minimum to its contents, the list
    // columns' whole width included: the window could not be made narrower
    // than the screen.
    SetMinSize(wxSize(MINIMUM_WIDTH, MINIMUM_HEIGHT));
    KeepRoomForScrollBars();
    SetSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    SetTitle(PROGRAM_NAME);

    // Loaded before the views get a pointer to the settings, and before the visibility flags and
    // the timer interval are read from them further down.
    options.Load();

    appIcon.CopyFromBitmap(resources->LoadBitmap("tarnvale_png"));
    SetIcon(appIcon);

    // The context carries pointers to this frame and its members, so it is valid only as long as
    // the frame. The two lambdas read their member at each call, so later changes of statusMessage
    // or mayHide are seen without touching the context.
    context.frame = this;
    context.options = &options;
    context.downloadList = &downloadList;
    context.statusMessage = [this] { return statusMessage; };
    context.mayHide = [this] { return mayHide; };

    // The bar and the graph are required: the frame's description must have both children under
    // these names and of these classes. The notebook and the preview controls further down are
    // optional by contrast.
    progressBar = mViewTools::FindChild<mProgressBar>(this, "progressbar");
    progressBar->SetContext(&context);
    // With this style the toolkit does not erase the background first; the view's paint handler
    // has to cover its whole area, which avoids flicker.
    progressBar->SetBackgroundStyle(wxBG_STYLE_PAINT);
    graphPoints.DeleteContents(true);
    graph = mViewTools::FindChild<mGraph>(this, "graphpanel");
    graph->points = &graphPoints;
    graph->SetContext(&context);
    graph->SetBackgroundStyle(wxBG_STYLE_PAINT);

    // The bar is attached before the language and session marks are set, because those tick items
    // on it. From SetMenuBar on the frame owns it, so the destructor does not delete it.
    menuBar = resources->LoadMenuBar("menubar");
    if (menuBar)
        SetMenuBar(menuBar);
    toolBar = resources->LoadToolBar(this, "toolbar");
    if (toolBar)
        SetToolBar(toolBar);
    statusBar = GetStatusBar();

    // No locale is made here: the stored language only marks its menu item.
    MarkCurrentLanguageMenu(mConfiguration::Configurations(CONFIG_READ, LANGUAGE_REG, 0));
    MarkSessionItems();

    if (auto *notebook = mViewTools::FindChild<mNotebook>(this, "notebook01"))
        notebook->ReSetPagesLabel();

    // Must come before the next line: the context gets a copy of the pointer, and BuildPopupMenu
    // sets only the frame's own member.
    BuildPopupMenu();
    context.popupMenu = popupMenu;
    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    auto *finished = mViewTools::FindChild<mFinishedList>(this, "finishedlist");
    inProgress->SetContext(&context);
    finished->SetContext(&context);
    // Until the lists fill, the menus and tools are as for empty ones.
    inProgress->SelectUnselect(false, -1);
    finished->SelectUnselect(false, -1);

    mayHide = true;

    // The object is made even with noTray, which merely leaves out the icon, so the lines below
    // can use the pointer either way.
    taskBarIcon = new mTaskBarIcon(&context);
    if (!noTray)
        taskBarIcon->SetIcon(wxBitmapBundle(resources->LoadBitmap("tarnvale_png")), PROGRAM_NAME);
    taskBarIcon->hiddenToTray = false;
    taskBarIcon->newBitmap = resources->LoadBitmap("new_png");
    taskBarIcon->quitBitmap = resources->LoadBitmap("quit_png");

    graph->Show(options.graphShow);
    progressBar->Show(options.progressBarShow);

    ShowStatusTexts();

    if (auto *label = mViewTools::FindChild<wxStaticText>(this, "lblpreview"))
        label->SetLabel(_("File type") + ":\n");
    if (auto *button = mViewTools::FindChild<wxButton>(this, "btnpreview"))
        button->SetLabel(_("Preview"));

    // The starter keeps company with the settings, the list and this window by address. As a
    // member declared after `options` it is destroyed before them.
    starter = std::make_unique<mAppStarter>(&options, &downloadList, this, threadStartLock);
    BindDownloadCommands();

    SetReleaseCheckTarget(this);
    WatchModalDialogs();
    Bind(wxEVT_SIZE, &mMainFrame::OnPlaced, this);
    Bind(wxEVT_MOVE, &mMainFrame::OnPlaced, this);
    // Created but not started. ShowStoredLists starts it, so with listsFollow no tick can touch a
    // download list that is still being loaded.
    mainTimer = new wxTimer(this, MAIN_TIMER_ID);
    graphCounter = 0;
    saveCounter = 0;
    if (!listsFollow)
        ShowStoredLists();
}

// Runs once, after the download list is completely loaded: from the constructor, or from the
// caller that passed listsFollow. It relies on the image list and the timer the constructor made.
void mMainFrame::ShowStoredLists() {
    mViewTools::FindChild<mInProgressList>(this, "inprogresslist")->GenerateList(imageList);
    mViewTools::FindChild<mFinishedList>(this, "finishedlist")->GenerateList(imageList);
    // The loaded records are what the file holds.
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext())
        storedStates[node->GetData()] = mTimerRules::StoredState(*node->GetData());
    // Started last, so that the first tick finds filled lists and a stored state for each loaded
    // record. Without those states, unchanged records would look as if they had never been
    // written.
    mainTimer->Start(options.timerInterval);
}

// The order matters: first no new ticks and no release check aimed at this window, then the window
// state while the child windows still exist, then the wait for the threads, and only then the
// deletions.
mMainFrame::~mMainFrame() {
    if (mainTimer)
        mainTimer->Stop();
    SetReleaseCheckTarget(nullptr);
    // Stored first: a wait that ends past its bound ends the process.
    StoreWindowState();
    // Part threads read the settings and post to this window: neither may go
    // while one of them still runs.
    WaitForPartThreads(20000, false);

    // These four have no parent that would delete them. The menu bar and tool bar are missing here
    // because the frame owns them.
    delete taskBarIcon;
    delete mainTimer;
    delete imageList;
    delete popupMenu;
    taskBarIcon = nullptr;
    mainTimer = nullptr;
    imageList = nullptr;
    popupMenu = nullptr;
}

// The flag is raised before the work, so a later call, such as the destructor's, neither stores
// again nor overwrites what an earlier one saved.
void mMainFrame::StoreWindowState() {
    if (windowStateStored)
        return;
    windowStateStored = true;
    auto *splitter01 = mViewTools::FindChild<wxSplitterWindow>(this, "splitter01");
    auto *splitter02 = mViewTools::FindChild<wxSplitterWindow>(this, "splitter02");
    mWindowState state;
    const bool details = splitter01 && splitter01->IsSplit();
    // With the details area closed there is no sash to ask, and both separators keep the defaults
    // of mWindowState.
    if (details) {
        state.separator01 = splitter01->GetSashPosition();
        state.separator02 = splitter02 ? splitter02->GetSashPosition() : -1;
    }
    const bool minimised = IsIconized();
    const bool maximised = IsMaximized();
    // An iconized window's rectangle says nothing about its normal place, so the four fields then
    // keep their defaults. Otherwise the current rectangle is taken if the window is shown or
    // `placed` was never filled, and `placed` if it is hidden.
    if (!minimised) {
        // A hidden window's rectangle is its client area's: the frame is
        // stored as it was last seen, where start-up puts it back.
        const wxRect rect = IsShown() || placed.IsEmpty() ? GetRect() : placed;
        state.width = rect.width;
        state.height = rect.height;
        state.posx = rect.x;
        state.posy = rect.y;
    }
    state.Store(details, minimised, maximised);
}

// Needs the children, hence the call after LoadFrame. If one of the five is missing, no minimum is
// changed at all.
void mMainFrame::KeepRoomForScrollBars() {
    // GTK's vertical scroll bar wants 46 pixels; a pane given less makes it
    // complain. Each pane of the download page's splitters keeps room for
    // one (the details' tree has the preview box under it), and the
    // window's minimum height holds them with the graph and the bar.
    const int scrolled = 50;
    auto *splitter01 = mViewTools::FindChild<wxSplitterWindow>(this, "splitter01");
    auto *splitter02 = mViewTools::FindChild<wxSplitterWindow>(this, "splitter02");
    wxWindow *list = mViewTools::FindChild(this, "inprogresslist");
    wxWindow *details = mViewTools::FindChild(this, "panelmessages01");
    wxWindow *preview = mViewTools::FindChild(this, "previewpanel");
    if (!splitter01 || !splitter02 || !list || !details || !preview)
        return;
    const int detailsHeight = scrolled + preview->GetMinSize().y;
    list->SetMinSize(wxSize(-1, scrolled));
    details->SetMinSize(wxSize(-1, detailsHeight));
    // The sum of both panes and the sash between them. For example, a preview minimum of 100 gives
    // details of 50 + 100 = 150, and with a sash of 5 the splitter needs 50 + 5 + 150 = 205.
    splitter01->SetMinSize(wxSize(-1, scrolled + splitter01->GetSashSize() + detailsHeight));
    // One minimum applies to both panes, so the larger need wins: a preview 180 wide gives 180,
    // one 30 wide gives 50.
    splitter02->SetMinimumPaneSize(std::max(scrolled, preview->GetBestSize().x));
}

// Serves size and move events alike and remembers only the normal state, for StoreWindowState to
// use once the window is hidden.
void mMainFrame::OnPlaced(wxEvent &event) {
    if (IsShown() && !IsIconized() && !IsMaximized())
        placed = GetRect();
    // Lets the frame's own size handling run too; without it the contents would not be laid out
    // again after a resize.
    event.Skip();
}

// Creates a new menu and overwrites the pointer without deleting an earlier menu; that, and
// refreshing the context's copy, is up to the caller.
void mMainFrame::BuildPopupMenu() {
    wxXmlResource *resources = wxXmlResource::Get();
    struct Item {
        const char *name;
        wxString label;
        const char *bitmap;
    };
    // Deliberately not static: the labels are translated when the array is built, so each call
    // uses the language then in effect.
    const Item items[] = {
        {"menuschedule", _("Schedule Download"), "schedule_png"},
        {"menustart", _("Start Download"), "start_png"},
        {"menustop", _("Stop Download"), "stop_png"},
        {"menuremove", _("Remove Download"), "remove_png"},
        {"menuproperties", _("Properties of Download"), "properties_png"},
        {nullptr, wxString(), nullptr},
        {"menucopyurl", _("Copy URL"), "copyurl_png"},
        {"menucopydownloaddata", _("Copy Download Data"), "copydata_png"},
        {"menumd5", _("Check Integrity"), nullptr},
        {"menuopendestination", _("Open Destination Directory"), nullptr},
        {nullptr, wxString(), nullptr},
        {"menumove", _("Move File"), nullptr},
        {"menuagain", _("Download File Again"), nullptr},
    };
    popupMenu = new wxMenu;
    for (const Item &item : items) {
        if (!item.name) {
            popupMenu->AppendSeparator();
            continue;
        }
        // The ids are those of the menu bar's items, so both menus reach the same handlers:
        // "menuproperties" runs OnProperties through the event table.
        auto *menuItem = new wxMenuItem(popupMenu, XRCID(item.name), item.label, wxEmptyString);
        if (item.bitmap)
            menuItem->SetBitmap(resources->LoadBitmap(item.bitmap));
        // The menu owns the item from here on and deletes it with itself.
        popupMenu->Append(menuItem);
    }
}

// Tool clicks arrive as menu events, and the event table sends those of any id here. That entry
// stands after the ones for single menu items, since the table is searched in order and would
// otherwise never get to them.
void mMainFrame::OnToolLeftClick(wxCommandEvent &event) {
    // The tools in the order of the tool bar; each runs with the click's
    // own event (so stop all runs in its ordinary mode).
    const struct {
        const char *tool;
        // Null marks the two tools without a command of this signature; they go to OnUpDown
        // instead.
        void (mMainFrame::*command)(wxCommandEvent &);
    } tools[] = {
        {"toolnew", &mMainFrame::OnNew},           {"toolremove", &mMainFrame::OnRemove},
        {"toolschedule", &mMainFrame::OnSchedule}, {"toolstart", &mMainFrame::OnStart},
        {"toolstop", &mMainFrame::OnStop},         {"toolstartall", &mMainFrame::OnStartAll},
        {"toolstopall", &mMainFrame::OnStopAll},   {"toolup", nullptr},
        {"tooldown", nullptr},                     {"toolproperties", &mMainFrame::OnProperties},
        {"toolclose", &mMainFrame::OnExit},
    };
    const int id = event.GetId();
    for (const auto &entry : tools) {
        if (id != XRCID(entry.tool))
            continue;
        // "toolup" calls OnUpDown(true) and "tooldown" OnUpDown(false). The wxString makes the
        // comparison one of characters, not of pointers.
        if (entry.command)
            (this->*entry.command)(event);
        else
            OnUpDown(entry.tool == wxString("toolup"));
        return;
    }
    event.Skip(); // not a tool: whoever else handles it
}

// The size event makes the frame lay out its contents again at an unchanged size.
void mMainFrame::OnRelayoutRequest(wxThreadEvent &) { SendSizeEvent(); }

// Takes ownership; the previous starter is destroyed by the assignment.
void mMainFrame::UseStarter(std::unique_ptr<mAppStarter> replacement) { starter = std::move(replacement); }

int mMainFrame::LivePartThreads() { return mAppStarter::LiveThreads(); }

bool mMainFrame::TakesHandOvers() const {
    // A close without confirmation, once asked for (a signal's comes
    // queued), is sure to come.
    return !IsClosing() && !closeDeferred && !closeWithoutConfirmation && !mConfiguration::IsSealed();
}

// Position 0 is a valid row, so the test is for not negative.
bool mMainFrame::IsListed(const mDownloadFile *record) const {
    return PositionOf(record) >= 0;
}

// Counts from the head of the list, so the third record gives 2, and -1 means not listed. Only
// addresses are compared and `record` is never dereferenced, so a pointer whose record may have
// gone can still be asked about.
int mMainFrame::PositionOf(const mDownloadFile *record) const {
    int position = 0;
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext(), ++position)
        if (node->GetData() == record)
            return position;
    return -1;
}
