#pragma once

#include "KOVPlatformExport.h"

#include <cstddef>
#include <vector>

// Collection of untyped pointers, numbered from 1 as the host's collections are. It owns only
// its slots, never what they point to.
class KOV_PLATFORM_API KOVRawCollPV {
public:
    KOVRawCollPV() = default;
    KOVRawCollPV(const KOVRawCollPV&) = default;
    KOVRawCollPV& operator=(const KOVRawCollPV&) = default;
    ~KOVRawCollPV() = default;

    int Size() const { return static_cast<int>(_items.size()); }
    // Element i, 1 <= i <= Size(). Out of range gives a slot holding null, never a stray read.
    void*& operator[](int i);
    void* operator[](int i) const;
    void Append(void* item) { _items.push_back(item); }
    void RemoveAll() { _items.clear(); }

private:
    std::vector<void*> _items;
    void* _outOfRange = nullptr;
};
