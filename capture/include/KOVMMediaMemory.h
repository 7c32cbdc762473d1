#pragma once

#include <cstdint>

// Bytes of memory this process can still use, as the platform reports it.
uint64_t KOVMMediaFreeMemory();

// The rule of every large buffer of a grab: one of `bytes` is made only while the process has
// more than that free, so a picture that cannot be held is refused rather than left to the
// system's out-of-memory killer. A host that composes the picture itself follows the same rule.
bool KOVMMediaMemoryHolds(uint64_t bytes);
