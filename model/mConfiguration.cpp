#include "model/mConfiguration.h"

#include "model/mConstants.h"
#include "model/mSecretStore.h"
#include "model/mStagedFile.h"

#include <wx/base64.h>
#include <wx/convauto.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/thread.h>
#include <wx/debug.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Nesting two accesses on one thread would let the inner one's writes be
// overwritten by the outer one's: a programming error, reported in debug
// builds and tests.
thread_local int accessDepth = 0;

// Neither marker starts a password typed by a person by accident.
// "{TV1}": the Base64 that follows keeps the value out of plain sight.
const char SECRET_MARKER[] = "{TV1}";
// "{TVK1}": the key of the keyring item that holds the value.
const char KEYRING_MARKER[] = "{TVK1}";

bool KeyringKey(const wxString &stored, wxString *key) {
    return stored.StartsWith(KEYRING_MARKER, key) && !key->empty();
}

} // namespace

std::recursive_mutex &mConfiguration::Lock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// What the files looked like when the kept copy last matched them. Parsing a
// long file is the bulk of an access, so the parsed configuration is kept
// between accesses and taken again while neither file has changed on disk
// since (anything else that writes them, such as an import, changes this).
struct FileSignature {
    wxString path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool globalExists = false;
    long long globalMtimeNs = 0;
    off_t globalSize = 0;

    static FileSignature Now(const wxString &localPath) {
        FileSignature s;
        s.path = localPath;
        struct stat st;
        if (stat(localPath.fn_str(), &st) == 0) {
            s.exists = true;
            s.device = st.st_dev;
            s.inode = st.st_ino;
            s.size = st.st_size;
            s.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        }
        const wxString global = wxFileConfig::GetGlobalFileName(TARNVALE_REG);
        if (stat(global.fn_str(), &st) == 0) {
            s.globalExists = true;
            s.globalSize = st.st_size;
            s.globalMtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        }
        return s;
    }
    bool operator==(const FileSignature &o) const {
        return path == o.path && exists == o.exists && device == o.device && inode == o.inode &&
               size == o.size && mtimeNs == o.mtimeNs && globalExists == o.globalExists &&
               globalSize == o.globalSize && globalMtimeNs == o.globalMtimeNs;
    }
};

// Both under the configuration lock. The kept copy is never destroyed at
// exit: static destruction would run after the toolkit has shut down.
wxFileConfig *keptConfig = nullptr;
FileSignature keptSignature;
// The local file that an import put in place; "" until then.
wxString sealedPath;

bool WriteFileInPlace(const wxString &target, const std::string &bytes);

// Reads what the file was ever written in (a byte-order mark says UTF-16 or
// UTF-32, else UTF-8, else the locale's encoding) and always writes UTF-8
// without a mark: a file written back in the encoding it was read in, with
// its mark gone, would not be read again.
class ReadAnyWriteUtf8 : public wxMBConv {
public:
    size_t ToWChar(wchar_t *dst, size_t dstLen, const char *src, size_t srcLen = wxNO_LEN) const override {
        return reading.ToWChar(dst, dstLen, src, srcLen);
    }
    size_t FromWChar(char *dst, size_t dstLen, const wchar_t *src, size_t srcLen = wxNO_LEN) const override {
        return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
    }
    wxMBConv *Clone() const override { return new ReadAnyWriteUtf8; }

private:
    wxConvAuto reading;
};

// The file that writes go to: the target of a link in place of the local
// file (a link's own path would be replaced by a regular file). A link
// whose target does not exist yet names the file to create.
wxString WrittenPath(const wxString &local) {
    wxString path = local;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t n = readlink(path.fn_str(), target, sizeof target - 1);
        if (n < 0)
            break;
        target[n] = '\0';
        const wxString next = wxString(target, *wxConvFileName);
        path = next.StartsWith("/") ? next : wxFileName(path).GetPath() + "/" + next;
    }
    return path;
}

