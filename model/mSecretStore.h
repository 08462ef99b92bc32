#ifndef TARNVALE_MODEL_MSECRETSTORE_H
#define TARNVALE_MODEL_MSECRETSTORE_H

#include <wx/string.h>

#include <functional>

// The desktop's keyring (the Secret Service, reached through libsecret),
// where the secrets of the configuration file live: the file holds only the
// key of each. Keys are this program's own (see mConfiguration's secrets).
//
// Without a session bus nothing is asked at all (asking would start a bus
// of its own); once the service has failed to answer, or has not answered
// within CALL_SECONDS, the store stays unavailable until the program ends,
// and the log says so once (a log line, never a box).
//
// Threads: any. Store, Lookup and Forget are serialised by the store's own
// lock, the innermost of all (taken under the configuration lock, never the
// other way round); each waits at most CALL_SECONDS for the session bus.
// Lookup and Store never ask for the desktop's unlock prompt: an item in a
// locked keyring is not found. Only LookupUnlocking asks for it; it holds
// no lock meanwhile.
class mSecretStore {
public:
    // The bound of one call that shows no prompt.
    static constexpr int CALL_SECONDS = 3;
    // The bound of a call that waits for the user at the unlock prompt.
    static constexpr int PROMPT_SECONDS = 120;

    // Keeps `secret` under `key`, replacing what the key held. False when no
    // Secret Service took it, or when the default keyring is locked (said
    // once; the store stays usable, the keyring may be unlocked later).
    static bool Store(const wxString &key, const wxString &secret);

    // The secret kept under `key`; false when the keyring holds none or no
    // Secret Service answers.
    static bool Lookup(const wxString &key, wxString *secret);

    // As Lookup, but a locked keyring shows its unlock prompt and the call
    // waits for the user, up to PROMPT_SECONDS or until `stopped` says so
    // (asked a few times a second). Never call it on the GUI thread or with
    // a lock held.
    static bool LookupUnlocking(const wxString &key, wxString *secret, const std::function<bool()> &stopped);

    // Removes what the key held, if anything.
    static void Forget(const wxString &key);

    // A fresh key: 32 random hexadecimal digits.
    static wxString NewKey();

    // Forgets what this process learnt: the secrets it knows and that the
    // service failed (tests only).
    static void Reset();
};

#endif
