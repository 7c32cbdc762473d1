// Complete deflate streams opened at their end and laid one after another: zlib inflates the
// whole to exactly the pieces' bytes, for every kind of block (stored, fixed and dynamic
// codes) and for pieces of any size; streams that are not one whole, self-contained stream are
// refused and left as they were.
#include "KOVDeflateJoin.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// One complete raw deflate stream of `data`, as a whole-buffer compressor ends it.
Bytes Compress(const Bytes& data, int level, int strategy, const Bytes& dictionary = {}) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    if (!dictionary.empty()) {
        EXPECT_EQ(deflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size())), Z_OK);
    }
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The raw stream inflated; empty unless it ends exactly at its last byte.
Bytes Inflate(const Bytes& stream, size_t expected) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    Bytes out(expected + 16);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    return whole ? out : Bytes();
}

// Lines of a rendered picture: runs of one colour with gradients and some noise, so that the
// compressor uses long matches, literals and blocks of several codes.
Bytes PictureLike(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        const size_t x = i % 3000;
        data[i] = x < 1200   ? 200
                  : x < 2000 ? static_cast<unsigned char>(x / 7)
                             : static_cast<unsigned char>(random() % 9);
    }
    return data;
}

Bytes Noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (auto& byte : data)
        byte = static_cast<unsigned char>(random());
    return data;
}

struct Case {
    const char* name;
    int level;
    int strategy;
};

// clang-format off
const Case kCases[] = {
    {"stored blocks",       0, Z_DEFAULT_STRATEGY},
    {"fast, dynamic codes", 1, Z_DEFAULT_STRATEGY},
    {"best, dynamic codes", 9, Z_DEFAULT_STRATEGY},
    {"fixed codes",         6, Z_FIXED},
    {"literals only",       6, Z_HUFFMAN_ONLY},
    {"runs",                6, Z_RLE},
};
// clang-format on

TEST(DeflateJoin, OpenedStreamsInflateToThePiecesInOrder) {
    const std::vector<Bytes> pieces = {PictureLike(1, 1),      PictureLike(700, 2), Noise(5000, 3),
                                       PictureLike(300000, 4), Noise(70000, 5),     PictureLike(1000000, 6)};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes joined, expected;
        for (size_t i = 0; i < pieces.size(); ++i) {
            Bytes stream = Compress(pieces[i], c.level, c.strategy);
            if (i + 1 < pieces.size()) {
                const Bytes before = stream;
                ASSERT_TRUE(KOVOpenDeflateEnd(stream)) << "piece " << i;
                // An empty stored block ends it on a byte boundary, as a sync flush does.
                ASSERT_GE(stream.size(), before.size() + 4);
                EXPECT_EQ(Bytes(stream.end() - 4, stream.end()), (Bytes{0, 0, 0xFF, 0xFF}));
                EXPECT_EQ(Inflate(before, pieces[i].size()), pieces[i]);
            }
            joined.insert(joined.end(), stream.begin(), stream.end());
            expected.insert(expected.end(), pieces[i].begin(), pieces[i].end());
        }
        EXPECT_EQ(Inflate(joined, expected.size()), expected);
    }
}

TEST(DeflateJoin, WhatIsNotOneWholeSelfContainedStreamIsRefusedAndLeftAlone) {
    const Bytes data = PictureLike(200000, 7);
    const Bytes whole = Compress(data, 6, Z_DEFAULT_STRATEGY);
    Bytes cut(whole.begin(), whole.end() - 3), longer = whole, none;
    longer.push_back(0);
    // Matches into a preset dictionary reach before the stream: behind other data they would
    // copy the wrong bytes.
    Bytes primed = Compress(data, 6, Z_DEFAULT_STRATEGY, PictureLike(32768, 7));
    for (Bytes* stream : {&cut, &longer, &none, &primed}) {
        const Bytes before = *stream;
        EXPECT_FALSE(KOVOpenDeflateEnd(*stream));
        EXPECT_EQ(*stream, before);
    }
}

TEST(DeflateJoin, RandomBytesAreWalkedSafely) {
    std::mt19937 random(11);
    const Bytes stream = Compress(PictureLike(20000, 8), 6, Z_DEFAULT_STRATEGY);
    for (int i = 0; i < 2000; ++i) {
        Bytes bytes = i % 2 ? Noise(1 + random() % 3000, static_cast<unsigned>(i)) : stream;
        if (i % 2 == 0) // one bit flipped in a real stream
            bytes[random() % bytes.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
        const Bytes before = bytes;
        if (!KOVOpenDeflateEnd(bytes)) {
            EXPECT_EQ(bytes, before);
            continue;
        }
        // Whatever was taken for one stream inflates as one once opened and closed again.
        const Bytes tail = Compress(Bytes{1, 2, 3}, 6, Z_DEFAULT_STRATEGY);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        EXPECT_FALSE(Inflate(bytes, 1u << 22).empty());
    }
}

} // namespace
