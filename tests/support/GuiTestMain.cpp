// Test main for the tests that open real windows (under Xvfb in CI): runs a
// real wxApp, makes every wx assertion and every logged error or warning a
// test failure, and gives each test case its own HOME.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

void InstallTestHomeListener();

namespace {

void FailOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond,
                  const wxString &msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// Catches what the toolkit only logs: misspelt classes or styles in a
// description, images that do not load.
class FailingLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString &msg) override {
        if (level <= wxLOG_Warning)
            ADD_FAILURE() << "toolkit logged: " << msg.utf8_str().data();
    }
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
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new FailingLog);
    wxLog::SetLogLevel(wxLOG_Warning);
    if (!wxTheApp->CallOnInit())
        return 2;
    InstallTestHomeListener();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
