#ifndef TARNVALE_TESTS_MODEL_KEYRING_TESTBUS_H
#define TARNVALE_TESTS_MODEL_KEYRING_TESTBUS_H

#include <gtest/gtest.h>

#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Points this process at the bus of dbus-run-session, which the test main
// hides from every other test.
inline void UseTestSessionBus() {
    const char *bus = std::getenv("TARNVALE_TEST_SESSION_BUS");
    ASSERT_NE(bus, nullptr) << "run under dbus-run-session";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
}

// Starts the silent service (SilentSecretService.cpp) for a bus name on the
// session bus of DBUS_SESSION_BUS_ADDRESS and waits until it owns the name.
inline void StartSilentOwner(const char *name, pid_t *owner) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    *owner = fork();
    ASSERT_GE(*owner, 0);
    if (*owner == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(TARNVALE_SILENT_SECRET_SERVICE, TARNVALE_SILENT_SECRET_SERVICE, name, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char ready[8] = {};
    ASSERT_EQ(read(out[0], ready, 6), 6) << "the silent service did not start";
    close(out[0]);
    ASSERT_STREQ(ready, "ready\n");
}

inline void StopSilentOwner(pid_t *owner) {
    if (*owner > 0) {
        kill(*owner, SIGTERM);
        waitpid(*owner, nullptr, 0);
        *owner = -1;
    }
}

#endif
