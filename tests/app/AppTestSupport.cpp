/*
 * Gives the application tests a main window over its own download list, downloads whose part
 * threads are held back, button presses, native choosers and local files with known bytes. A held
 * download goes through UseStarter, the queue and one tick, which has HeldStarter make the thread
 * that waits for go. The test drives time itself, with Tick and short spells of the event loop.
 */
#include "AppTestSupport.h"

#include "resources/InitXmlResource.h"
#include "support/TestHome.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <dlfcn.h>

namespace {

class ResourceEnvironment : public testing::Environment {
    void SetUp() override { InitXmlResource(); }
};

// Registered while the program's statics are set up, so the resources are loaded once, before the
// first test runs. Googletest owns the object and deletes it.
const testing::Environment *const environment = testing::AddGlobalTestEnvironment(new ResourceEnvironment);

} // namespace

AppWindow::AppWindow(bool noTray) {
    downloads.DeleteContents(true);
    downloads.LoadDownloadListFromDisk();
    frame = new mMainFrame(downloads, threadStartLock, noTray);
    frame->mainTimer->Stop();
}

AppWindow::~AppWindow() {
    // A test that closed the window itself sets frame to null, as the pointer would otherwise
    // dangle here.
    if (!frame)
        return;
    // Destroy puts off the deletion of a top-level window until idle time, while the members go as
    // soon as this body ends.
    frame->Destroy();
    wxTheApp->ProcessIdle(); // the window goes before its download list
}

mDownloadFile *AppWindow::Record(int position) const {
    auto node = downloads.Item(position);
    return node ? node->GetData() : nullptr;
}

bool AppWindow::TickUntil(const std::function<bool()> &done, int milliseconds) {
    wxStopWatch watch;
    // The last call of done after the loop catches what the final 50 ms of events brought about.
    // With 0 milliseconds nothing ticks and only that call is made.
    while (watch.Time() < milliseconds) {
        frame->Tick();
        if (done())
            return true;
        RunEventsFor(50);
    }
    return done();
}

namespace {

class HeldThread : public mAppStarter::CountedPartThread {
public:
    HeldThread(mDownloadFile *record, int index, AppWindow &app, std::atomic<bool> &go)
        : CountedPartThread(record, index, &app.frame->options, &app.downloads, app.frame), go(go) {}

protected:
    ExitCode Entry() override {
        // Held five seconds at most: a test that fails to let go must not
        // leave the close a part to wait for until its bound ends the process.
        wxStopWatch held;
        while (!go && held.Time() < 5000)
            wxMilliSleep(5);
        return CountedPartThread::Entry();
    }

private:
    std::atomic<bool> &go;
};

} // namespace

HeldStarter::HeldStarter(AppWindow &app)
    : mAppStarter(&app.frame->options, &app.downloads, app.frame, app.threadStartLock), app(app) {}

mDownloadThread *HeldStarter::NewPartThread(mDownloadFile *record, int index) {
    return new HeldThread(record, index, app, go);
}

bool PressButton(wxWindow &window, int id) {
    auto *button = wxDynamicCast(window.FindWindow(id), wxButton);
    // A hidden button counts as missing. The true below says that the click was sent, not that a
    // handler took it.
    if (!button || !button->IsShown())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    return true;
}

NativeChoice::NativeChoice(DialogScript &script, const wxString &path, Kind kind) : path(path), kind(kind) {
    // The callbacks keep this, so the object must stay alive until the chooser has closed.
    // Returning wxID_NONE lets the real dialog run, and the timer then works inside its modal
    // loop.
    script.Then([this](wxDialog *dialog) {
        chooser = dialog;
        step = 0;
        timer.Start(50);
        return int(wxID_NONE);
    });
    // The toolkit's file dialog passes the modal hook twice: in its own
    // ShowModal and in the dialog's.
    if (kind == FILE)
        script.Then([](wxDialog *) { return int(wxID_NONE); });
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent &) { Step(); });
}

void NativeChoice::Step() {
    using Choose = int (*)(void *, const char *);
    using Respond = void (*)(void *, int);
    static const auto chooseFolder =
        reinterpret_cast<Choose>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_set_current_folder"));
    static const auto chooseFile = reinterpret_cast<Choose>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_set_filename"));
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    const Choose choose = kind == DIRECTORY ? chooseFolder : chooseFile;
    if (!chooser || !choose || !respond)
        return;
    // The first timer step sets the path; the second, 50 ms later, accepts it, which leaves the
    // chooser time to take the path in.
    if (step++ == 0) {
        choose(chooser->GetHandle(), path.utf8_str());
        return;
    }
    timer.Stop();
    void *handle = chooser->GetHandle();
    // Cleared before the response, which ends the dialog; a late Step then returns at its check.
    chooser = nullptr;
    respond(handle, -3); // GTK_RESPONSE_ACCEPT
}

mDownloadFile *StartHeldDownload(AppWindow &app, HeldStarter *held, const wxString &name) {
    // The starter must be in place before the tick below, which starts the queued record.
    app.frame->UseStarter(std::unique_ptr<mAppStarter>(held));
    auto *urls = new mUrlList;
    urls->DeleteContents(true);
    urls->Append(new mUrlName(MakeSourceFile(name, 100000)));
    mDownloadFile *record =
        app.downloads.NewDownloadRegister(urls, TestHomeDir(), "", -1, 1, "", "", "", "", "", 0, 0, 0);
    app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
    record->PutOnQueue();
    app.frame->Tick();
    return record;
}

wxString MakeSourceFile(const wxString &name, size_t size) {
    const wxString path = TestHomeDir() + "/" + name;
    std::string bytes(size, '\0');
    // With i * 7 alone, bytes 0 and 256 would both be 0; i / 251 makes the second one 1. The whole
    // pattern comes round after 251 * 128 = 32,128 bytes.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
    return path;
}

std::string FileBytes(const wxString &path) {
    wxFFile file(path, "rb");
    // A file that cannot be opened and an empty one both give an empty string.
    if (!file.IsOpened())
        return std::string();
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    file.Read(&bytes[0], bytes.size());
    return bytes;
}
