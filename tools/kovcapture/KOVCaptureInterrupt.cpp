/*
 * Turns stop signals into a flag the job can look at, with a deadline behind it. The constructor
 * blocks the signals and starts a watcher thread, which sleeps until a signal or the job's end
 * arrives. A signal is stored for Signal() and starts the grace period; if that runs out first,
 * the watcher ends the process itself. The job's end reaches the watcher through _done and the
 * _wake descriptor.
 */
#include "KOVCaptureInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// How long the job has to stop by itself before it is ended.
constexpr auto kGrace = std::chrono::seconds(5);
// How often the watcher looks for the job's end when it has no descriptor to be woken by.
constexpr int kPollMilliseconds = 100;

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Whether `fd` became readable within `milliseconds` (-1: however long it takes).
bool Readable(int fd, int milliseconds) {
    pollfd entry{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&entry, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

} // namespace

KOVCaptureInterrupt::KOVCaptureInterrupt() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The job's end wakes the watcher at once: the process does not wait for a poll to run out.
    _signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    _wake = ::eventfd(0, EFD_CLOEXEC);
    // Started last: the watcher inherits the blocked mask and reads both descriptors without a
    // lock.
    _watcher = std::thread([this] { Watch(); });
}

KOVCaptureInterrupt::~KOVCaptureInterrupt() {
    StopWatching();
    if (_signals >= 0)
        ::close(_signals);
    if (_wake >= 0)
        ::close(_wake);
}

void KOVCaptureInterrupt::SetLeftovers(const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    _leftovers = text;
}

int KOVCaptureInterrupt::WaitForSignal() {
    const sigset_t set = StopSignals();
    if (_signals < 0 || _wake < 0) {
        // Without both descriptors, _done is looked at every 100 ms; 100,000,000 ns stays below
        // the full second that tv_nsec may not reach.
        const timespec poll{0, kPollMilliseconds * 1000 * 1000};
        int signal = -1;
        while (!_done && signal < 0)
            signal = sigtimedwait(&set, nullptr, &poll);
        return signal;
    }
    pollfd entries[2] = {{_signals, POLLIN, 0}, {_wake, POLLIN, 0}};
    while (!_done) {
        if (::poll(entries, 2, -1) < 0 && errno != EINTR)
            return -1;
        signalfd_siginfo info{};
        if ((entries[0].revents & POLLIN) && ::read(_signals, &info, sizeof info) == sizeof info)
            return static_cast<int>(info.ssi_signo);
        if (entries[1].revents & POLLIN)
            return -1;
    }
    return -1;
}

bool KOVCaptureInterrupt::WaitForTheJob(std::chrono::steady_clock::duration grace) {
    const auto until = std::chrono::steady_clock::now() + grace;
    while (!_done) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        // The count is cut to whole milliseconds, so 0.4 ms left would give 0 and spin; one more
        // makes it wait 1 ms.
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
        // poll skips a negative descriptor, so without _wake this is a plain sleep of at most 100
        // ms.
        Readable(_wake, _wake >= 0 ? static_cast<int>(milliseconds)
                                   : static_cast<int>(std::min<int64_t>(milliseconds, kPollMilliseconds)));
    }
    return true;
}

void KOVCaptureInterrupt::Watch() {
    const int signal = WaitForSignal();
    if (signal < 0)
        return;
    // Stored before the wait, because the job learns of the signal only from here.
    _signal = signal;
    if (WaitForTheJob(kGrace))
        return;
    std::string leftovers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        leftovers = _leftovers;
    }
    std::fprintf(stderr, "\nkovcapture: %s: the job did not stop within %d seconds and is ended%s%s\n",
                 strsignal(signal), static_cast<int>(kGrace.count()),
                 leftovers.empty() ? "" : "; it may leave ", leftovers.c_str());
    std::fflush(stderr);
    // No destructors run, as the job may still be using its objects; SIGINT (2) gives 130.
    _exit(128 + signal);
}

void KOVCaptureInterrupt::StopWatching() {
    // Set before the write, so that the woken watcher finds it true. Nothing reads _wake, which
    // therefore stays readable for either wait.
    _done = true;
    if (_wake >= 0) {
        const uint64_t one = 1;
        while (::write(_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    if (_watcher.joinable())
        _watcher.join();
}

void KOVCaptureInterrupt::DieOfTheSignal() {
    // Once joined, the watcher can neither change _signal nor end the process.
    StopWatching();
    const int signal = _signal;
    if (signal == 0)
        return;
    // Death by a signal does not flush stdio, so buffered output goes out first.
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    _exit(128 + signal); // should the default action not end the process
}
