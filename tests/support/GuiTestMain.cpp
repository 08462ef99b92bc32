// Test main for the tests that open real windows (under Xvfb in CI): runs a
// real wxApp, makes every wx assertion and every logged error or warning a
// test failure, and gives each test case its own HOME.
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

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
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    InstallTestHarness();
    delete wxLog::SetActiveTarget(new FailingLog);
    wxLog::SetLogLevel(wxLOG_Warning);
    if (!wxTheApp->CallOnInit())
        return 2;
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
