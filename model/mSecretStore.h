#ifndef TARNVALE_MODEL_MSECRETSTORE_H
#define TARNVALE_MODEL_MSECRETSTORE_H

#include <wx/string.h>

// The desktop's keyring (the Secret Service, reached through libsecret),
// where the secrets of the configuration file live: the file holds only the
// key of each. Keys are this program's own (see mConfiguration's secrets).
//
// Without a session bus nothing is asked at all (asking would start a bus
// of its own); once the service has failed to answer, the store stays
// unavailable until the program ends, and the log says so once.
//
// Threads: any. Calls are serialised by the store's own lock, the innermost
// of all (taken under the configuration lock, never the other way round),
// and block on the session bus; a locked keyring may show the desktop's
// unlock prompt meanwhile.
class mSecretStore {
public:
    // Keeps `secret` under `key`, replacing what the key held. False when no
    // Secret Service took it.
    static bool Store(const wxString &key, const wxString &secret);

    // The secret kept under `key`; false when the keyring holds none or no
    // Secret Service answers.
    static bool Lookup(const wxString &key, wxString *secret);

    // Removes what the key held, if anything.
    static void Forget(const wxString &key);

    // A fresh key: 32 random hexadecimal digits.
    static wxString NewKey();

    // Forgets what this process learnt: the secrets it knows and that the
    // service failed (tests only).
    static void Reset();
};

#endif
