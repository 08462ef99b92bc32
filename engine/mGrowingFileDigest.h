#ifndef TARNVALE_ENGINE_MGROWINGFILEDIGEST_H
#define TARNVALE_ENGINE_MGROWINGFILEDIGEST_H

#include <wx/longlong.h>
#include <wx/string.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// The MD5 digest of a file that is still being written at its end, such as
// a download while its parts are joined: a thread of its own reads and
// hashes the bytes the writer says are in place, and waits for more, so
// the digest is done almost as soon as the file is.
//
// Threads: one writer thread calls everything; the hashing thread only
// reads the file. `lock` guards the writer's news and takes no other lock.
class mGrowingFileDigest {
public:
    // Starts hashing `path` from its first byte; `ready` bytes are in place.
    mGrowingFileDigest(const wxString &path, wxLongLong_t ready);
    // Abandons an unfinished digest; waits for its thread.
    ~mGrowingFileDigest();

    mGrowingFileDigest(const mGrowingFileDigest &) = delete;
    mGrowingFileDigest &operator=(const mGrowingFileDigest &) = delete;

    // The file holds `ready` bytes now.
    void Grown(wxLongLong_t ready);

    // The file is complete at its last ready size: waits for the digest, 32
    // upper-case hexadecimal digits, or "" when the file could not be read
    // (never the digest of part of it).
    wxString Finish();

private:
    void Run();
    // Waits for bytes beyond `offset`; false when abandoned. Sets `limit` to
    // the bytes in place and `complete` when no more will come.
    bool WaitForBytes(wxLongLong_t offset, wxLongLong_t *limit, bool *complete);

    const wxString path;
    std::mutex lock;
    std::condition_variable changed;
    wxLongLong_t ready;
    bool complete = false;
    bool abandoned = false;
    wxString result; // written by the hashing thread before it ends
    std::thread worker;
};

#endif
