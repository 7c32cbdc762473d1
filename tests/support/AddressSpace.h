#pragma once

#include <cstdint>

// Limits this process's address space (RLIMIT_AS) to what it maps now and `room` bytes more:
// what a death test's child does to meet allocations and thread stacks that fail. False when
// the limit could not be set.
bool KOVLimitAddressSpaceToRoomFor(uint64_t room);
