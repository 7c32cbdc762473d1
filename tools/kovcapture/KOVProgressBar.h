#pragma once

#include <cstdio>
#include <string>

// A one-line progress bar on a terminal, fed with the capture library's progress values
// (0 to 100 for each viewpoint grabbed). Draws nothing when the stream is not a terminal.
class KOVProgressBar {
public:
    KOVProgressBar(FILE* stream, int viewpointCount);
    ~KOVProgressBar(); // ends the line it drew
    KOVProgressBar(const KOVProgressBar&) = delete;
    KOVProgressBar& operator=(const KOVProgressBar&) = delete;

    bool IsActive() const { return _active; }
    void Update(int value);

    // The library's callback takes no user data: the bar of the running grab is reached
    // through this hook, set for the grab's duration only.
    static void Callback(int value);
    static void SetCurrent(KOVProgressBar* bar) { s_current = bar; }

private:
    FILE* _stream;
    bool _active;
    int _viewpointCount;
    int _viewpoint = 1;
    int _last = -1;
    bool _drawn = false;
    static KOVProgressBar* s_current;
};
