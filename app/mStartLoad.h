#ifndef TARNVALE_APP_MSTARTLOAD_H
#define TARNVALE_APP_MSTARTLOAD_H

#include <atomic>
#include <thread>

class mDownloadList;
class wxWindow;

// A plain start's load of the stored downloads: a worker thread parses the
// configuration file and loads the list while the GUI thread builds the
// main window from the settings snapshot (mConfiguration) and shows it.
// Until Await() returns, nothing on the GUI thread may touch the download
// list: the worker holds the configuration lock and then the list's lock
// for the whole load (their order as everywhere), and takes no other.
class mStartLoad {
public:
    explicit mStartLoad(mDownloadList &list); // starts the worker
    ~mStartLoad();                            // waits for it

    mStartLoad(const mStartLoad &) = delete;
    mStartLoad &operator=(const mStartLoad &) = delete;

    // Lets `window` draw until the load has ended: only the toolkit's
    // drawing, sizing and placing run meanwhile; input waits for the start
    // to end, and a close asked for meanwhile is held back and reported
    // (true), for the caller to ask again once the lists are filled. GUI
    // thread.
    bool Await(wxWindow *window);

private:
    std::atomic<bool> done{false};
    std::thread worker;
};

#endif
