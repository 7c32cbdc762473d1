#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// A one-line progress bar on a terminal for each phase of the job: reading the model, the
// grab (fed with the capture library's progress values, 0 to 100 for each viewpoint grabbed)
// and writing the file. Each phase is named on its line, which ends with the phase's seconds
// when it is done. Draws nothing when the stream is not a terminal.
class KOVProgressBar {
public:
    explicit KOVProgressBar(FILE* stream);
    ~KOVProgressBar(); // ends the line of an unfinished phase
    KOVProgressBar(const KOVProgressBar&) = delete;
    KOVProgressBar& operator=(const KOVProgressBar&) = delete;

    bool IsActive() const { return _active; }

    // Starts a phase ("reading", "capturing", "writing"); `viewpointCount` > 1 numbers the
    // viewpoints of a grab, whose progress counts up again for each.
    void BeginPhase(const std::string& name, int viewpointCount = 1);
    // Shows 100% and the phase's seconds, and ends its line.
    void EndPhase();

    // Ends the line of the phase under way, so that a message can follow on its own.
    void Interrupt();

    void Update(int percent);       // the library's values
    void Fraction(double fraction); // 0 to 1, for the phases of kovcapture itself

    // The library's callback takes no user data: the bar of the running grab is reached
    // through this hook, set for the grab's duration only.
    static void Callback(int value);
    static void SetCurrent(KOVProgressBar* bar) { s_current = bar; }

private:
    void Draw(int percent);

    FILE* _stream;
    bool _active;
    std::string _phase;
    bool _inPhase = false;
    int _viewpointCount = 1;
    int _viewpoint = 1;
    int _last = -1;  // the library's last value
    int _shown = -1; // the percentage on the line
    std::chrono::steady_clock::time_point _start;
    static KOVProgressBar* s_current;
};
