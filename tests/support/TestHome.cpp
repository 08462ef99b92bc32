#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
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

} // namespace

void InstallTestHomeListener() {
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
