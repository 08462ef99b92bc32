#include "model/mSecretStore.h"

#include <wx/intl.h>
#include <wx/log.h>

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

// True when the store may be asked; says once why not.
bool Usable() {
    if (unavailable)
        return false;
    if (!SessionBusKnown()) {
        MarkUnavailable(wxString());
        return false;
    }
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
        g_source_destroy(tick);
        g_source_unref(tick);
        return state->result;
    }
    bool TimedOut() const { return timedOut; }
    bool Cancelled() const { return g_cancellable_is_cancelled(state->cancellable); }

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

// The first secret among the items a search found; items of a locked
// keyring carry none unless the search unlocked them.
bool SecretOfItems(GList *items, std::string *secret) {
    for (GList *item = items; item != nullptr; item = item->next) {
        SecretValue *value = secret_item_get_secret(SECRET_ITEM(item->data));
        if (value == nullptr)
            continue;
        const gchar *text = secret_value_get_text(value);
        const bool found = text != nullptr;
        if (found)
            *secret = text;
        secret_value_unref(value);
        if (found)
            return true;
    }
    return false;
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

enum class Keyring { OPEN, LOCKED, FAILED };

// Whether a new item can go to the default keyring without its unlock
// prompt (storing into a locked or missing one would show it).
Keyring DefaultKeyring(BoundedCall &call, wxString *why) {
    secret_collection_for_alias(nullptr, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.Cancellable(),
                                &BoundedCall::Done, call.Answer());
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    SecretCollection *collection = result ? secret_collection_for_alias_finish(result, &error) : nullptr;
    if (result == nullptr || error != nullptr) {
        *why = Failure(call, error);
        if (error != nullptr)
            g_error_free(error);
        return Keyring::FAILED;
    }
    const bool open = collection != nullptr && !secret_collection_get_locked(collection);
    if (collection != nullptr)
        g_object_unref(collection);
    if (open)
        return Keyring::OPEN;
    *why = _("the keyring is locked");
    return Keyring::LOCKED;
}

enum class Found { SECRET, NONE, FAILED };

// Searches the keyring for the item of `key`; `unlock` lets the service
// show its unlock prompt for a locked keyring.
Found Search(const std::string &key, bool unlock, BoundedCall &call, std::string *secret, wxString *why) {
    GHashTable *attributes = secret_attributes_build(Schema(), "key", key.c_str(), nullptr);
    const SecretSearchFlags flags =
        unlock ? static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS | SECRET_SEARCH_UNLOCK)
               : SECRET_SEARCH_LOAD_SECRETS;
    secret_service_search(nullptr, Schema(), attributes, flags, call.Cancellable(), &BoundedCall::Done, call.Answer());
    g_hash_table_unref(attributes);
    GAsyncResult *result = call.Wait();
    GError *error = nullptr;
    GList *items = result ? secret_service_search_finish(nullptr, result, &error) : nullptr;
    if (result == nullptr || error != nullptr) {
        *why = Failure(call, error);
        if (error != nullptr)
            g_error_free(error);
        return Found::FAILED;
    }
    const bool found = SecretOfItems(items, secret);
    g_list_free_full(items, g_object_unref);
    return found ? Found::SECRET : Found::NONE;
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
        const Keyring keyring = DefaultKeyring(check, &why);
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
    switch (Search(k, false, call, &found, &why)) {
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
    const Found answer = Search(k, true, call, &found, &why);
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
    known.clear();
}
