#pragma once

#include <cstdint>

// Bytes of memory this process can still use, as the platform reports it.
uint64_t KOVMMediaFreeMemory();
