#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads a fuzzer's input as a stream of values; past its end every read gives zeros, so a
// short input is still a whole session.
class KOVFuzzBytes {
public:
    KOVFuzzBytes(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool empty() const { return _pos >= _size; }
    uint8_t byte() { return _pos < _size ? _data[_pos++] : 0; }
    uint32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | byte();
        return w;
    }
    int integer() { return static_cast<int>(word()); }
    float real() {
        const uint32_t w = word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};
