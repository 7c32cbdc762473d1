// Feeds arbitrary bytes to the checks a STEP or IGES text passes before OCCT's reader sees it.
// Beyond "no crash, no undefined behaviour, no hang" it holds them to their promise: the same
// answer and the same reason however the text is cut into pieces. Seeds in seeds/cad_text.
#include "KOVFuzzBytes.h"
#include "KOVStepTextCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "cad_text_check_fuzz: %s\n", why);
    std::abort();
}

template <typename Check, typename Whole>
void checkInPieces(const std::string& text, KOVFuzzBytes& in, Whole whole) {
    std::string reason;
    const bool accepted = whole(text.data(), text.size(), reason);
    Check pieces;
    bool fed = true;
    for (size_t at = 0; at < text.size() && fed;) {
        const size_t piece = std::min<size_t>(text.size() - at, 1 + in.byte() % 64);
        fed = pieces.Feed(text.data() + at, piece);
        at += piece;
    }
    if ((fed && pieces.Finish()) != accepted)
        fail("a text cut into pieces gets another answer");
    if (pieces.Reason() != reason)
        fail("a text cut into pieces gets another reason");
    if (!accepted && reason.empty())
        fail("a refusal without a reason");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KOVFuzzBytes in(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkInPieces<KOVStepTextCheck>(text, in, KOVCheckStepText);
    checkInPieces<KOVIgesTextCheck>(text, in, KOVCheckIgesText);
    return 0;
}
