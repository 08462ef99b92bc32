#include "model/mConfiguration.h"
#include "model/mSecretStore.h"
#include "model/mConstants.h"
#include "model/mStagedFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <climits>

namespace {

void StoreRaw(const wxString &key, const wxString &text) {
    mConfiguration::Configurations(CONFIG_WRITE, key, text);
}

} // namespace

TEST(mConfiguration, FileLivesInHomeAndIsPrivate) {
    EXPECT_EQ(mConfiguration::LocalFilePath(), TestConfigPath());
    mConfiguration::Configurations(CONFIG_WRITE, "k", wxString("v"));
    struct stat st;
    ASSERT_EQ(stat(TestConfigPath().fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(mConfiguration, ExistingReadableFileBecomesPrivate) {
    WriteTextFile(TestConfigPath(), "[config]\nk=1\n");
    chmod(TestConfigPath().fn_str(), 0644);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "k", 0), 1);
    struct stat st;
    ASSERT_EQ(stat(TestConfigPath().fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(mConfiguration, TextRoundTripsWithoutEnvironmentExpansion) {
    setenv("TARNVALE_PROBE", "expanded", 1);
    StoreRaw("cmd", "echo $TARNVALE_PROBE ${HOME} %x");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "cmd", wxString("default")),
              "echo $TARNVALE_PROBE ${HOME} %x");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "missing", wxString("default")), "default");
}

TEST(mConfiguration, WritesGoUnderConfigGroup) {
    mConfiguration::Configurations(CONFIG_WRITE, OPT_ATTEMPTS_REG, 12);
    EXPECT_NE(ReadTextFile(TestConfigPath()).Find("[config]\nattempts=12"), wxNOT_FOUND);
}

TEST(mConfiguration, IntegerFormReadsOnlyCompleteNumbers) {
    struct Case {
        const char *stored;
        int expected;
    } cases[] = {
        {"42", 42},          {"  -7", -7},   {"+3", 3},      {"5  ", 5},       {"12abc", 99},
        {"", 99},            {"abc", 99},    {"1.5", 99},    {"99999999999", 99}, // too large for int
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const Case &c : cases) {
        StoreRaw("n", c.stored);
        EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "n", 99), c.expected) << c.stored;
    }
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "absent", 99), 99);
}

TEST(mConfiguration, LongFormReadsLeadingNumber) {
    struct Case {
        const char *stored;
        long expected;
    } cases[] = {
        {"1234567890", 1234567890L}, {"12abc", 12}, {"abc", 0}, {" -5x", -5},
        {"99999999999999999999999", LONG_MAX}, {"", 0},
    };
    for (const Case &c : cases) {
        StoreRaw("l", c.stored);
        EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "l", 77L), c.expected) << c.stored;
    }
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "absent", 77L), 77L);
    mConfiguration::Configurations(CONFIG_WRITE, "l", 1234567890L);
    EXPECT_NE(ReadTextFile(TestConfigPath()).Find("l=1234567890"), wxNOT_FOUND);
    // An int stored through the long form reads back through the int form.
    mConfiguration::Configurations(CONFIG_WRITE, "rb", 4096L);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "rb", 1), 4096);
}

TEST(mConfiguration, SecretsAreStoredProtectedAndPlainOnesStillRead) {
    for (const wxString &plain : {wxString("s3cret"), wxString::FromUTF8("pässwörd:x"),
                                 wxString("Basic dXNlcjpwYXNz")}) {
        const wxString stored = mProtectSecret(plain);
        EXPECT_NE(stored, plain);
        EXPECT_EQ(stored.Find(plain), wxNOT_FOUND);
        EXPECT_EQ(mUnprotectSecret(stored), plain);
    }
    EXPECT_EQ(mProtectSecret(""), "");
    // Values from older files are plain and come back unchanged, even odd ones.
    for (const char *plain : {"hunter2", "", "{TV1}", "{TV1}not base64!"})
        EXPECT_EQ(mUnprotectSecret(plain), plain) << plain;
}

