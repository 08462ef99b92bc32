/*
 * Hashes a growing file on a second thread. The constructor and Grown publish how many bytes are
 * in place, Run hashes up to that count and sleeps in WaitForBytes for more, and Finish declares
 * the count final and collects the text. Finish joins the thread, so it can be called only once.
 */
#include "engine/mGrowingFileDigest.h"

#include "model/wxMD5.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// Bytes hashed per read.
const size_t READ_BLOCK = 65536;

} // namespace

// worker is declared last, so the members Run uses are built before the thread starts.
mGrowingFileDigest::mGrowingFileDigest(const wxString &path, wxLongLong_t ready)
    : path(path), ready(ready), worker(&mGrowingFileDigest::Run, this) {}

mGrowingFileDigest::~mGrowingFileDigest() {
    {
        std::lock_guard<std::mutex> guard(lock);
        abandoned = !complete;
    }
    changed.notify_one();
    if (worker.joinable())
        worker.join();
}

void mGrowingFileDigest::Grown(wxLongLong_t size) {
    {
        std::lock_guard<std::mutex> guard(lock);
        ready = size;
    }
    changed.notify_one();
}

wxString mGrowingFileDigest::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock);
        complete = true;
    }
    changed.notify_one();
    // The join also makes result readable without the lock.
    worker.join();
    return result;
}

bool mGrowingFileDigest::WaitForBytes(wxLongLong_t offset, wxLongLong_t *limit, bool *done) {
    std::unique_lock<std::mutex> guard(lock);
    // Testing under the lock keeps news sent before the wait from being lost.
    changed.wait(guard, [&] { return abandoned || complete || ready > offset; });
    *limit = ready;
    *done = complete;
    return !abandoned;
}

void mGrowingFileDigest::Run() {
    const int fd = open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    MD5Context context;
    MD5Init(&context);
    std::vector<unsigned char> block(READ_BLOCK);
    wxLongLong_t offset = 0, limit = 0;
    bool done = false;
    while (!done || offset < limit) {
        if (offset >= limit && !WaitForBytes(offset, &limit, &done)) {
            close(fd);
            return;
        }
        // With 100000 bytes ready, this reads 65536, then 34464.
        while (offset < limit) {
            const size_t want = static_cast<size_t>(std::min<wxLongLong_t>(limit - offset, READ_BLOCK));
            const ssize_t got = pread(fd, block.data(), want, offset);
            // Returning here leaves result empty, which Finish passes on.
            if (got <= 0) { // an error, or the file is shorter than it was said to be
                close(fd);
                return;
            }
            MD5Update(&context, block.data(), static_cast<uint32_t>(got));
            offset += got;
        }
    }
    close(fd);
    unsigned char digest[16];
    MD5Final(digest, &context);
    result = MD5Text(digest);
}
