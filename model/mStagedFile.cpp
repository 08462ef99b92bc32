/*
 * Write stages the bytes and Commit puts them in place; Discard cleans up after either fails and
 * when the object is destroyed. A non-empty `temporary` marks a staged file, so Commit after a
 * failed Write returns false.
 */
#include "model/mStagedFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

bool WriteAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

mStagedFile::~mStagedFile() { Discard(); }

bool mStagedFile::Write(const wxString &path, const std::string &bytes) {
    Discard();
    target = path;
    // mkstemp: a name nobody chose before, created with O_EXCL and mode 0600.
    const wxCharBuffer pattern = (path + ".part-XXXXXX").fn_str();
    std::vector<char> name(pattern.data(), pattern.data() + pattern.length() + 1);
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    temporary = wxString(name.data(), *wxConvFileName);
    // The flush precedes the rename in Commit, so the target name is not moved onto bytes still
    // unwritten.
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed)
        return true;
    Discard();
    return false;
}

bool mStagedFile::Commit() {
    if (temporary.empty())
        return false;
    if (rename(temporary.fn_str(), target.fn_str()) != 0) {
        Discard();
        return false;
    }
    // The rename used up the temporary name; clearing it keeps the destructor from unlinking that
    // name.
    temporary.clear();
    return true;
}

void mStagedFile::Discard() {
    if (!temporary.empty())
        unlink(temporary.fn_str());
    temporary.clear();
}
