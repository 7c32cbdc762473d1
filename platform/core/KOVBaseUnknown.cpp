#include "KOVBaseUnknown.h"

namespace {
std::atomic<long> liveObjects{0};
}

const KOVIID IID_KOVBaseUnknown{"KOVBaseUnknown"};

KOVBaseUnknown::KOVBaseUnknown() {
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

KOVBaseUnknown::KOVBaseUnknown(const KOVBaseUnknown&) : KOVBaseUnknown() {}

KOVBaseUnknown::~KOVBaseUnknown() {
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

unsigned long KOVBaseUnknown::AddRef() {
    return _refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

unsigned long KOVBaseUnknown::Release() {
    // acq_rel: the thread that deletes must see every write made by threads that released
    // before it (a tile filled on the UI thread, released on a copy thread).
    const unsigned long left = _refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

KOVResult KOVBaseUnknown::QueryInterface(const KOVIID& iid, void** out) {
    if (!out)
        return KOV_E_NOINTERFACE;
    if (&iid == &IID_KOVBaseUnknown) {
        AddRef();
        *out = this;
        return KOV_S_OK;
    }
    *out = nullptr;
    return KOV_E_NOINTERFACE;
}

long KOVBaseUnknown::GetLiveObjectCount() {
    return liveObjects.load(std::memory_order_relaxed);
}
