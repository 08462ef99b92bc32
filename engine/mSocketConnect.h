#ifndef TARNVALE_ENGINE_MSOCKETCONNECT_H
#define TARNVALE_ENGINE_MSOCKETCONNECT_H

#include <wx/socket.h>

#include <functional>

// Connects a blocking client socket of a part thread while watching for a
// stop. A blocking socket of the toolkit connects in one blocking system
// call, which a port with a full accept queue keeps waiting for the system's
// own limit (over two minutes). Meanwhile a watcher thread asks `stopped`
// every 100 ms, and once it is true interrupts the call with a signal
// (SIGURG, which nothing else here uses; its handler does nothing). True
// when connected and not stopped.
//
// Threads: the part thread that owns the socket; `stopped` is also called
// on the watcher thread, so it must be safe there (an atomic read).
bool ConnectUnlessStopped(wxSocketClient &socket, const wxSockAddress &address,
                          const std::function<bool()> &stopped);

#endif
