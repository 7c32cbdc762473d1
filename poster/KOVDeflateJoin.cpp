#include "KOVDeflateJoin.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kFastBits = 10; // codes up to this long are looked up in one step
constexpr int kMaxSymbols = 288;

// The stream's bits, least significant first, through a 64-bit window. Reading past the end
// gives zeros and is counted: a walk that runs off the stream fails.
class BitReader {
public:
    BitReader(const unsigned char* data, size_t size) : _begin(data), _next(data), _end(data + size) {}

    // At least 56 bits in the window afterwards. Bits above the count are those of the bytes
    // not yet taken, so filling again puts the same bits in the same places.
    void Refill() {
        if (_end - _next >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, _next, sizeof word); // little-endian, as every host we build for
            _window |= word << _count;
            _next += (63 - _count) >> 3;
            _count |= 56;
            return;
        }
        while (_count <= 56) {
            uint64_t byte = 0;
            if (_next < _end)
                byte = *_next++;
            else
                ++_overrun;
            _window |= byte << _count;
            _count += 8;
        }
    }
    uint32_t Peek(int n) const { return static_cast<uint32_t>(_window & ((uint64_t(1) << n) - 1)); }
    void Drop(int n) {
        _window >>= n;
        _count -= static_cast<unsigned>(n);
    }
    uint32_t Take(int n) {
        const uint32_t value = Peek(n);
        Drop(n);
        return value;
    }
    // Bits read so far.
    uint64_t Position() const { return (static_cast<uint64_t>(_next - _begin) + _overrun) * 8 - _count; }
    bool RanOff() const { return _overrun > 8; }
    // Continues at byte `offset` (after a stored block's bytes); false past the end.
    bool Seek(uint64_t offset) {
        if (offset > static_cast<uint64_t>(_end - _begin))
            return false;
        _next = _begin + offset;
        _window = 0;
        _count = 0;
        _overrun = 0;
        return true;
    }

private:
    const unsigned char *_begin, *_next, *_end;
    uint64_t _window = 0;
    unsigned _count = 0;
    size_t _overrun = 0;
};

// A canonical Huffman code as deflate sends it: a table for the short codes, the code counts
// per length for the rest.
class HuffmanCode {
public:
    enum class Kind { CodeLengths, Symbols };

    // False when the lengths cannot be a code zlib would take: too many codes of a length, or
    // too few, except that a code of literals or distances may be a lone one-bit code (or
    // none).
    bool Build(const uint8_t* lengths, int n, Kind kind) {
        std::memset(_counts, 0, sizeof _counts);
        for (int s = 0; s < n; ++s)
            ++_counts[lengths[s]];
        _counts[0] = 0;
        int left = 1, longest = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            left = 2 * left - _counts[len];
            if (left < 0)
                return false;
            if (_counts[len])
                longest = len;
        }
        if (left > 0 && longest != 0 && (kind == Kind::CodeLengths || longest != 1))
            return false;
        uint16_t offsets[kMaxCodeBits + 2] = {0};
        for (int len = 1; len <= kMaxCodeBits; ++len)
            offsets[len + 1] = static_cast<uint16_t>(offsets[len] + _counts[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s])
                _symbols[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
        // The short codes, each at every table slot whose low bits are its bits (deflate sends
        // a code's first bit first).
        std::memset(_fast, 0, sizeof _fast);
        uint32_t next[kMaxCodeBits + 1] = {0};
        for (uint32_t code = 0, len = 1; len <= kMaxCodeBits; ++len) {
            code = (code + _counts[len - 1]) << 1;
            next[len] = code;
        }
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0 || len > kFastBits)
                continue;
            const uint32_t code = next[len]++;
            uint32_t reversed = 0;
            for (int i = 0; i < len; ++i)
                reversed |= ((code >> i) & 1u) << (len - 1 - i);
            for (uint32_t slot = reversed; slot < (1u << kFastBits); slot += 1u << len)
                _fast[slot] = static_cast<uint16_t>(s << 4 | len);
        }
        return true;
    }

    // The next symbol, -1 when the bits are no code. Needs 15 bits in the window.
    int Decode(BitReader& bits) const {
        const uint16_t entry = _fast[bits.Peek(kFastBits)];
        if (entry & 0xF) {
            bits.Drop(entry & 0xF);
            return entry >> 4;
        }
        return DecodeLong(bits);
    }

