#ifndef TARNVALE_ENGINE_MCONNECTIONSTEP_H
#define TARNVALE_ENGINE_MCONNECTIONSTEP_H

#include "engine/mPartSource.h"

#include <wx/longlong.h>

#include <memory>

class mPart;

// The connection step of one protocol: reaches the source of the part's
// current address and returns it ready to deliver the bytes from `position`
// on, or null. Every stage goes to the part's log; a step that finds the
// download stopped returns null quietly.
//
// A step may set part.reconnect (and part.currentUrl) and return null to
// have the attempt loop connect again at once without spending an attempt;
// it may change `position` (to 0, when the source must be fetched from the
// start). Part 0's step records what it learnt: content type, resume
// support, total size; every step sets the part's partCompleted when the
// source resumes. It may set abortDownload on a fatal error.
//
// Every step counts the reconnections in a row (mPart::CountReconnection)
// and judges whether the source still offers the download's file by the
// one rule of mPart::KeepsTheFile (part 0) and mPart::FitsLayout (the
// others).
//
// Threads: runs on the part's worker thread; blocks for network or disk.
class mConnectionStep {
public:
    virtual ~mConnectionStep() = default;
    virtual std::unique_ptr<mPartSource> Connect(mPart &part, wxLongLong_t &position) = 0;
};

#endif