// Whether the access may write `path` back: not when something other than
// a regular file stands there (the rename over it would fail and leave the
// temporary file behind). Says so once per path.
bool MayWriteTo(const wxString &path) {
    struct stat st;
    if (stat(path.fn_str(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    static wxString told;
    if (told != path) {
        told = path;
        wxLogError(_("The configuration file %s is not a regular file: nothing is saved to it."), path);
    }
    return false;
}

// Collects what the toolkit says while it reads the file, on this thread
// (the main thread has no target of its own in the toolkit).
class ParseReport : public wxLog {
public:
    ParseReport() : previous(Install(this)) {}
    ~ParseReport() override { Restore(); }
    void DoLogRecord(wxLogLevel level, const wxString &text, const wxLogRecordInfo &) override {
        records.emplace_back(level, text);
    }
    bool HasErrors() const {
        for (const auto &record : records)
            if (record.first <= wxLOG_Warning)
                return true;
        return false;
    }
    // Hands what was said to the log it would have gone to.
    void Pass() {
        Restore();
        for (const auto &record : records)
            wxLogGeneric(record.first, "%s", record.second);
        records.clear();
    }

private:
    static wxLog *Install(wxLog *target) {
        return wxThread::IsMain() ? wxLog::SetActiveTarget(target) : wxLog::SetThreadActiveTarget(target);
    }
    // Once only: a second restore would drop the target the toolkit may
    // have made meanwhile.
    void Restore() {
        if (installed)
            Install(previous);
        installed = false;
    }

    wxLog *previous;
    bool installed = true;
    std::vector<std::pair<wxLogLevel, wxString>> records;
};

// A file with lines the toolkit could not read is kept as it was, once,
// before anything is written over it: its records may sit in those lines.
void KeepUnreadableCopy(const wxString &path) {
    const wxString copy = path + ".unreadable";
    std::string bytes, kept;
    if (!mReadFileBytes(path, &bytes))
        return;
    if (mReadFileBytes(copy, &kept)) {
        if (kept != bytes)
            wxLogWarning(_("The configuration file %s has lines that cannot be read; %s holds an earlier "
                           "copy and is kept."),
                         path, copy);
        return;
    }
    if (WriteFileInPlace(copy, bytes))
        wxLogWarning(_("The configuration file %s has lines that cannot be read; a copy of it as it was is "
                       "kept in %s."),
                     path, copy);
    else
        wxLogError(_("The configuration file %s has lines that cannot be read, and no copy of it could be "
                     "made in %s."),
                   path, copy);
}

} // namespace

mConfiguration::mConfiguration() : guard(Lock()) {
    wxASSERT_MSG(accessDepth == 0, "nested configuration access");
    ++accessDepth;
    if (IsSealed()) {
        // The imported file waits for the next start: this run neither
        // reads nor writes it, and never pays for parsing it.
        wxMemoryInputStream nothing("", 0);
        config = std::make_unique<wxFileConfig>(nothing);
        config->SetExpandEnvVars(false);
        return;
    }
    if (keptConfig && keptSignature == FileSignature::Now(LocalFilePath())) {
        config.reset(keptConfig);
        keptConfig = nullptr;
        config->SetPath("/");
        return;
    }
    delete keptConfig;
    keptConfig = nullptr;
    const wxString written = WrittenPath(LocalFilePath());
    {
        ParseReport report;
        config = std::make_unique<wxFileConfig>(TARNVALE_REG, wxString(), written, wxString(),
                                                wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                                ReadAnyWriteUtf8());
        const bool unreadable = report.HasErrors();
        report.Pass();
        if (unreadable)
            KeepUnreadableCopy(written);
    }
    config->SetExpandEnvVars(false);
    config->SetUmask(0077);
    writable = MayWriteTo(written);
    if (!writable)
        config->DisableAutoSave();
}

mConfiguration::~mConfiguration() {
    if (IsSealed()) {
        config.reset(); // it has no file: what was written goes nowhere
        --accessDepth;
        return;
    }
    if (!writable) {
        config.reset();
        --accessDepth;
        return;
    }
    const bool written = config->Flush(); // writes the file when it changed
    // A file created by an older version (or by hand) may be readable by
    // others; it holds credentials.
    const wxString path = LocalFilePath();
    struct stat st;
    if (stat(path.fn_str(), &st) == 0 && (st.st_mode & 077) != 0)
        chmod(path.fn_str(), st.st_mode & 0700);
    if (written) {
        config->SetPath("/");
        keptSignature = FileSignature::Now(path);
        keptConfig = config.release();
    }
    config.reset();
    --accessDepth;
}

wxString mConfiguration::LocalFilePath() {
    return wxFileConfig::GetLocalFileName(TARNVALE_REG);
}

wxString mConfiguration::WrittenFilePath() { return WrittenPath(LocalFilePath()); }

bool mConfiguration::IsSealed() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    return !sealedPath.empty() && sealedPath == LocalFilePath();
}

bool mReadFileBytes(const wxString &path, std::string *bytes) {
    wxLogNull quiet; // a missing file is an answer, not a message
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0)
        bytes->append(buffer, n);
    return !file.Error();
}

