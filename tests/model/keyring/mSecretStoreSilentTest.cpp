// A Secret Service that never answers: the test runs under a session bus of
// its own (dbus-run-session, see tests/CMakeLists.txt) on which a helper
// owns the service's name and swallows every call.
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "model/mSecretStore.h"
#include "support/LogTexts.h"
#include "support/TestHome.h"
#include "TestBus.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#include <cstdlib>

namespace {

pid_t owner = -1;

// Generous: a call that waits for the bus's own time-out takes 25 s.
constexpr double BOUND_SECONDS = mSecretStore::CALL_SECONDS + 4;

template <class Call> double SecondsOf(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SilentKeyring : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UseTestSessionBus();
        StartSilentOwner("org.freedesktop.secrets", &owner);
    }
    static void TearDownTestSuite() { StopSilentOwner(&owner); }
    void SetUp() override { mSecretStore::Reset(); }
};

const wxString REFERENCE = "{TVK1}0123456789abcdef0123456789abcdef";

} // namespace

// Each call gives up within seconds; its fallback follows, and the log says
// once, in a status line, that there is no keyring.
TEST_F(SilentKeyring, EveryCallGivesUpWithinSecondsAndFallsBack) {
    const wxString key = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char *name;
        std::function<void()> call;
    } cases[] = {
        {"store", [] { EXPECT_TRUE(mProtectSecret("s3cret").StartsWith("{TV1}")); }},
        {"lookup",
         [&] {
             wxString secret;
             EXPECT_FALSE(mSecretStore::Lookup(key, &secret));
             EXPECT_EQ(mUnprotectSecret(REFERENCE), REFERENCE);
         }},
        {"forget", [&] { mSecretStore::Forget(key); }},
    };
    for (const Case &c : cases) {
        mSecretStore::Reset();
        LogTexts log;
        EXPECT_LT(SecondsOf(c.call), BOUND_SECONDS) << c.name;
        // Once failed, the store asks no more.
        EXPECT_LT(SecondsOf([] { mProtectSecret("again"); }), 1.0) << c.name;
        ASSERT_EQ(log.texts.size(), 1u) << c.name;
        EXPECT_EQ(log.levels[0], wxLOG_Status) << c.name;
        EXPECT_NE(log.texts[0].Find("keyring"), wxNOT_FOUND) << log.texts[0];
        EXPECT_NE(log.texts[0].Find("no answer within"), wxNOT_FOUND) << log.texts[0];
    }
}

// The list loads within seconds; the password the keyring did not give
// stays a reference, and the part thread's second look gives none either.
TEST_F(SilentKeyring, TheListLoadsWithinSecondsAndThePasswordStaysAReference) {
    WriteTextFile(TestConfigPath(), "[files]\n[files/inprogress]\n[files/inprogress/a.iso]\n"
                                    "url1=ftp://127.0.0.1/a.iso\nuser=bob\npassword=" + REFERENCE + "\n");
    mDownloadList list;
    list.DeleteContents(true);
    EXPECT_LT(SecondsOf([&] { list.LoadDownloadListFromDisk(); }), BOUND_SECONDS);
    ASSERT_EQ(list.GetCount(), 1u);
    mDownloadFile *record = list.GetFirst()->GetData();
    EXPECT_EQ(record->GetPassword(), REFERENCE);

    mSecretStore::Reset(); // the part thread asks as if for the first time
    EXPECT_LT(SecondsOf([&] { EXPECT_FALSE(record->ResolvePassword([] { return false; })); }), BOUND_SECONDS);
    EXPECT_EQ(record->GetPassword(), REFERENCE);
}