private:
    // Bit by bit through the counts per length.
    int DecodeLong(BitReader& bits) const {
        const uint32_t word = bits.Peek(kMaxCodeBits);
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            code |= static_cast<int>((word >> (len - 1)) & 1u);
            const int count = _counts[len];
            if (code - count < first) {
                bits.Drop(len);
                return _symbols[index + (code - first)];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

    uint16_t _fast[1u << kFastBits];
    uint16_t _counts[kMaxCodeBits + 1];
    uint16_t _symbols[kMaxSymbols];
};

// clang-format off
constexpr uint16_t kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                      35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                        257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145,
                                        8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the code lengths' own code lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// clang-format on

class Walker {
public:
    Walker(const unsigned char* data, size_t size) : _bits(data, size), _size(size) {}

    // Finds the final block's first bit and the bit after its end; false when the bytes are
    // not one complete stream of exactly this size, self-contained.
    bool FindEnd(uint64_t& finalHeader, uint64_t& end) {
        for (;;) {
            _bits.Refill();
            const uint64_t header = _bits.Position();
            const bool final = _bits.Take(1) != 0;
            const uint32_t type = _bits.Take(2);
            const bool ok = type == 0 ? Stored() : type == 1 ? Fixed() : type == 2 ? Dynamic() : false;
            if (!ok || _bits.RanOff())
                return false;
            if (final) {
                finalHeader = header;
                end = _bits.Position();
                return end <= uint64_t(_size) * 8 && (end + 7) / 8 == _size;
            }
        }
    }

private:
    bool Stored() {
        _bits.Drop(static_cast<int>((8 - _bits.Position() % 8) % 8));
        _bits.Refill();
        const uint32_t length = _bits.Take(16), complement = _bits.Take(16);
        if ((length ^ 0xFFFFu) != complement)
            return false;
        _produced += length;
        return _bits.Seek(_bits.Position() / 8 + length);
    }

    bool Fixed() {
        if (!_fixedBuilt) {
            uint8_t lengths[kMaxSymbols];
            std::memset(lengths, 8, 144);
            std::memset(lengths + 144, 9, 112);
            std::memset(lengths + 256, 7, 24);
            std::memset(lengths + 280, 8, 8);
            uint8_t distances[32];
            std::memset(distances, 5, sizeof distances);
            _fixedBuilt = _fixedLiterals.Build(lengths, kMaxSymbols, HuffmanCode::Kind::Symbols) &&
                          _fixedDistances.Build(distances, 32, HuffmanCode::Kind::Symbols);
            if (!_fixedBuilt)
                return false;
        }
        return Symbols(_fixedLiterals, _fixedDistances);
    }

    bool Dynamic() {
        _bits.Refill();
        const int literals = static_cast<int>(_bits.Take(5)) + 257;
        const int distances = static_cast<int>(_bits.Take(5)) + 1;
        const int codeLengths = static_cast<int>(_bits.Take(4)) + 4;
        if (literals > 286 || distances > 30)
            return false;
        uint8_t lengthsOfLengths[19] = {0};
        for (int i = 0; i < codeLengths; ++i) {
            _bits.Refill();
            lengthsOfLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(_bits.Take(3));
        }
        if (!_codeLengths.Build(lengthsOfLengths, 19, HuffmanCode::Kind::CodeLengths))
            return false;
        uint8_t lengths[286 + 30];
        const int total = literals + distances;
        for (int i = 0; i < total;) {
            _bits.Refill();
            const int symbol = _codeLengths.Decode(_bits);
            if (symbol < 0 || _bits.RanOff())
                return false;
            if (symbol < 16) {
                lengths[i++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0)
                    return false;
                value = lengths[i - 1];
                repeat = 3 + static_cast<int>(_bits.Take(2));
            } else if (symbol == 17) {
                repeat = 3 + static_cast<int>(_bits.Take(3));
            } else {
                repeat = 11 + static_cast<int>(_bits.Take(7));
            }
            if (i + repeat > total)
                return false;
            std::memset(lengths + i, value, static_cast<size_t>(repeat));
            i += repeat;
        }
        if (lengths[256] == 0)
            return false;
        return _literals.Build(lengths, literals, HuffmanCode::Kind::Symbols) &&
               _distances.Build(lengths + literals, distances, HuffmanCode::Kind::Symbols) &&
               Symbols(_literals, _distances);
    }

    // The block's symbols up to its end code. A length and its distance take at most 48 bits,
    // so one fill a symbol is enough.
    bool Symbols(const HuffmanCode& literals, const HuffmanCode& distances) {
        for (;;) {
            _bits.Refill();
            if (_bits.RanOff())
                return false;
            int symbol = literals.Decode(_bits);
            if (symbol < 256) {
                if (symbol < 0)
                    return false;
                ++_produced;
                continue;
            }
            if (symbol == 256)
                return true;
            symbol -= 257;
            if (symbol >= 29)
                return false;
            const uint64_t length = kLengthBase[symbol] + _bits.Take(kLengthExtra[symbol]);
            const int code = distances.Decode(_bits);
            if (code < 0 || code >= 30)
                return false;
            // A reference before the stream's first byte would reach into whatever precedes it.
            if (kDistanceBase[code] + _bits.Take(kDistanceExtra[code]) > _produced)
                return false;
            _produced += length;
        }
    }

    BitReader _bits;
    size_t _size;
    uint64_t _produced = 0; // bytes the stream decodes to so far
    HuffmanCode _codeLengths, _literals, _distances, _fixedLiterals, _fixedDistances;
    bool _fixedBuilt = false;
};

} // namespace

bool KOVOpenDeflateEnd(std::vector<unsigned char>& stream) {
    uint64_t finalHeader = 0, end = 0;
    {
        Walker walker(stream.data(), stream.size());
        if (stream.empty() || !walker.FindEnd(finalHeader, end))
            return false;
    }
    stream[finalHeader / 8] &= static_cast<unsigned char>(~(1u << (finalHeader % 8)));
    // The empty stored block: three zero bits (not final, stored) where the last block ended,
    // zeros to the next byte, then its length 0 and the length's complement.
    stream.resize((end + 3 + 7) / 8, 0);
    stream[end / 8] &= static_cast<unsigned char>((1u << (end % 8)) - 1);
    stream.insert(stream.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}