namespace {

// Writes a temporary file beside `target` and renames it over `target`.
bool WriteFileInPlace(const wxString &target, const std::string &bytes) {
    mStagedFile staged;
    return staged.Write(target, bytes) && staged.Commit();
}

// Whether a line, blanks before it skipped, opens the group `name` or one
// below it.
bool OpensGroup(const char *line, const char *end, const std::string &name) {
    while (line < end && (*line == ' ' || *line == '\t'))
        ++line;
    const size_t length = name.size() + 2;
    return static_cast<size_t>(end - line) >= length && *line == '[' &&
           name.compare(0, name.size(), line + 1, name.size()) == 0 &&
           (line[length - 1] == ']' || line[length - 1] == '/');
}

// The text of a file with a byte-order mark of UTF-16 or UTF-32, as UTF-8;
// any other file as it is, without a mark of UTF-8.
std::string AsUtf8(const std::string &bytes) {
    if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0)
        return bytes.substr(3);
    const bool wide = bytes.size() >= 2 && ((bytes[0] == '\xff' && bytes[1] == '\xfe') ||
                                           (bytes[0] == '\xfe' && bytes[1] == '\xff') ||
                                           (bytes.compare(0, 4, std::string("\0\0\xfe\xff", 4)) == 0));
    if (!wide)
        return bytes;
    const wxString text(bytes.data(), wxConvAuto(), bytes.size());
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

} // namespace

bool mConfiguration::CopyLocalFileTo(const wxString &target) {
    std::string bytes;
    {
        std::lock_guard<std::recursive_mutex> hold(Lock());
        if (!mReadFileBytes(LocalFilePath(), &bytes))
            return false;
    }
    // Outside the lock: the target's disk may be slow, and nobody else's.
    return WriteFileInPlace(target, bytes);
}

bool mConfiguration::IsConfigurationText(const std::string &bytes) {
    const std::string text = AsUtf8(bytes);
    if (text.find('\0') != std::string::npos)
        return false; // not text at all
    const std::string groups[] = {CONFIG_REG.ToStdString(), INPROGRESS_REG.ToStdString(),
                                  FINISHED_REG.ToStdString()};
    const char *end = text.data() + text.size();
    for (const char *line = text.data(); line < end;) {
        const char *next = static_cast<const char *>(memchr(line, '\n', end - line));
        const char *lineEnd = next ? next : end;
        for (const std::string &group : groups)
            if (OpensGroup(line, lineEnd, group))
                return true;
        line = lineEnd + 1;
    }
    return false;
}

void mConfiguration::ForgetParsedCopy() {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    if (!keptConfig)
        return;
    delete keptConfig;
    keptConfig = nullptr;
    // The parse is many small blocks among longer-lived ones: hand the
    // pages they leave free back to the system.
    malloc_trim(0);
}

bool mConfiguration::ReplaceLocalFile(mStagedFile &staged) {
    std::lock_guard<std::recursive_mutex> hold(Lock());
    if (!staged.Commit())
        return false;
    delete keptConfig;
    keptConfig = nullptr;
    sealedPath = LocalFilePath();
    return true;
}

