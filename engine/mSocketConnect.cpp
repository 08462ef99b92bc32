#include "engine/mSocketConnect.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const int INTERRUPT_SIGNAL = SIGURG;
const auto STOP_CHECK = std::chrono::milliseconds(100);

void Interrupted(int) {}

// Without SA_RESTART: the blocking call returns (EINTR) instead of going on.
void InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = Interrupted;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(INTERRUPT_SIGNAL, &action, nullptr);
    });
}

} // namespace

bool ConnectUnlessStopped(wxSocketClient &socket, const wxSockAddress &address,
                          const std::function<bool()> &stopped) {
    // The class's own connect, never an override that may be the caller.
    if (!stopped)
        return socket.wxSocketClient::Connect(address, true);
    InstallHandler();
    const pthread_t connecting = pthread_self();
    std::mutex lock; // guards `done` only; no other lock is held with it
    std::condition_variable finished;
    bool done = false;
    // Signals until the call has returned: one sent just before the call
    // began would be lost.
    std::thread watcher([&] {
        std::unique_lock<std::mutex> hold(lock);
        while (!finished.wait_for(hold, STOP_CHECK, [&] { return done; }))
            if (stopped())
                pthread_kill(connecting, INTERRUPT_SIGNAL);
    });
    const bool connected = socket.wxSocketClient::Connect(address, true);
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    finished.notify_one();
    watcher.join();
    if (connected && !stopped())
        return true;
    socket.Close();
    return false;
}
