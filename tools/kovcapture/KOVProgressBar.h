#pragma once

#include "KOVJobProgress.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

// A one-line progress bar on a terminal for each phase of the job: reading the model, the
// grab and writing the file. Each phase is named on its line, which ends with the phase's
// seconds when it is done. Draws nothing when the stream is not a terminal.
class KOVProgressBar : public KOVJobProgress {
public:
    explicit KOVProgressBar(FILE* stream);
    ~KOVProgressBar() override; // ends the line of an unfinished phase
    KOVProgressBar(const KOVProgressBar&) = delete;
    KOVProgressBar& operator=(const KOVProgressBar&) = delete;

    bool IsActive() const { return _active; }

    // Starts a phase ("reading", "capturing", "writing"); `viewpointCount` > 1 numbers the
    // viewpoints of a grab on the line.
    void BeginPhase(const std::string& name, int viewpointCount = 1) override;
    void Advance(double fraction, int viewpoint = 1) override;
    // Shows 100% and the phase's seconds, and ends its line.
    void EndPhase() override;

    // Ends the line of the phase under way, so that a message can follow on its own.
    void Interrupt();

    // What the job asks between its steps to know whether to stop.
    void StopWhen(std::function<bool()> asked) { _stopAsked = std::move(asked); }
    bool StopRequested() override { return _stopAsked && _stopAsked(); }

private:
    void Draw(int percent);

    FILE* _stream;
    bool _active;
    std::string _phase;
    bool _inPhase = false;
    int _viewpointCount = 1;
    int _viewpoint = 1;
    int _shown = -1; // the percentage on the line
    std::chrono::steady_clock::time_point _start;
    std::function<bool()> _stopAsked;
};