namespace {

// Counts what reaches the toolkit's log while it lives.
class CountingLog : public wxLog {
public:
    CountingLog() : previous(wxLog::SetActiveTarget(this)) {}
    ~CountingLog() override { wxLog::SetActiveTarget(previous); }
    void DoLogTextAtLevel(wxLogLevel, const wxString &text) override { texts.Add(text); }
    wxArrayString texts;

private:
    wxLog *previous;
};

} // namespace

TEST(mConfiguration, WithoutAKeyringSecretsKeepTheProtectedFormAndTheLogSaysSoOnce) {
    // The test process has no session bus (PrepareTestProcess).
    mSecretStore::Reset();
    CountingLog log;
    const wxString first = mProtectSecret("s3cret");
    const wxString second = mProtectSecret("other", first);
    EXPECT_TRUE(first.StartsWith("{TV1}")) << first;
    EXPECT_TRUE(second.StartsWith("{TV1}")) << second;
    EXPECT_EQ(mUnprotectSecret(second), "other");
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].Find("keyring"), wxNOT_FOUND) << log.texts[0];
    // A keyring reference that cannot be resolved loses nothing: it is read
    // and stored again as it stands.
    const wxString reference = "{TVK1}0123456789abcdef0123456789abcdef";
    EXPECT_EQ(mUnprotectSecret(reference), reference);
    EXPECT_EQ(mProtectSecret(reference, reference), reference);
    EXPECT_EQ(log.texts.size(), 1u);
}

TEST(mConfiguration, AFileChangedOnDiskIsReadAgain) {
    mConfiguration::Configurations(CONFIG_WRITE, "kept", wxString("one"));
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "kept", wxString()), "one");
    // Another writer (an import, a hand edit) replaces the file meanwhile.
    WriteTextFile(TestConfigPath(), "[config]\nkept=two\n");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "kept", wxString()), "two");
    wxRemoveFile(TestConfigPath());
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "kept", wxString("gone")), "gone");
}

TEST(mConfiguration, ASealedFileIsNeitherReadNorWrittenAgain) {
    StoreRaw("kept", "old");
    const std::string imported = "[config]\nkept=imported\n";
    mStagedFile staged;
    ASSERT_TRUE(staged.Write(TestConfigPath(), imported));
    ASSERT_TRUE(mConfiguration::ReplaceLocalFile(staged));
    EXPECT_TRUE(mConfiguration::IsSealed());
    // An access that opened the file would read this.
    WriteTextFile(TestConfigPath(), "[config]\nkept=read again\n");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "kept", wxString("nothing")), "nothing");
    StoreRaw("kept", "later");
    {
        mConfiguration access;
        EXPECT_FALSE(access->HasGroup("/" + CONFIG_REG));
    }
    EXPECT_EQ(ReadTextFile(TestConfigPath()), "[config]\nkept=read again\n");
}

TEST(mConfiguration, AConfigurationIsKnownByItsGroupLines) {
    const struct {
        const char *what;
        std::string bytes;
        bool configuration;
    } cases[] = {
        {"settings", "[config]\nattempts=7\n", true},
        {"a download in progress, indented, CRLF", "; saved\r\n  [files/inprogress/a.zip]\r\nname=a.zip\r\n", true},
        {"a finished download", "[files/finished/a.zip]\n", true},
        {"UTF-8 with its mark", "\xef\xbb\xbf[config]\nattempts=7\n", true},
        {"UTF-16 with its mark", std::string("\xff\xfe[\0c\0o\0n\0f\0i\0g\0]\0\n\0", 20), true},
        {"no group of ours", "[configuration]\n[files/other/a]\nconfig=1\n", false},
        {"a group name in a value", "key=[config]\n", false},
        {"binary around a group", std::string("\x7f" "ELF\0\n[config]\n", 15), false},
        {"empty", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mConfiguration::IsConfigurationText(c.bytes), c.configuration) << c.what;
}
