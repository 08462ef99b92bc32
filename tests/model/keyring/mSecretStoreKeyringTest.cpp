// Secrets in a real keyring: the test runs under a session bus of its own
// (dbus-run-session, see tests/CMakeLists.txt) and starts and unlocks a
// gnome-keyring-daemon there, with its keyrings in a temporary directory.
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"
#include "model/mSecretStore.h"
#include "support/LogTexts.h"
#include "support/TestHome.h"
#include "TestBus.h"

#include <gtest/gtest.h>
#include <wx/base64.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// What the keyring holds for a stored reference; "<none>" when nothing.
// Asked of the keyring itself: the store forgets what it remembers first.
std::string InKeyring(const wxString &reference) {
    wxString key, secret;
    if (!reference.StartsWith("{TVK1}", &key))
        return "<not a reference>";
    mSecretStore::Reset();
    if (!mSecretStore::Lookup(key, &secret))
        return "<none>";
    return std::string(secret.utf8_str().data());
}

std::string keyringDir;

class Keyring : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UseTestSessionBus();
        char pattern[] = "/tmp/tarnvale-keyring-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        keyringDir = pattern;
        // A new login keyring with this password, unlocked at once; then the
        // same daemon takes the service's name before the first call (else
        // the bus would start another one, for the wrong home and without
        // that keyring).
        const std::string command = "export HOME=" + keyringDir + " XDG_DATA_HOME=" + keyringDir +
                                    "/data; eval \"$(gnome-keyring-daemon --unlock --components=secrets)\" && "
                                    "export GNOME_KEYRING_CONTROL && "
                                    "gnome-keyring-daemon --start --components=secrets >/dev/null";
        FILE *daemon = popen(command.c_str(), "w");
        ASSERT_NE(daemon, nullptr);
        fputs("test-keyring-password", daemon);
        ASSERT_EQ(pclose(daemon), 0);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(keyringDir, ignored);
    }
    void SetUp() override { mSecretStore::Reset(); }
};

wxString Stored(const wxString &group, const wxString &key) {
    mConfiguration config;
    config->SetPath(group);
    wxString value;
    return config.ReadText(key, &value) ? value : wxString("<missing>");
}

void Store(const wxString &group, const wxString &key, const wxString &value) {
    mConfiguration config;
    config->SetPath(group);
    config->Write(key, value);
}

} // namespace

TEST_F(Keyring, ASecretLivesInTheKeyringAndTheFileHoldsOnlyItsKey) {
    const wxString reference = mProtectSecret("s3cret");
    ASSERT_TRUE(reference.StartsWith("{TVK1}")) << reference;
    EXPECT_EQ(reference.Find("s3cret"), wxNOT_FOUND);
    EXPECT_EQ(reference.Find(wxBase64Encode("s3cret", 6)), wxNOT_FOUND);
    EXPECT_EQ(InKeyring(reference), "s3cret");
    mSecretStore::Reset(); // read back from the keyring, not from memory
    EXPECT_EQ(mUnprotectSecret(reference), "s3cret");

    // Written again over its old value, a secret keeps its item.
    EXPECT_EQ(mProtectSecret("s3cret", reference), reference);
    EXPECT_EQ(mProtectSecret(wxString::FromUTF8("pässwörd"), reference), reference);
    EXPECT_EQ(InKeyring(reference), "pässwörd");
    // Emptied, it leaves the keyring.
    EXPECT_EQ(mProtectSecret("", reference), "");
    EXPECT_EQ(InKeyring(reference), "<none>");
    EXPECT_EQ(mUnprotectSecret(reference), reference); // unresolvable: kept as it stands
}

TEST_F(Keyring, DownloadPasswordsGoToTheKeyringAndComeBack) {
    mDownloadList list;
    list.DeleteContents(true);
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName("ftp://alice:hunter2@127.0.0.1/pub/a.iso"));
    urls->Append(new mUrlName("http://127.0.0.1/pub/a.iso"));
    mDownloadFile *record = list.NewDownloadRegister(urls, "/home/u/dl", "", -1, 2, "bob", "s3cret:pw", "", "",
                                                     "", 0, 0, 0);
    record->RegisterListItemOnDisk();
    const wxString file = ReadTextFile(TestConfigPath());
    EXPECT_EQ(file.Find("s3cret"), wxNOT_FOUND);
    EXPECT_EQ(file.Find("hunter2"), wxNOT_FOUND);
    EXPECT_EQ(file.Find("{TV1}"), wxNOT_FOUND);
    EXPECT_NE(file.Find("url2=http://127.0.0.1/pub/a.iso"), wxNOT_FOUND);
    const wxString group = "/files/inprogress/a.iso";
    const wxString password = Stored(group, PASSWORD_REG);
    const wxString url = Stored(group, "url1");
    EXPECT_EQ(InKeyring(password), "s3cret:pw");
    EXPECT_EQ(InKeyring(url), "ftp://alice:hunter2@127.0.0.1/pub/a.iso");

    // Written again unchanged, the record keeps its items.
    record->MarkWriteAsPending(true);
    record->changedSinceLastSave = true;
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored(group, PASSWORD_REG), password);

    mSecretStore::Reset();
    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    ASSERT_EQ(loaded.GetCount(), 1u);
    mDownloadFile *back = loaded.GetFirst()->GetData();
    EXPECT_EQ(back->GetPassword(), "s3cret:pw");
    EXPECT_EQ(back->GetUrlArray(), record->GetUrlArray());

    // Filed as finished, the record takes its items along; removed, it
    // takes them out of the keyring.
    record->SetAsFinished();
    record->changedSinceLastSave = true;
    record->RegisterListItemOnDisk();
    EXPECT_EQ(Stored("/files/finished/a.iso", PASSWORD_REG), password);
    EXPECT_EQ(InKeyring(password), "s3cret:pw");
    record->RemoveListItemFromDisk();
    EXPECT_EQ(InKeyring(password), "<none>");
    EXPECT_EQ(InKeyring(url), "<none>");
}