namespace {

// The settings snapshot: GUI thread only.
std::unique_ptr<wxFileConfig> settingsSnapshot;

// The first character of text[from, end) past the blanks (the toolkit's
// reader skips what wxIsspace calls blank), or `end`.
size_t PastBlanks(const wxString &text, size_t from, size_t end) {
    while (from < end && wxIsspace(text[from]))
        ++from;
    return from;
}

// A group header as the program writes them, "[name]" with nothing but
// blanks around it and a name of plain path components; false for any
// other line that opens with "[" (escapes, a comment or more after the
// bracket, components such as "" or ".." that the parser resolves).
// `line` starts at its "[".
bool PlainHeader(const wxString &line, wxString *name) {
    const size_t close = line.find(']');
    if (close == wxString::npos || PastBlanks(line, close + 1, line.length()) != line.length())
        return false;
    *name = line.substr(1, close - 1);
    if (name->find_first_of("[\\") != wxString::npos)
        return false;
    const wxString bounded = "/" + *name + "/";
    return !name->empty() && !bounded.Contains("//") && !bounded.Contains("/./") && !bounded.Contains("/../");
}

// Parses `lines` with the toolkit's own parser, from a file that exists
// only in memory: its stream constructor would split characters of more
// than one byte at its buffers' edges.
std::unique_ptr<wxFileConfig> ParseInMemory(const wxString &lines) {
    const int fd = memfd_create("tarnvale-settings", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const wxScopedCharBuffer utf8 = lines.utf8_str();
    bool whole = true;
    for (size_t done = 0; whole && done < utf8.length();) {
        const ssize_t n = write(fd, utf8.data() + done, utf8.length() - done);
        whole = n > 0;
        done += whole ? static_cast<size_t>(n) : 0;
    }
    std::unique_ptr<wxFileConfig> parsed;
    if (whole) {
        wxLogNull quiet; // what the file has to say, the whole parse says
        parsed = std::make_unique<wxFileConfig>(TARNVALE_REG, wxString(), wxString::Format("/proc/self/fd/%d", fd),
                                                wxString(), wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
        parsed->SetExpandEnvVars(false);
        parsed->DisableAutoSave();
    }
    close(fd);
    return parsed;
}

// The lines of the settings group that a snapshot of `text` (the file's
// text, decoded) parses, under the group's header; false when the groups
// cannot be told apart for certain.
bool SettingsGroupLines(const wxString &text, wxString *lines) {
    // The toolkit's reader also ends lines at a lone CR: such a file is left
    // to it.
    if (text.find('\r') != wxString::npos)
        return false;
    *lines = "[" + CONFIG_REG + "]\n";
    bool inGroup = false;
    for (size_t start = 0; start < text.length();) {
        size_t end = text.find('\n', start);
        if (end == wxString::npos)
            end = text.length();
        const size_t first = PastBlanks(text, start, end);
        if (first < end && text[first] == '[') {
            wxString name;
            if (!PlainHeader(text.substr(first, end - first), &name))
                return false;
            // Group names are compared without case: only the program's own
            // spelling of the settings group is told apart here.
            if (name.CmpNoCase(CONFIG_REG) == 0 && name != CONFIG_REG)
                return false;
            inGroup = name == CONFIG_REG;
        } else if (inGroup) {
            lines->append(text, start, end - start);
            *lines << "\n";
        }
        start = end + 1;
    }
    return true;
}

} // namespace

bool mConfiguration::TakeSettingsSnapshot() {
    settingsSnapshot.reset();
    if (IsSealed() || wxFileExists(wxFileConfig::GetGlobalFileName(TARNVALE_REG)))
        return false;
    std::string bytes;
    if (!mReadFileBytes(WrittenPath(LocalFilePath()), &bytes))
        return false; // no file: the whole parse is no work either
    const wxString text(bytes.data(), ReadAnyWriteUtf8(), bytes.size());
    wxString lines;
    if ((text.empty() && !bytes.empty()) || !SettingsGroupLines(text, &lines))
        return false;
    settingsSnapshot = ParseInMemory(lines);
    return settingsSnapshot != nullptr;
}

void mConfiguration::DropSettingsSnapshot() { settingsSnapshot.reset(); }

bool mConfiguration::ReadText(const wxString &key, wxString *value) {
    return config->Read(key, value);
}

wxString mConfiguration::Configurations(int operation, const wxString &key, const wxString &value) {
    if (settingsSnapshot && wxThread::IsMain()) {
        if (operation == CONFIG_WRITE) {
            settingsSnapshot.reset(); // from now on the file says what holds
        } else {
            settingsSnapshot->SetPath("/" + CONFIG_REG);
            wxString stored;
            return settingsSnapshot->Read(key, &stored) ? stored : value;
        }
    }
    mConfiguration access;
    access->SetPath("/" + CONFIG_REG);
    if (operation == CONFIG_WRITE) {
        access->Write(key, value);
        return value;
    }
    wxString stored;
    return access.ReadText(key, &stored) ? stored : value;
}

int mConfiguration::Configurations(int operation, const wxString &key, int value) {
    if (operation == CONFIG_WRITE) {
        Configurations(CONFIG_WRITE, key, wxString::Format("%d", value));
        return value;
    }
    const wxString stored = Configurations(CONFIG_READ, key, wxString());
    int parsed;
    return mParseInt(stored, &parsed) ? parsed : value;
}

long mConfiguration::Configurations(int operation, const wxString &key, long value) {
    const wxString text = Configurations(operation, key, wxString::Format("%ld", value));
    return mLeadingLong(text);
}

bool mParseLong(const wxString &text, long *value) {
    wxString trimmed = text;
    trimmed.Trim(true);
    const wxScopedCharBuffer bytes = trimmed.utf8_str();
    const char *start = bytes.data();
    if (*start == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    const long parsed = strtol(start, &end, 10);
    if (end == start || *end != '\0' || errno == ERANGE)
        return false;
    *value = parsed;
    return true;
}

bool mParseInt(const wxString &text, int *value) {
    long parsed;
    if (!mParseLong(text, &parsed) || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

long mLeadingLong(const wxString &text) {
    return strtol(text.utf8_str().data(), nullptr, 10);
}

void mConfiguration::DeleteGroupAndSecrets(const wxString &path) {
    if (!config->HasGroup(path))
        return;
    const wxString old = config->GetPath();
    config->SetPath(path);
    wxString entry, value;
    long cookie = 0;
    for (bool more = config->GetFirstEntry(entry, cookie); more; more = config->GetNextEntry(entry, cookie))
        if (config->Read(entry, &value))
            mForgetSecret(value);
    config->SetPath(old);
    config->DeleteGroup(path);
}

wxString mProtectSecret(const wxString &plain, const wxString &previous) {
    wxString key;
    const bool hadItem = KeyringKey(previous, &key);
    if (plain.empty()) {
        if (hadItem)
            mSecretStore::Forget(key);
        return plain;
    }
    wxString ignored;
    if (KeyringKey(plain, &ignored))
        return plain; // a reference the keyring could not resolve: kept as it is
    if (!hadItem)
        key = mSecretStore::NewKey();
    if (mSecretStore::Store(key, plain))
        return KEYRING_MARKER + key;
    const wxScopedCharBuffer bytes = plain.utf8_str();
    return SECRET_MARKER + wxBase64Encode(bytes.data(), bytes.length());
}

bool mIsSecretReference(const wxString &value) {
    wxString key;
    return KeyringKey(value, &key);
}

void mForgetSecret(const wxString &stored) {
    wxString key;
    if (KeyringKey(stored, &key))
        mSecretStore::Forget(key);
}

wxString mUnprotectSecret(const wxString &stored) {
    wxString key, secret;
    if (KeyringKey(stored, &key))
        return mSecretStore::Lookup(key, &secret) ? secret : stored;
    wxString encoded;
    if (!stored.StartsWith(SECRET_MARKER, &encoded))
        return stored;
    const wxMemoryBuffer bytes = wxBase64Decode(encoded, wxBase64DecodeMode_Strict);
    if (bytes.GetDataLen() == 0)
        return stored; // not ours after all: a plain value that looks alike
    const wxString plain = wxString::FromUTF8(static_cast<const char *>(bytes.GetData()),
                                              bytes.GetDataLen());
    return plain.empty() && bytes.GetDataLen() != 0 ? stored : plain;
}

bool mResolveSecret(const wxString &value, wxString *plain, const std::function<bool()> &stopped) {
    wxString key;
    if (!KeyringKey(value, &key)) {
        *plain = value;
        return true;
    }
    return mSecretStore::LookupUnlocking(key, plain, stopped);
}
