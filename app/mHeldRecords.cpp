/*
 * Each holder keeps its own address in a registry it only references, so the registry must outlive
 * it; Drop walks that list.
 */
#include "app/mHeldRecords.h"

#include <algorithm>

mHeldRecords::mHeldRecords(std::vector<mHeldRecords *> &registry) : registry(registry) {
    registry.push_back(this);
}

mHeldRecords::~mHeldRecords() { registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end()); }

void mHeldRecords::Add(mDownloadFile *record) { records.push_back(record); }

void mHeldRecords::Drop(const std::vector<mHeldRecords *> &registry, const mDownloadFile *record) {
    // Nulling instead of erasing keeps positions stable: dropping B from A, B, C leaves Count() at
    // 3 and At(1) null.
    for (mHeldRecords *holder : registry)
        std::replace(holder->records.begin(), holder->records.end(), const_cast<mDownloadFile *>(record),
                     static_cast<mDownloadFile *>(nullptr));
}