TEST_F(Keyring, OlderFormsAreStillReadAndMoveIntoTheKeyringWhenWritten) {
    const wxString group = "/files/inprogress/old.iso";
    const wxString oldProtected = "{TV1}" + wxBase64Encode("hunter2", 7);
    Store(group, "url1", "http://127.0.0.1/old.iso");
    Store(group, PASSWORD_REG, oldProtected);
    Store("/files/inprogress/plain.iso", "url1", "http://127.0.0.1/plain.iso");
    Store("/files/inprogress/plain.iso", PASSWORD_REG, "plainpass");
    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    mDownloadFile *old = loaded.FindDownloadFile("old.iso");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetPassword(), "hunter2");
    ASSERT_NE(loaded.FindDownloadFile("plain.iso"), nullptr);
    EXPECT_EQ(loaded.FindDownloadFile("plain.iso")->GetPassword(), "plainpass");

    old->changedSinceLastSave = true;
    old->RegisterListItemOnDisk();
    EXPECT_EQ(InKeyring(Stored(group, PASSWORD_REG)), "hunter2");
}

TEST_F(Keyring, TheProxyAuthorizationLivesInTheKeyring) {
    mOptions options;
    mProxySettings proxy;
    proxy.use = true;
    proxy.server = "127.0.0.1";
    proxy.port = "3128";
    proxy.username = "user";
    proxy.authString = "Basic dXNlcjpwYXNz";
    options.SetProxy(proxy);
    options.SaveProxy();
    const wxString stored = Stored("/" + CONFIG_REG, OPT_PROXY_AUTHSTRING_REG);
    EXPECT_EQ(InKeyring(stored), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(ReadTextFile(TestConfigPath()).Find("dXNlcjpwYXNz"), wxNOT_FOUND);
    options.SaveProxy();
    EXPECT_EQ(Stored("/" + CONFIG_REG, OPT_PROXY_AUTHSTRING_REG), stored);

    mSecretStore::Reset();
    mOptions loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetProxy().authString, "Basic dXNlcjpwYXNz");
}


// Last of the suite: it leaves the keyring locked (unlocking it again needs
// the desktop's prompt), with a prompter that never answers. Nothing but the
// part thread's second look asks for the prompt, and a stop ends that look:
// a lookup finds nothing and a new secret goes to the file in protected
// form, within seconds, and the store is still asked afterwards.
TEST_F(Keyring, ALockedKeyringIsUnlockedOnlyByThePartThreadsSecondLook) {
    const wxString reference = mProtectSecret("s3cret");
    wxString key;
    ASSERT_TRUE(reference.StartsWith("{TVK1}", &key)) << reference;
    pid_t prompter = -1;
    StartSilentOwner("org.gnome.keyring.SystemPrompter", &prompter);
    ASSERT_EQ(std::system("dbus-send --session --dest=org.freedesktop.secrets --print-reply /org/freedesktop/secrets "
                          "org.freedesktop.Secret.Service.Lock "
                          "array:objpath:/org/freedesktop/secrets/collection/login >/dev/null"),
              0);
    mSecretStore::Reset();
    LogTexts log;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    EXPECT_EQ(mUnprotectSecret(reference), reference);
    EXPECT_TRUE(mProtectSecret("other").StartsWith("{TV1}"));
    EXPECT_LT(seconds(), 5.0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_NE(log.texts[0].Find("locked"), wxNOT_FOUND) << log.texts[0];

    wxString secret;
    const double asked = seconds();
    EXPECT_FALSE(mSecretStore::LookupUnlocking(key, &secret, [&] { return seconds() > asked + 0.5; }));
    EXPECT_LT(seconds() - asked, 5.0);
    EXPECT_EQ(mUnprotectSecret(reference), reference); // asked again, not given up
    EXPECT_EQ(log.texts.size(), 1u);
    StopSilentOwner(&prompter);
}
