// Test main for the tests that need no display: initialises the base
// toolkit, makes every wx assertion a test failure and gives each test case
// its own HOME.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

void InstallTestHomeListener();

namespace {

void FailOnAssert(const wxString &file, int line, const wxString &func,
                  const wxString &cond, const wxString &msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << func.utf8_str().data() << ": "
        << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

} // namespace

int main(int argc, char **argv) {
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    wxSetAssertHandler(FailOnAssert);
    InstallTestHomeListener();
    return RUN_ALL_TESTS();
}
