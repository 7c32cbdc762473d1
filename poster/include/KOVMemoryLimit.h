#pragma once

#include <string>

#include <cstdint>

// The address-space limit (ulimit -v, prlimit --as) a process may be under, which free memory
// does not show: its bytes (0 when there is none), and "the address-space limit of 2000.0 MiB
// (ulimit -v)" (empty when there is none).
uint64_t KOVAddressSpaceLimit();
std::string KOVAddressSpaceLimitText();

// Why a grab gave no image when nothing more precise is known: under an address-space limit
// memory running short is the likely cause, and said so.
std::string KOVNoImageText();
