#include "model/mSecretStore.h"

#include <wx/intl.h>
#include <wx/log.h>

// The calls by item path: they set up no proxy per item or collection.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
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

// The flags and the memory below are under this lock.
std::mutex &Lock() {
    static std::mutex lock;
    return lock;
}

bool unavailable = false;
bool toldUnavailable = false;
bool answered = false; // the service answered the first ping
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

// A status line, not a message box: it comes at start-up, from any thread,
// and nothing waits for an answer to it.
void TellUnavailable(const wxString &why) {
    if (toldUnavailable)
        return;
    toldUnavailable = true;
    wxString message = _("No keyring (Secret Service) answers: passwords are kept in the configuration file in "
                         "protected form.");
    if (!why.empty())
        message += " (" + why + ")";
    wxLogGeneric(wxLOG_Status, "%s", message);
}

void MarkUnavailable(const wxString &why) {
    unavailable = true;
    TellUnavailable(why);
}

// Whether the service answers a ping within the bound. Asked before
// libsecret's first call: a call to a service that never answers would have
// to be cancelled, and GIO loses memory on every cancelled set-up.
bool Answers(wxString *why) {
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant *reply = nullptr;
    if (bus != nullptr) {
        reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                            "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, mSecretStore::CALL_SECONDS * 1000, nullptr, &error);
        g_object_unref(bus);
    }
    if (reply != nullptr) {
        g_variant_unref(reply);
        return true;
    }
    *why = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
               ? wxString::Format(_("no answer within %d seconds"), mSecretStore::CALL_SECONDS)
               : wxString::FromUTF8(error ? error->message : "");
    if (error != nullptr)
        g_error_free(error);
    return false;
}

// True when the store may be asked; says once why not.
bool Usable() {
    if (unavailable)
        return false;
    if (!SessionBusKnown()) {
        MarkUnavailable(wxString());
        return false;
    }
    wxString why;
    if (!answered && !Answers(&why)) {
        MarkUnavailable(why);
        return false;
    }
    answered = true;
    return true;
}

std::string Utf8(const wxString &text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// One asynchronous keyring call, run in a main context of its own on the
// calling thread (as libsecret's blocking calls do), so that it can be
// cancelled: when its time is up, or when `stopped` says so. A call that
// does not end within GRACE_SECONDS of its cancellation (libsecret loses
// some cancelled prompts) is left behind: its state is never freed, so a
// late answer finds it intact, and Wait gives null.
class BoundedCall {
public:
    explicit BoundedCall(int seconds, std::function<bool()> stopped = {})
        : state(new State{g_main_context_new(), g_cancellable_new(), nullptr}),
          deadline(g_get_monotonic_time() + seconds * G_TIME_SPAN_SECOND), stopped(std::move(stopped)) {
        g_main_context_push_thread_default(state->context);
    }
    ~BoundedCall() {
        g_main_context_pop_thread_default(state->context);
        if (abandoned)
            return;
        if (state->result != nullptr)
            g_object_unref(state->result);
        g_object_unref(state->cancellable);
        g_main_context_unref(state->context);
        delete state;
    }
    BoundedCall(const BoundedCall &) = delete;
    BoundedCall &operator=(const BoundedCall &) = delete;

    GCancellable *Cancellable() const { return state->cancellable; }
    gpointer Answer() const { return state; }
    static void Done(GObject *, GAsyncResult *answer, gpointer state) {
        static_cast<State *>(state)->result = G_ASYNC_RESULT(g_object_ref(answer));
    }

    // The call's result, once it came (a cancelled call ends with an
    // error); null when the call was left behind.
    GAsyncResult *Wait() {
        GSource *tick = g_timeout_source_new(100);
        g_source_set_callback(tick, &BoundedCall::Tick, this, nullptr);
        g_source_attach(tick, state->context);
        while (state->result == nullptr && !abandoned)
            g_main_context_iteration(state->context, TRUE);
        // What the call left queued (the end of its proxies' set-up) runs
        // too, else it would never be freed.
        while (!abandoned && g_main_context_iteration(state->context, FALSE))
            ;
        g_source_destroy(tick);
        g_source_unref(tick);
        return state->result;
    }
    bool TimedOut() const { return timedOut; }
    bool Cancelled() const { return g_cancellable_is_cancelled(state->cancellable); }
    // Ready for the next call of the same bound, once a result was read.
    void Next() {
        if (abandoned || state->result == nullptr)
            return;
        g_object_unref(state->result);
        state->result = nullptr;
    }

private:
    static constexpr int GRACE_SECONDS = 2;

    struct State {
        GMainContext *context;
        GCancellable *cancellable;
        GAsyncResult *result;
    };

    static gboolean Tick(gpointer self) {
        BoundedCall *call = static_cast<BoundedCall *>(self);
        const gint64 now = g_get_monotonic_time();
        if (call->Cancelled()) {
            call->abandoned = now >= call->cancelledAt + GRACE_SECONDS * G_TIME_SPAN_SECOND;
            return G_SOURCE_CONTINUE;
        }
        call->timedOut = now >= call->deadline;
        if (call->timedOut || (call->stopped && call->stopped())) {
            call->cancelledAt = now;
            g_cancellable_cancel(call->state->cancellable);
        }
        return G_SOURCE_CONTINUE;
    }

    State *state;
    const gint64 deadline;
    const std::function<bool()> stopped;
    gint64 cancelledAt = 0;
    bool timedOut = false;
    bool abandoned = false;
};

// Why a call failed, for the log: its error, or the time it was given.
wxString Failure(const BoundedCall &call, const GError *error) {
    if (call.TimedOut())
        return wxString::Format(_("no answer within %d seconds"), mSecretStore::CALL_SECONDS);
    return error != nullptr ? wxString::FromUTF8(error->message) : wxString();
}

// What this process learnt for `key` already, if anything.
bool Remembered(const std::string &key, wxString *secret) {
    const auto it = known.find(key);
    if (it == known.end())
        return false;
    *secret = wxString::FromUTF8(it->second.data(), it->second.size());
    return true;
}

void Remember(const std::string &key, const std::string &found, wxString *secret) {
    known[key] = found;
    *secret = wxString::FromUTF8(found.data(), found.size());
}

// Ends a call's step that failed: why, for the log.
template <class T> T Failed(const BoundedCall &call, GError *error, wxString *why, T value) {
    *why = Failure(call, error);
    if (error != nullptr)
        g_error_free(error);
    return value;
}

// The session's Secret Service, which libsecret sets up once and keeps.
SecretService *Service(BoundedCall &call, wxString *why) {
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, call.Cancellable(), &BoundedCall::Done, call.Answer());
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    SecretService *service = result ? secret_service_get_finish(result, &error) : nullptr;
    call.Next();
    return service != nullptr ? service : Failed<SecretService *>(call, error, why, nullptr);
}

