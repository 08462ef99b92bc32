#include "AppTestSupport.h"

#include "resources/InitXmlResource.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace {

class ResourceEnvironment : public testing::Environment {
    void SetUp() override { InitXmlResource(); }
};

const testing::Environment *const environment = testing::AddGlobalTestEnvironment(new ResourceEnvironment);

} // namespace

AppWindow::AppWindow(bool noTray) {
    downloads.DeleteContents(true);
    downloads.LoadDownloadListFromDisk();
    frame = new mMainFrame(downloads, threadStartLock, noTray);
    frame->mainTimer->Stop();
}

AppWindow::~AppWindow() {
    if (!frame)
        return;
    frame->Destroy();
    wxTheApp->ProcessIdle(); // the window goes before its download list
}

mDownloadFile *AppWindow::Record(int position) const {
    auto node = downloads.Item(position);
    return node ? node->GetData() : nullptr;
}

bool AppWindow::TickUntil(const std::function<bool()> &done, int milliseconds) {
    wxStopWatch watch;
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
    if (!button || !button->IsShown())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    return true;
}

wxString MakeSourceFile(const wxString &name, size_t size) {
    const wxString path = TestHomeDir() + "/" + name;
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
    return path;
}

std::string FileBytes(const wxString &path) {
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return std::string();
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    file.Read(&bytes[0], bytes.size());
    return bytes;
}
