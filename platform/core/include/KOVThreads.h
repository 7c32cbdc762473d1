#pragma once

#include "KOVPlatformExport.h"
#include "KOVString.h"

#include <atomic>
#include <thread>

// The host's thread class. Run starts an OS thread (carrying the given name, cut to the 15
// characters Linux keeps) that calls Work(data), or the function set with SetFunction.
class KOV_PLATFORM_API KOVThreads {
public:
    using Function = int (*)(void*);

    KOVThreads(const char* name, void* data, int priority = -1, int stackSize = 0, int flags = 0);
    virtual ~KOVThreads(); // joins a thread still running: an object never outlives its thread

    virtual int Run(int mode); // 0 on success, -1 when already started or the start failed
    virtual int Work(void* data);
    virtual void SetFunction(Function function, void* data);
    virtual void SetFunction(Function function);
    virtual int Join(); // 0 once joined (or never started)
    virtual int End();
    virtual int Kill();
    virtual int IsRunning();
    virtual int GetStatus();
    virtual unsigned long GetThreadId();
    virtual int GetThreadReturnCode();
    virtual void EmitTrace(const char* text);

    const KOVString& GetName() const { return _name; }

    KOVThreads(const KOVThreads&) = delete;
    KOVThreads& operator=(const KOVThreads&) = delete;

private:
    void Main();

    KOVString _name;
    void* _data;
    Function _function = nullptr;
    std::thread _thread;
    std::atomic<int> _status{0};          // 0 created, 1 running, 2 finished, 3 joined
    int _returnCode = 0;                  // written by the thread before _status becomes 2
    std::atomic<long> _systemThreadId{0}; // the kernel's id of the running thread, 0 before
};
