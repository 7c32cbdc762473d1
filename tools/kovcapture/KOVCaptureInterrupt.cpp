#include "KOVCaptureInterrupt.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace {

// How long the job has to stop by itself before it is ended.
constexpr auto kGrace = std::chrono::seconds(5);

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

KOVCaptureInterrupt::KOVCaptureInterrupt() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    _watcher = std::thread([this] { Watch(); });
}

KOVCaptureInterrupt::~KOVCaptureInterrupt() {
    _done = true;
    if (_watcher.joinable())
        _watcher.join();
}

void KOVCaptureInterrupt::SetLeftovers(const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    _leftovers = text;
}

void KOVCaptureInterrupt::Watch() {
    const sigset_t set = StopSignals();
    const timespec poll{0, 100 * 1000 * 1000};
    int signal = -1;
    while (!_done && signal < 0)
        signal = sigtimedwait(&set, nullptr, &poll);
    if (signal < 0)
        return;
    _signal = signal;
    const auto asked = std::chrono::steady_clock::now();
    while (!_done && std::chrono::steady_clock::now() - asked < kGrace)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (_done)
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
    _exit(128 + signal);
}

void KOVCaptureInterrupt::DieOfTheSignal() {
    _done = true;
    if (_watcher.joinable())
        _watcher.join();
    const int signal = _signal;
    if (signal == 0)
        return;
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    _exit(128 + signal); // should the default action not end the process
}
