#include "model/mConfiguration.h"
#include "model/mSecretStore.h"
#include "model/mConstants.h"
#include "model/mStagedFile.h"
#include "support/LogTexts.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <iterator>
#include <vector>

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

TEST(mConfiguration, WithoutAKeyringSecretsKeepTheProtectedFormAndTheLogSaysSoOnce) {
    // The test process has no session bus (PrepareTestProcess).
    mSecretStore::Reset();
    LogTexts log;
    const wxString first = mProtectSecret("s3cret");
    const wxString second = mProtectSecret("other", first);
    EXPECT_TRUE(first.StartsWith("{TV1}")) << first;
    EXPECT_TRUE(second.StartsWith("{TV1}")) << second;
    EXPECT_EQ(mUnprotectSecret(second), "other");
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].Find("keyring"), wxNOT_FOUND) << log.texts[0];
    EXPECT_EQ(log.levels[0], wxLOG_Status); // a status line, never a box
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

namespace {

std::string FileBytes(const wxString &path) {
    std::string bytes;
    mReadFileBytes(path, &bytes);
    return bytes;
}

void PutBytes(const wxString &path, const std::string &bytes) {
    FILE *file = fopen(path.fn_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::string Utf16(const std::string &ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

} // namespace

// Whatever encoding the file was read in, it is written back in UTF-8, and
// the next start reads every record and setting of it.
TEST(mConfiguration, AFileReadInAnyEncodingIsWrittenBackInUtf8) {
    const std::string text = "[config]\nattempts=7\n[files]\n[files/inprogress]\n[files/inprogress/a.iso]\n"
                             "url1=http://127.0.0.1/a.iso\n";
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"UTF-16LE", Utf16(text, false)},
        {"UTF-16BE", Utf16(text, true)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
    };
    for (const Case &c : cases) {
        PutBytes(TestConfigPath(), c.bytes);
        mConfiguration::Configurations(CONFIG_WRITE, "language", 1);
        EXPECT_EQ(FileBytes(TestConfigPath()),
                  "[config]\nattempts=7\nlanguage=1\n[files]\n[files/inprogress]\n[files/inprogress/a.iso]\n"
                  "url1=http://127.0.0.1/a.iso\n")
            << c.name;
        EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "attempts", 0), 7) << c.name;
    }
}