enum class Keyring { OPEN, LOCKED, FAILED };

// Whether a new item can go to the default keyring without its unlock
// prompt (storing into a locked or missing one would show it).
Keyring DefaultKeyring(SecretService *service, BoundedCall &call, wxString *why) {
    secret_service_read_alias_dbus_path(service, SECRET_COLLECTION_DEFAULT, call.Cancellable(), &BoundedCall::Done,
                                        call.Answer());
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    gchar *path = result ? secret_service_read_alias_dbus_path_finish(service, result, &error) : nullptr;
    call.Next();
    if (result == nullptr || error != nullptr)
        return Failed(call, error, why, Keyring::FAILED);
    bool locked = true;
    if (path != nullptr) {
        GDBusProxy *proxy = G_DBUS_PROXY(service);
        g_dbus_connection_call(g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), path,
                               "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, call.Cancellable(),
                               &BoundedCall::Done, call.Answer());
        g_free(path);
        result = call.Wait();
        GVariant *reply = result ? g_dbus_connection_call_finish(g_dbus_proxy_get_connection(proxy), result, &error)
                                 : nullptr;
        call.Next();
        if (reply == nullptr)
            return Failed(call, error, why, Keyring::FAILED);
        GVariant *value = nullptr;
        g_variant_get(reply, "(v)", &value);
        locked = !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) || g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    if (!locked)
        return Keyring::OPEN;
    *why = _("the keyring is locked");
    return Keyring::LOCKED;
}

enum class Found { SECRET, NONE, FAILED };

