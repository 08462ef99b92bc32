// Test main for the tests that need no display.
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char **argv) {
    PrepareTestProcess();
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    InstallTestHarness();
    return RUN_ALL_TESTS();
}
