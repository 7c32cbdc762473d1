#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

// What kovcapture does on SIGINT, SIGTERM and SIGHUP: the signals are taken by a thread of
// their own (blocked everywhere else, so they never interrupt the GL driver or a write), which
// asks the job to stop. The job stops at its next tile and unwinds: its temporaries and the
// tile directory of its own go with the objects that made them, and main dies of the signal
// as the shell expects. A job that cannot stop within a few seconds (reading a model, writing
// a whole picture) is ended by the thread, which names on stderr what may be left.
class KOVCaptureInterrupt {
public:
    // Blocks the signals in this thread and in every thread started after it: make it first.
    KOVCaptureInterrupt();
    ~KOVCaptureInterrupt();
    KOVCaptureInterrupt(const KOVCaptureInterrupt&) = delete;
    KOVCaptureInterrupt& operator=(const KOVCaptureInterrupt&) = delete;

    // The signal that asked to stop, 0 while none did.
    int Signal() const { return _signal; }
    // What a run ended by force would leave, said then on stderr (e.g. "the tile directory X").
    void SetLeftovers(const std::string& text);
    // Once the job has unwound: dies of the signal that stopped it, if one did.
    void DieOfTheSignal();

private:
    void Watch();
    // The stop signal that came, or -1 once the job ended first.
    int WaitForSignal();
    // True when the job ended within `grace`.
    bool WaitForTheJob(std::chrono::steady_clock::duration grace);
    // Ends the watcher, woken at once when it can be.
    void StopWatching();

    std::atomic<int> _signal{0};
    std::atomic<bool> _done{false};
    std::mutex _mutex;
    std::string _leftovers;
    int _signals = -1; // the stop signals, read as they come
    int _wake = -1;    // written when the job ends
    std::thread _watcher;
};