// The secret of the first unlocked item that `key` names; items of a locked
// keyring are left alone (opening them would show the unlock prompt).
Found SearchUnlocked(const std::string &key, BoundedCall &call, std::string *secret, wxString *why) {
    SecretService *service = Service(call, why);
    if (service == nullptr)
        return Found::FAILED;
    GHashTable *attributes = secret_attributes_build(Schema(), "key", key.c_str(), nullptr);
    secret_service_search_for_dbus_paths(service, Schema(), attributes, call.Cancellable(), &BoundedCall::Done,
                                         call.Answer());
    g_hash_table_unref(attributes);
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    gchar **unlocked = nullptr, **locked = nullptr;
    const bool searched =
        result && secret_service_search_for_dbus_paths_finish(service, result, &unlocked, &locked, &error);
    call.Next();
    g_strfreev(locked);
    Found found = Found::NONE;
    if (!searched) {
        found = Failed(call, error, why, Found::FAILED);
    } else if (unlocked != nullptr && unlocked[0] != nullptr) {
        secret_service_get_secret_for_dbus_path(service, unlocked[0], call.Cancellable(), &BoundedCall::Done,
                                                call.Answer());
        result = call.Wait();
        SecretValue *value = result ? secret_service_get_secret_for_dbus_path_finish(service, result, &error) : nullptr;
        call.Next();
        const gchar *text = value ? secret_value_get_text(value) : nullptr;
        if (text != nullptr) {
            *secret = text;
            found = Found::SECRET;
        } else if (result == nullptr || error != nullptr) {
            found = Failed(call, error, why, Found::FAILED);
        }
        if (value != nullptr)
            secret_value_unref(value);
    }
    g_strfreev(unlocked);
    g_object_unref(service);
    return found;
}

// The secret `key` names, unlocking its keyring with the desktop's prompt
// when it is locked.
Found SearchUnlocking(const std::string &key, BoundedCall &call, std::string *secret, wxString *why) {
    secret_password_lookup(Schema(), call.Cancellable(), &BoundedCall::Done, call.Answer(), "key", key.c_str(),
                           nullptr);
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    gchar *found = result ? secret_password_lookup_finish(result, &error) : nullptr;
    call.Next();
    if (result == nullptr || error != nullptr)
        return Failed(call, error, why, Found::FAILED);
    if (found == nullptr)
        return Found::NONE;
    *secret = found;
    secret_password_free(found);
    return Found::SECRET;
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
    wxString why;
    {
        BoundedCall check(CALL_SECONDS);
        SecretService *service = Service(check, &why);
        const Keyring keyring = service ? DefaultKeyring(service, check, &why) : Keyring::FAILED;
        if (service != nullptr)
            g_object_unref(service);
        // A locked keyring may be unlocked later: only a failure is final.
        if (keyring == Keyring::FAILED)
            MarkUnavailable(why);
        else if (keyring == Keyring::LOCKED)
            TellUnavailable(why);
        if (keyring != Keyring::OPEN)
            return false;
    }
    BoundedCall call(CALL_SECONDS);
    secret_password_store(Schema(), SECRET_COLLECTION_DEFAULT, "Tarnvale password", s.c_str(), call.Cancellable(),
                          &BoundedCall::Done, call.Answer(), "key", k.c_str(), nullptr);
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    if (result == nullptr || !secret_password_store_finish(result, &error)) {
        MarkUnavailable(Failure(call, error));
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
    if (Remembered(k, secret))
        return true;
    if (!Usable())
        return false;
    BoundedCall call(CALL_SECONDS);
    std::string found;
    wxString why;
    switch (SearchUnlocked(k, call, &found, &why)) {
    case Found::FAILED: MarkUnavailable(why); return false;
    case Found::NONE: return false;
    case Found::SECRET: break;
    }
    Remember(k, found, secret);
    return true;
}

bool mSecretStore::LookupUnlocking(const wxString &key, wxString *secret, const std::function<bool()> &stopped) {
    const std::string k = Utf8(key);
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (Remembered(k, secret))
            return true;
        if (!Usable())
            return false;
    }
    // Without the store's lock: the prompt may wait for the user.
    BoundedCall call(PROMPT_SECONDS, stopped);
    std::string found;
    wxString why;
    const Found answer = SearchUnlocking(k, call, &found, &why);
    std::lock_guard<std::mutex> guard(Lock());
    // A prompt left unanswered or a stop says nothing about the service.
    if (answer == Found::FAILED && !call.Cancelled())
        MarkUnavailable(why);
    if (answer != Found::SECRET)
        return false;
    Remember(k, found, secret);
    return true;
}

void mSecretStore::Forget(const wxString &key) {
    std::lock_guard<std::mutex> guard(Lock());
    const std::string k = Utf8(key);
    known.erase(k);
    if (!Usable())
        return;
    BoundedCall call(CALL_SECONDS);
    secret_password_clear(Schema(), call.Cancellable(), &BoundedCall::Done, call.Answer(), "key", k.c_str(), nullptr);
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    if (result != nullptr)
        secret_password_clear_finish(result, &error);
    if (result == nullptr || error != nullptr) {
        MarkUnavailable(Failure(call, error));
        if (error != nullptr)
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
    answered = false;
    known.clear();
}
