#pragma once

#include "KOVPlatformExport.h"

#include <atomic>
#include <cstdint>

// Interface identifier: identity is the address of the constant, the name is for debugging.
struct KOVIID {
    const char* name;
};

using KOVResult = long;
constexpr KOVResult KOV_S_OK = 0;
constexpr KOVResult KOV_E_NOINTERFACE = -1;

KOV_PLATFORM_API extern const KOVIID IID_KOVBaseUnknown;

// Reference-counted base of every platform object. The count is atomic because tiles are
// released on copy threads while the UI thread releases others. The creator owns one
// reference; the object deletes itself when the last one is released.
class KOV_PLATFORM_API KOVBaseUnknown {
public:
    KOVBaseUnknown();
    KOVBaseUnknown(const KOVBaseUnknown&);
    KOVBaseUnknown& operator=(const KOVBaseUnknown&) { return *this; } // the count is not copied

    virtual unsigned long AddRef();
    virtual unsigned long Release();
    // On success stores an AddRef'ed pointer in *out and returns KOV_S_OK; else nulls *out
    // and returns a negative value.
    virtual KOVResult QueryInterface(const KOVIID& iid, void** out);

    unsigned long GetRefCount() const { return _refCount.load(std::memory_order_relaxed); }

    // Number of platform objects alive in the process: lets tests prove a grab released
    // everything it made.
    static long GetLiveObjectCount();

protected:
    virtual ~KOVBaseUnknown();

private:
    std::atomic<unsigned long> _refCount{1};
};
