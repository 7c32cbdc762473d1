/*
 * Maps indexes counted from 1 onto a zero-based vector, checking bounds first.
 */
#include "KOVRawCollPV.h"

void*& KOVRawCollPV::operator[](int i) {
    if (i < 1 || i > Size()) {
        // Clears whatever an earlier caller stored through this reference.
        _outOfRange = nullptr;
        return _outOfRange;
    }
    return _items[static_cast<size_t>(i - 1)];
}

void* KOVRawCollPV::operator[](int i) const {
    if (i < 1 || i > Size())
        return nullptr;
    return _items[static_cast<size_t>(i - 1)];
}
