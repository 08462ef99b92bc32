#ifndef TARNVALE_TESTS_SUPPORT_TESTHOME_H
#define TARNVALE_TESTS_SUPPORT_TESTHOME_H

#include "support/WxPrint.h"

#include <wx/string.h>

// For the test mains: TZ=UTC, LC_ALL=C.UTF-8 and GTK's settings in memory for
// the process, before the toolkit starts; then wx assertions as test failures
// and a fresh HOME for every test case, once the toolkit runs.
void PrepareTestProcess();
void InstallTestHarness();

// The HOME of the running test case: a fresh temporary directory made before
// each test and removed after it, so every test starts without a
// configuration file.
wxString TestHomeDir();

// The local configuration file of the running test ($HOME/.Tarnvale).
wxString TestConfigPath();

// Path of a file under tests/fixtures.
wxString FixturePath(const wxString &relative);

// Copies a fixture file to the test's configuration file.
void InstallConfigFixture(const wxString &relative);

// Reads a whole file as UTF-8 text ("" when it cannot be read).
wxString ReadTextFile(const wxString &path);

// Writes text as UTF-8, replacing the file.
void WriteTextFile(const wxString &path, const wxString &text);

#endif
