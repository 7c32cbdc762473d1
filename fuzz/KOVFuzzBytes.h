#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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
    // What a user might type into an editor: a plausible whole number, any whole number, any
    // float (NaN and infinities included) or two arbitrary characters.
    std::string typedText() {
        char text[64];
        switch (byte() % 4) {
        case 0:
            std::snprintf(text, sizeof text, "%d", integer() % 100000);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%d", integer());
            break;
        case 2:
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(real()));
            break;
        default: {
            const char first = static_cast<char>(byte());
            const char second = static_cast<char>(byte());
            std::snprintf(text, sizeof text, "%c%c", first, second);
            break;
        }
        }
        return text;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};
