#ifndef TARNVALE_APP_MHELDRECORDS_H
#define TARNVALE_APP_MHELDRECORDS_H

#include <cstddef>
#include <vector>

class mDownloadFile;

// The records a command works on across a wait (a question, a progress
// dialog): taken before it by identity and asked for again after it. The
// timer may file or remove a record meanwhile; the main window then drops
// it from every holder before it is deleted, so the command skips it and
// never touches the freed record, even when a new record takes its address.
// Row numbers would not do: the list shortens under the command.
//
// GUI thread only. A holder registers itself for its lifetime.
class mHeldRecords {
public:
    explicit mHeldRecords(std::vector<mHeldRecords *> &registry);
    ~mHeldRecords();
    mHeldRecords(const mHeldRecords &) = delete;
    mHeldRecords &operator=(const mHeldRecords &) = delete;

    void Add(mDownloadFile *record);
    size_t Count() const { return records.size(); }
    // The i-th record taken, or null once it has left the download list.
    mDownloadFile *At(size_t i) const { return records[i]; }

    // A record leaves the download list: every holder lets go of it.
    static void Drop(const std::vector<mHeldRecords *> &registry, const mDownloadFile *record);

private:
    std::vector<mHeldRecords *> &registry;
    std::vector<mDownloadFile *> records;
};

#endif
