#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

std::string currentHome;

// Gives each test case its own HOME, removed again when the case ends.
class TestHomeListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        char pattern[] = "/tmp/tarnvale-test-XXXXXX";
        const char *dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        currentHome = dir;
        setenv("HOME", dir, 1);
    }
    void OnTestEnd(const testing::TestInfo &) override {
        std::error_code ignored;
        if (!currentHome.empty())
            std::filesystem::remove_all(currentHome, ignored);
        currentHome.clear();
    }
};

void FailOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond,
                  const wxString &msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

} // namespace

void PrepareTestProcess() {
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
    // No test touches the keyring of the desktop it runs on: the session bus
    // is hidden, and only the keyring tests, which run a bus of their own,
    // take it back (KeyringTestBus).
    if (const char *bus = getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("TARNVALE_TEST_SESSION_BUS", bus, 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    // GTK's choosers store their settings through GSettings; with no bus its
    // dconf backend would try to start one with dbus-launch, which a fresh
    // machine lacks, and would write the developer's own settings where it has
    // one. Kept in memory, they reach neither.
    setenv("GSETTINGS_BACKEND", "memory", 1);
}

void InstallTestHarness() {
    wxSetAssertHandler(FailOnAssert);
    testing::UnitTest::GetInstance()->listeners().Append(new TestHomeListener);
}

wxString TestHomeDir() { return wxString::FromUTF8(currentHome.c_str()); }

wxString TestConfigPath() { return TestHomeDir() + "/.Tarnvale"; }

wxString FixturePath(const wxString &relative) {
    return wxString::FromUTF8(TARNVALE_TEST_FIXTURES) + "/" + relative;
}

void InstallConfigFixture(const wxString &relative) {
    ASSERT_TRUE(wxCopyFile(FixturePath(relative), TestConfigPath(), true)) << relative;
}

wxString ReadTextFile(const wxString &path) {
    wxFFile file(path, "rb");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
        return wxString();
    return text;
}

void WriteTextFile(const wxString &path, const wxString &text) {
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_TRUE(file.Write(text, wxConvUTF8));
}
