#pragma once

#include <cstdint>
#include <string>

// How a front end follows a job through its phases (reading the model, the grab, writing the
// file) and stops it: kovcapture draws a bar on its terminal, kovviewer a dialog with a
// Cancel button. Called on the thread that runs the job, between its steps.
class KOVJobProgress {
public:
    virtual ~KOVJobProgress() = default;

    // A phase starts: "reading", "capturing", "rendering" or "writing". A grab names the number
    // of viewpoints it grabs one after the other.
    virtual void BeginPhase(const std::string& name, int viewpointCount = 1) = 0;
    // How far the phase is, 0 to 1; in a grab, `viewpoint` (from 1) is the one under way.
    virtual void Advance(double fraction, int viewpoint = 1) = 0;
    // A grab that hands its tiles out (a poster streamed to its file) has handed out `done` of
    // the `count` tiles of the viewpoint under way.
    virtual void TileHandedOut(int64_t /*done*/, int64_t /*count*/) {}
    // The phase is done.
    virtual void EndPhase() = 0;
    // Asked as the job goes; true stops it. A stopped grab gives no picture, and a stopped job
    // writes no file and leaves no temporary one. The model's reading is not stopped midway.
    virtual bool StopRequested() { return false; }
};
