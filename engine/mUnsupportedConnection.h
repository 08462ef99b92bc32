#ifndef TARNVALE_ENGINE_MUNSUPPORTEDCONNECTION_H
#define TARNVALE_ENGINE_MUNSUPPORTEDCONNECTION_H

#include "engine/mConnectionStep.h"

// The step of a protocol this build cannot fetch (FTP until its step
// exists): says so in the log and fails the download for good. Part thread
// only; never blocks.
class mUnsupportedConnection : public mConnectionStep {
public:
    std::unique_ptr<mPartSource> Connect(mPart &part, wxLongLong_t &position) override;
};

#endif
