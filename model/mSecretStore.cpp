#include "model/mSecretStore.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace {

// The attribute "key" names an item; the schema name keeps our items apart
// from every other program's.
const SecretSchema *Schema() {
    static const SecretSchema schema = {
        "net.tarnvale.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Everything below is under this lock.
std::mutex &Lock() {
    static std::mutex lock;
    return lock;
}

bool unavailable = false;
bool toldUnavailable = false;
// What this process stored or looked up already, so a record written again
// with the same password costs no round trip to the keyring.
std::map<std::string, std::string> known;

// GLib finds the session bus through the environment or at the runtime
// directory's standard socket; failing both it would launch a bus of its
// own, which must not happen behind the user's back.
bool SessionBusKnown() {
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

void MarkUnavailable(const char *why) {
    unavailable = true;
    if (toldUnavailable)
        return;
    toldUnavailable = true;
    wxString message = _("No keyring (Secret Service) answers: passwords are kept in the configuration file in "
                         "protected form.");
    if (why != nullptr && *why != '\0')
        message += " (" + wxString::FromUTF8(why) + ")";
    wxLogMessage("%s", message);
}

// True when the store may be asked; says once why not.
bool Usable() {
    if (unavailable)
        return false;
    if (!SessionBusKnown()) {
        MarkUnavailable(nullptr);
        return false;
    }
    return true;
}

std::string Utf8(const wxString &text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace

bool mSecretStore::Store(const wxString &key, const wxString &secret) {
    std::lock_guard<std::mutex> guard(Lock());
    const std::string k = Utf8(key), s = Utf8(secret);
    const auto it = known.find(k);
    if (it != known.end() && it->second == s)
        return true;
    if (!Usable())
        return false;
    GError *error = nullptr;
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Tarnvale password",
                                                       s.c_str(), nullptr, &error, "key", k.c_str(), nullptr);
    if (!stored) {
        MarkUnavailable(error ? error->message : nullptr);
        if (error)
            g_error_free(error);
        return false;
    }
    known[k] = s;
    return true;
}

bool mSecretStore::Lookup(const wxString &key, wxString *secret) {
    std::lock_guard<std::mutex> guard(Lock());
    const std::string k = Utf8(key);
    const auto it = known.find(k);
    if (it != known.end()) {
        *secret = wxString::FromUTF8(it->second.data(), it->second.size());
        return true;
    }
    if (!Usable())
        return false;
    GError *error = nullptr;
    gchar *found = secret_password_lookup_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
    if (error != nullptr) {
        MarkUnavailable(error->message);
        g_error_free(error);
        return false;
    }
    if (found == nullptr)
        return false;
    known[k] = found;
    *secret = wxString::FromUTF8(found);
    secret_password_free(found);
    return true;
}

void mSecretStore::Forget(const wxString &key) {
    std::lock_guard<std::mutex> guard(Lock());
    const std::string k = Utf8(key);
    known.erase(k);
    if (!Usable())
        return;
    GError *error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "key", k.c_str(), nullptr);
    if (error != nullptr) {
        MarkUnavailable(error->message);
        g_error_free(error);
    }
}

wxString mSecretStore::NewKey() {
    static std::mutex keyLock;
    static std::random_device device;
    std::lock_guard<std::mutex> guard(keyLock);
    wxString key;
    for (int i = 0; i < 4; ++i)
        key += wxString::Format("%08x", static_cast<unsigned>(device()));
    return key;
}

void mSecretStore::Reset() {
    std::lock_guard<std::mutex> guard(Lock());
    unavailable = false;
    toldUnavailable = false;
    known.clear();
}
