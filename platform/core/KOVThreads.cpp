#include "KOVThreads.h"

#include "KOVSystem.h"

#include <cstdio>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace {

enum Status { created = 0, running = 1, finished = 2, joined = 3 };

// Linux keeps 15 characters of a thread name (16 with the terminating zero).
constexpr size_t maxSystemNameLength = 15;

} // namespace

KOVThreads::KOVThreads(const char* name, void* data, int /*priority*/, int /*stackSize*/, int /*flags*/)
    : _name(name), _data(data) {}

KOVThreads::~KOVThreads() {
    // Last resort only: by now a derived object's members are gone, so a derived class whose
    // Work uses them must Join in its own destructor.
    Join();
}

int KOVThreads::Run(int /*mode*/) {
    int expected = created;
    if (!_status.compare_exchange_strong(expected, running))
        return -1;
    try {
        _thread = std::thread([this] { Main(); });
    } catch (const std::system_error&) {
        _status.store(created);
        return -1;
    }
    return 0;
}

void KOVThreads::Main() {
    const std::string systemName = _name.str().substr(0, maxSystemNameLength);
    pthread_setname_np(pthread_self(), systemName.c_str());
    _systemThreadId.store(static_cast<long>(::syscall(SYS_gettid)));
    _returnCode = _function ? _function(_data) : Work(_data);
    _status.store(finished, std::memory_order_release);
}

int KOVThreads::Work(void* /*data*/) {
    return 0;
}

void KOVThreads::SetFunction(Function function, void* data) {
    _function = function;
    _data = data;
}

void KOVThreads::SetFunction(Function function) {
    _function = function;
}

int KOVThreads::Join() {
    if (!_thread.joinable())
        return 0;
    if (_thread.get_id() == std::this_thread::get_id())
        return -1; // a thread cannot wait for itself
    _thread.join();
    _status.store(joined);
    return 0;
}

int KOVThreads::End() {
    // Threads here stop by returning from Work; ending one means waiting for it.
    return Join();
}

int KOVThreads::Kill() {
    // Killing a thread leaves locks held and memory half-written; refused.
    return -1;
}

int KOVThreads::IsRunning() {
    return _status.load() == running ? 1 : 0;
}

int KOVThreads::GetStatus() {
    return _status.load();
}

unsigned long KOVThreads::GetThreadId() {
    return static_cast<unsigned long>(_systemThreadId.load());
}

int KOVThreads::GetThreadReturnCode() {
    return _status.load(std::memory_order_acquire) >= finished ? _returnCode : 0;
}

void KOVThreads::EmitTrace(const char* text) {
    // Silent unless asked for: the platform shows and logs nothing by default.
    if (text && KOVGetEnv("KOV_THREAD_TRACE"))
        std::fprintf(stderr, "[%s] %s\n", _name.CastToCharPtr(), text);
}