// A link in place of the file is written through: its target gets the new
// file and the link stays a link.
TEST(mConfiguration, ALinkedFileIsWrittenThroughTheLink) {
    const wxString dir = TestHomeDir() + "/dotfiles";
    ASSERT_TRUE(wxMkdir(dir));
    const wxString target = dir + "/tarnvale.ini";
    WriteTextFile(target, "[config]\nattempts=7\n");
    for (const wxString &link : {target, wxString("dotfiles/tarnvale.ini")}) { // absolute, relative
        unlink(TestConfigPath().fn_str());
        ASSERT_EQ(symlink(link.fn_str(), TestConfigPath().fn_str()), 0);
        mConfiguration::Configurations(CONFIG_WRITE, "language", wxString(link));
        struct stat st;
        ASSERT_EQ(lstat(TestConfigPath().fn_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
        EXPECT_EQ(ReadTextFile(target), "[config]\nattempts=7\nlanguage=" + link + "\n") << link;
        ASSERT_EQ(stat(target.fn_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// A directory in place of the file takes no settings and leaves nothing
// behind: no temporary files beside it, a message once.
TEST(mConfiguration, ADirectoryInPlaceOfTheFileLeavesNoTemporaryFiles) {
    ASSERT_TRUE(wxMkdir(TestConfigPath()));
    LogTexts log;
    for (int i = 0; i < 5; ++i)
        mConfiguration::Configurations(CONFIG_WRITE, "attempts", i);
    wxArrayString left;
    wxDir::GetAllFiles(TestHomeDir(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_TRUE(left.empty()) << left[0];
    EXPECT_TRUE(wxDirExists(TestConfigPath()));
    EXPECT_EQ(log.texts.size(), 1u);
}

// A file with lines the toolkit cannot read (here UTF-16 without its mark,
// as an older version wrote it back) is kept as it was before anything is
// written over it, and the log says where.
TEST(mConfiguration, AFileWithUnreadableLinesIsKeptBeforeItIsWritten) {
    std::string unmarked = Utf16("[config]\nattempts=7\n[files/inprogress/a.iso]\nurl1=http://127.0.0.1/a.iso\n", false);
    unmarked.erase(0, 2);
    PutBytes(TestConfigPath(), unmarked);
    {
        LogTexts log;
        mConfiguration::Configurations(CONFIG_WRITE, "language", 1);
        EXPECT_EQ(FileBytes(TestConfigPath() + ".unreadable"), unmarked);
        ASSERT_FALSE(log.texts.empty());
        EXPECT_NE(log.texts.Last().Find(TestConfigPath() + ".unreadable"), wxNOT_FOUND) << log.texts.Last();
    }
    // The next start finds the copy in place and keeps it.
    PutBytes(TestConfigPath(), "[config]\n[broken\n");
    mConfiguration::Configurations(CONFIG_WRITE, "language", 2);
    EXPECT_EQ(FileBytes(TestConfigPath() + ".unreadable"), unmarked);
    struct stat st;
    ASSERT_EQ(stat((TestConfigPath() + ".unreadable").fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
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

// While the start's worker parses the whole file, the settings come from a
// parse of the settings group's lines alone: every setting reads as the
// whole parse reads it, and a file whose groups cannot be told apart for
// certain gets no snapshot (its reads wait for the whole parse).
TEST(mConfiguration, TheSettingsSnapshotReadsWhatTheWholeParseReads) {
    const std::string downloads = "[files]\n[files/inprogress]\n[files/inprogress/a.iso]\nname=a.iso\nurl1=x\n"
                                  "[files/finished]\n[files/finished/b.iso]\nstatus=3\n";
    const std::string settings = "[config]\nplain=1\n  spaced = two words \nquoted=\"say \\\"hi\\\"\"\n"
                                 "escaped=a\\\\b\\tc\nempty=\n; a comment\nname=J\xc3\xb6rg\n";
    struct Case {
        const char *name;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"settings first", settings + downloads, true},
        {"settings last", downloads + settings, true},
        {"a group below the settings", settings + "[config/deeper]\nplain=9\n" + downloads, true},
        {"no settings at all", downloads, true},
        {"not UTF-8", "[config]\nname=J\xf6rg\nplain=1\n" + downloads, true},
        {"UTF-16", Utf16(settings + downloads, false), true},
        {"the group spelt otherwise", "[Config]\nplain=2\n" + downloads, false},
        {"a comment after a header", settings + "[files] ; all of them\n", false},
        {"a name the parser resolves", downloads + "[files/inprogress/../../config]\nplain=3\n", false},
        {"an escape in a name", settings + "[files/inprogress/a\\]b]\n", false},
        {"line ends of CR LF", "[config]\r\nplain=1\r\n", false},
    };
    const char *keys[] = {"plain", "spaced", "quoted", "escaped", "empty", "name", "missing"};
    for (const Case &c : cases) {
        PutBytes(TestConfigPath(), c.bytes);
        mConfiguration::ForgetParsedCopy();
        ASSERT_EQ(mConfiguration::TakeSettingsSnapshot(), c.taken) << c.name;
        std::vector<wxString> fromSnapshot;
        for (const char *key : keys)
            fromSnapshot.push_back(mConfiguration::Configurations(CONFIG_READ, key, wxString("(none)")));
        mConfiguration::DropSettingsSnapshot();
        for (size_t i = 0; i < std::size(keys); ++i)
            EXPECT_EQ(fromSnapshot[i], mConfiguration::Configurations(CONFIG_READ, keys[i], wxString("(none)")))
                << c.name << ": " << keys[i];
    }
    // A row where the values are known, so that both reads cannot agree on
    // nothing.
    PutBytes(TestConfigPath(), downloads + settings);
    ASSERT_TRUE(mConfiguration::TakeSettingsSnapshot());
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "spaced", wxString()), "two words ");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "quoted", wxString()), "say \"hi\"");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "escaped", wxString()), "a\\b\tc");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "empty", wxString("(none)")), "");
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "name", wxString()), wxString::FromUTF8("J\xc3\xb6rg"));
    mConfiguration::DropSettingsSnapshot();
}

// A write ends the snapshot: what is read afterwards is what the file holds.
TEST(mConfiguration, AWriteEndsTheSettingsSnapshot) {
    PutBytes(TestConfigPath(), "[config]\nplain=1\n");
    ASSERT_TRUE(mConfiguration::TakeSettingsSnapshot());
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "plain", 0), 1);
    mConfiguration::Configurations(CONFIG_WRITE, "plain", 2);
    EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "plain", 0), 2);
    EXPECT_TRUE(FileBytes(TestConfigPath()).find("plain=2") != std::string::npos);
}
