// Feeds arbitrary bytes to the BMP reader. Beyond "no crash, no out-of-bounds read", it holds
// the reader to two promises: the header check and the decoder agree on every input, and an
// image the reader accepts survives our own writer and reader unchanged.
#include "KOVBMPCodec.h"
#include "KOVPixelImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "bmp_reader_fuzz: %s\n", why);
    std::abort();
}

void checkRoundTrip(const KOVPixelImage& image) {
    const std::vector<unsigned char> file = KOVEncodeBMP(image);
    if (file.empty())
        fail("an image the reader gave could not be written");
    KOVPixelImage* again = KOVPixelImage::CreateFromBMPBytes(file.data(), file.size());
    if (!again)
        fail("a file we wrote could not be read back");
    const bool same =
        again->GetFormat() == image.GetFormat() && again->GetWidth() == image.GetWidth() &&
        again->GetHeight() == image.GetHeight() &&
        std::memcmp(again->GetPixelsToRead(), image.GetPixelsToRead(), image.GetByteCount()) == 0;
    again->Release();
    if (!same)
        fail("pixels changed through a write and a read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool accepted = KOVCheckBMP(data, size) == KOVBMPRefusal::None;
    KOVPixelImage* image = KOVPixelImage::CreateFromBMPBytes(data, size);
    if (accepted != (image != nullptr))
        fail("the header check and the decoder disagree");
    if (image) {
        checkRoundTrip(*image);
        image->Release();
    }
    return 0;
}
