// Test main for the tests that open real windows (under Xvfb in CI): runs a
// real wxApp, makes every wx assertion, every logged error or warning and
// every GTK warning a test failure, and gives each test case its own HOME.
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Catches what the toolkit only logs: misspelt classes or styles in a
// description, images that do not load.
class FailingLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString &msg) override {
        if (level <= wxLOG_Warning)
            ADD_FAILURE() << "toolkit logged: " << msg.utf8_str().data();
    }
};

// GTK reports misuse (a control squeezed below its minimum size, a spin
// control too small) only as "Gtk-WARNING **" or "-CRITICAL **" lines on
// stderr. Each test case's stderr goes to a file; at its end the file is
// passed on to the real stderr and any such line fails the test. Windows
// closed with Destroy() are deleted first, by making the application idle.
class GtkWarningWatch : public testing::EmptyTestEventListener {
public:
    GtkWarningWatch() {
#ifdef __SANITIZE_ADDRESS__
        // A sanitizer's report of a crash must reach the real stderr: the
        // captured file of a test that dies is never passed on.
        const int reportFd = dup(STDERR_FILENO);
        if (reportFd >= 0)
            __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(reportFd)));
#endif
    }

private:
    void OnTestStart(const testing::TestInfo &) override {
        std::fflush(stderr);
        capture = std::tmpfile();
        saved = capture ? dup(STDERR_FILENO) : -1;
        if (saved >= 0)
            dup2(fileno(capture), STDERR_FILENO);
    }
    void OnTestEnd(const testing::TestInfo &) override {
        if (wxTheApp)
            wxTheApp->ProcessIdle();
        std::fflush(stderr);
        if (saved < 0)
            return;
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
        std::string text;
        char buffer[4096];
        std::rewind(capture);
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
            text.append(buffer, n);
        std::fclose(capture);
        capture = nullptr;
        std::fputs(text.c_str(), stderr);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find("-WARNING **") != std::string::npos || line.find("-CRITICAL **") != std::string::npos)
                ADD_FAILURE() << "GTK reported: " << line;
    }
    std::FILE *capture = nullptr;
    int saved = -1;
};

class TestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        return true;
    }
};

} // namespace

int main(int argc, char **argv) {
    PrepareTestProcess();
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS(); // listing the tests needs no display
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot open the display: is DISPLAY set (Xvfb)?\n");
        return 2;
    }
    InstallTestHarness();
    testing::UnitTest::GetInstance()->listeners().Append(new GtkWarningWatch);
    delete wxLog::SetActiveTarget(new FailingLog);
    wxLog::SetLogLevel(wxLOG_Warning);
    wxLog::DisableTimestamp();
    if (!wxTheApp->CallOnInit())
        return 2;
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
