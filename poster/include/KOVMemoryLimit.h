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

// "not enough free memory to WHAT: it needs more than 512.0 MiB free, 300.0 MiB are available
// (within the address-space limit of ...); REMEDY".
std::string KOVMemoryShortText(const std::string& what, uint64_t needed,
                               const std::string& remedy = "ask for a smaller --size, or use --tiles files");
