// The composition's pages backed with memory on threads of their own while the tile loop
// writes into them: no byte of the picture changes, whenever the populating stops.
#include "KOVMMediaPagePopulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

// Written by the test's thread from the first line on, as the tile loop places its rows, while
// the populator runs; stopped after part of the picture or left to finish.
TEST(PagePopulator, KeepsEveryByteTheTileLoopWritesMeanwhile) {
    constexpr size_t Bytes = size_t(68) << 20;
    constexpr size_t Row = size_t(1) << 20;
    for (const size_t writtenBeforeStop : {Bytes, Bytes / 5}) {
        SCOPED_TRACE(writtenBeforeStop);
        std::unique_ptr<unsigned char, FreeBytes> picture(static_cast<unsigned char*>(std::calloc(Bytes, 1)));
        ASSERT_TRUE(picture);
        {
            KOVMMediaPagePopulator populator(picture.get(), Bytes);
            for (size_t offset = 0; offset < writtenBeforeStop; offset += Row)
                std::memset(picture.get() + offset, static_cast<int>(1 + (offset / Row) % 250), Row);
        }
        size_t wrongRows = 0;
        std::vector<unsigned char> row(Row);
        for (size_t offset = 0; offset < Bytes; offset += Row) {
            std::memset(row.data(),
                        offset < writtenBeforeStop ? static_cast<int>(1 + (offset / Row) % 250) : 0, Row);
            wrongRows += std::memcmp(picture.get() + offset, row.data(), Row) != 0;
        }
        EXPECT_EQ(wrongRows, 0u);
    }
}

// Nothing to populate, or a picture too small to be worth threads: made and gone at once.
TEST(PagePopulator, TakesNoPictureAndSmallPictures) {
    { KOVMMediaPagePopulator none(nullptr, size_t(1) << 30); }
    unsigned char small[4096] = {7};
    { KOVMMediaPagePopulator populator(small, sizeof small); }
    EXPECT_EQ(small[0], 7);
}

} // namespace
