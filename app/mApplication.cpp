#include "app/mApplication.h"

#include "app/mInstanceChannel.h"
#include "app/mLocales.h"
#include "app/mMainFrame.h"
#include "app/mSignalClose.h"
#include "app/mStartLoad.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "model/mOptions.h"
#include "resources/InitXmlResource.h"
#include "views/mViewTools.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/msgout.h>
#include <wx/snglinst.h>
#include <wx/splitter.h>
#include <wx/stdpaths.h>
#include <wx/stopwatch.h>
#include <wx/textfile.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <unistd.h>

mApplication::mApplication() = default;

mApplication::~mApplication() {
    // The socket goes before the lock: a start that takes the lock next
    // binds its own socket, which this one's removal must not take away.
    ipcServer.reset();
    instanceLock.reset();
}

void mApplication::DescribeCommandLine(wxCmdLineParser &parser) {
    static const wxCmdLineEntryDesc cmdlinedesc[] = {
        {wxCMD_LINE_SWITCH, "hide", "hide", "Start with the the main frame hide.", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_SWITCH, "notray", "notray", "Don't show the icon on system tray", wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_OPTION, "list", "list", "Parse a text file with the list of files to download",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "destination", "destination", "Destination directory", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "comments", "comments", "Add comments to download", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "reference", "reference", "Set a reference URL", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "URL of the file(s) to be downloaded", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        wxCMD_LINE_DESC_END};
    parser.SetDesc(cmdlinedesc);
}

wxArrayString mApplication::GatherAddresses(const wxCmdLineParser &parser) {
    wxArrayString addresses;
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        if (!parser.GetParam(i).empty())
            addresses.Add(parser.GetParam(i));
    wxString listFile;
    if (parser.Found("list", &listFile)) {
        wxLogNull quiet;
        wxTextFile file;
        if (wxFileExists(listFile) && file.Open(listFile)) {
            for (size_t i = 0; i < file.GetLineCount(); ++i)
                if (!file.GetLine(i).empty())
                    addresses.Add(file.GetLine(i));
        }
    }
    return addresses;
}

mStartPresets mApplication::StartPresets(const mOptions &options, const wxCmdLineParser &parser) {
    wxString destination;
    wxString comments;
    wxString reference;
    const bool destinationGiven = parser.Found("destination", &destination);
    parser.Found("comments", &comments);
    parser.Found("reference", &reference);
    return StartPresets(options, destinationGiven ? &destination : nullptr, comments, reference);
}

mStartPresets mApplication::StartPresets(const mOptions &options, const wxString *destination,
                                         const wxString &comments, const wxString &reference) {
    mStartPresets presets;
    if (options.rememberBoxNewOptions) {
        presets.parts = options.lastNumberOfParts;
        presets.startOption = options.lastStartOption;
        presets.onTop = options.lastOnTopOption != 0;
        presets.command = options.lastCommand;
        presets.destination = destination ? *destination : options.lastDestination;
    } else {
        presets.destination = destination ? *destination : options.dirDestination;
    }
    presets.comments = comments;
    presets.reference = reference;
    return presets;
}

bool mApplication::OnInit() {
    // A command line that does not parse ends the program at once, its usage
    // text on the standard error.
    cmdParser = std::make_unique<wxCmdLineParser>(argc, argv);
    DescribeCommandLine(*cmdParser);
    delete wxMessageOutput::Set(new wxMessageOutputStderr);
    if (cmdParser->Parse(true) != 0) {
        std::fflush(stderr);
        std::fflush(stdout);
        _exit(1);
    }

    if (NewInstance() || !TakeInstance())
        return handedOver; // a second start ends; handed over, OnRun ends it with status 0

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();

    downloadList.DeleteContents(true);
    const wxArrayString addresses = GatherAddresses(*cmdParser);
    const bool hidden = cmdParser->Found("hide");
    // A plain start shows its window while a worker loads the stored
    // downloads; a start that adds addresses (they are checked against the
    // stored ones) or shows no window loads them first.
    if (!hidden && addresses.empty() && mConfiguration::TakeSettingsSnapshot()) {
        StartWhileLoading();
        return true;
    }
    const auto load = [this] { downloadList.LoadDownloadListFromDisk(); };
    if (hidden) // a hidden start shows no window, not even the probe
        load();
    else
        LearnWindowDecorations(load);
    locales = std::make_unique<mLocales>(CatalogueDirectories());
    RestoreLanguage(*locales);
    MakeMainFrame(false);
    mSignalClose::Install(mainFrame);
    RestoreWindowState();

    const mStartPresets presets = StartPresets(mainFrame->options, *cmdParser);
    if (!addresses.empty())
        mainFrame->NewDownload(addresses, presets.destination, -1, presets.parts, "", "", presets.reference,
                               presets.comments, presets.command, presets.startOption, presets.onTop, true, true);
    if (!hidden)
        mainFrame->Show();
    return true;
}

void mApplication::StartWhileLoading() {
    // The language first: the locale changes for the whole process, and
    // the worker's parse reads with it.
    locales = std::make_unique<mLocales>(CatalogueDirectories());
    RestoreLanguage(*locales);
    mSignalClose::CatchSignals();
    loadingBehind = true;
    mStartLoad load(downloadList);
    LearnWindowDecorations();
    MakeMainFrame(true);
    RestoreWindowState();
    mainFrame->Show();
    const bool closeAsked = load.Await(mainFrame);
    loadingBehind = false;
    mConfiguration::DropSettingsSnapshot();
    mainFrame->ShowStoredLists();
    mSignalClose::Watch(mainFrame);
    if (closeAsked)
        mainFrame->Close();
}

void mApplication::MakeMainFrame(bool listsFollow) {
    mMainFrame *frame = new mMainFrame(downloadList, threadStartLock, cmdParser->Found("notray"), listsFollow);
    frame->UseLocales(locales.get());
    appIcon = frame->ProgramIcon();
    mainFrame = frame;
}

void mApplication::LearnWindowDecorations(const std::function<void()> &meanwhile) {
    // The toolkit shows its first framed window only once the window
    // manager has told it the frame's sizes, and lays that window out at a
    // size of a pixel or two meanwhile: GTK then warns of negative sizes in
    // every bar and notebook of it. The sizes it learns from a small window
    // shown first serve every later one. The window manager frames it while
    // `meanwhile` runs (the start's load), so the wait costs the start
    // little.
    const wxSize asked(64, 64);
    auto *probe = new wxFrame(nullptr, wxID_ANY, PROGRAM_NAME, wxDefaultPosition, asked,
                              wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR);
    probe->Show();
    if (meanwhile)
        meanwhile();
    AwaitFrameSizes(probe, asked);
    probe->Hide(); // destroyed only when the main loop idles
    probe->Destroy();
}

void mApplication::AwaitFrameSizes(wxFrame *probe, const wxSize &asked) {
    wxStopWatch watch;
    while (!probe->IsShownOnScreen() && watch.Time() < 2000) {
        wxYield();
        wxMilliSleep(5);
    }
    // The sizes come after the window: they are known once the window has
    // its own size again with a client area inside a frame. Without a
    // window manager (or with one that frames nothing) the bound ends it.
    watch.Start();
    for (;;) {
        wxYield();
        const bool framed = probe->GetSize() == asked && probe->GetClientSize() != asked;
        if (framed || watch.Time() >= 100)
            break;
        wxMilliSleep(5);
    }
}

void mApplication::RestoreWindowState() {
    mWindowState state;
    state.Load();
    // A value of -1 leaves that coordinate or dimension as it is (the
    // toolkit's automatic size would be the frame's best size: a window
    // too low for its own controls).
    // The toolkit asks the window manager for a place only when the
    // position changes: a frame stored where a new window starts (0,0)
    // would be placed anew, elsewhere.
    if (state.posx != -1 && state.posy != -1 && mainFrame->GetPosition() == wxPoint(state.posx, state.posy))
        mainFrame->Move(state.posx + 1, state.posy);
    mainFrame->SetSize(state.posx, state.posy, state.width, state.height, wxSIZE_USE_EXISTING);
    if (state.maximized != 0)
        mainFrame->Maximize(true);
    auto *splitter01 = mViewTools::FindChild<wxSplitterWindow>(mainFrame, "splitter01");
    auto *splitter02 = mViewTools::FindChild<wxSplitterWindow>(mainFrame, "splitter02");
    if (splitter01 && state.details == 0)
        splitter01->Unsplit();
    if (splitter01)
        splitter01->SetSashPosition(state.separator01 < 20 ? 100 : state.separator01);
    if (splitter02)
        splitter02->SetSashPosition(state.separator02 < 20 ? 100 : state.separator02);
}

int mApplication::OnRun() { return handedOver ? 0 : wxApp::OnRun(); }

int mApplication::OnExit() { return 0; }

wxString mApplication::Configurations(int operation, const wxString &key, const wxString &value) {
    return mConfiguration::Configurations(operation, key, value);
}

int mApplication::Configurations(int operation, const wxString &key, int value) {
    return mConfiguration::Configurations(operation, key, value);
}

long mApplication::Configurations(int operation, const wxString &key, long value) {
    return mConfiguration::Configurations(operation, key, value);
}

wxArrayString mApplication::CatalogueDirectories() {
    wxArrayString directories;
    directories.Add("languages");
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    directories.Add(program.GetPathWithSep() + "languages");
    wxFileName shared(program.GetPath(), "");
    shared.RemoveLastDir();
    directories.Add(shared.GetPathWithSep() + "share" + wxFILE_SEP_PATH + "tarnvale" + wxFILE_SEP_PATH +
                    "languages");
    return directories;
}

void mApplication::SetLanguage(int storedCode) { InstallLanguage(*locales, storedCode); }

void mApplication::RestoreLanguage(mLocales &locales) {
    const int stored = Configurations(4, LANGUAGE_REG, 0);
    if (stored == 0)
        return;
    // Said once, when the language was chosen: every later start falls back
    // to the system's language with a line on the standard error only.
    wxString error = mLocales::UnsupportedText(stored);
    error.Replace("\n", " ");
    if (!locales.Install(stored))
        wxMessageOutputStderr().Printf("%s: %s\n", PROGRAM_NAME, error);
}

void mApplication::InstallLanguage(mLocales &locales, int storedCode) {
    // Composed while the current language is still in effect.
    const wxString error = mLocales::UnsupportedText(storedCode);
    const wxString caption = _("Error...");
    if (!locales.Install(storedCode))
        wxMessageBox(error, caption, wxOK | wxICON_ERROR);
}
