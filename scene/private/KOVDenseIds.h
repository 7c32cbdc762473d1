#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Gives each distinct key a dense id, 0, 1, 2... in the order the keys first come. An open
// addressing table (linear probing, its size a power of two, at most half full): for the
// millions of keys of a large mesh it is several times faster and smaller than a node-based
// map. `Hash` may be weak in its low bits: it is mixed before use.
template <typename Key, typename Hash, typename Equal> class KOVDenseIds {
public:
    explicit KOVDenseIds(size_t expected) { Rehash(SlotsFor(expected)); }

    // The id of `key`, and whether it was new (its id is then the count of keys before it).
    std::pair<uint32_t, bool> Insert(const Key& key) {
        if (2 * (_count + 1) > _slots.size())
            Rehash(2 * _slots.size());
        for (size_t index = SlotOf(key);; index = (index + 1) & _mask) {
            Slot& slot = _slots[index];
            if (slot.id == kEmpty) {
                slot.key = key;
                slot.id = static_cast<uint32_t>(_count++);
                return {slot.id, true};
            }
            if (Equal()(slot.key, key))
                return {slot.id, false};
        }
    }

    // Asks the processor to fetch the slot where `key` starts its search: a caller that knows
    // its next keys overlaps their cache misses, which bound a large table's speed. Only a hint.
    void Prefetch(const Key& key) const { __builtin_prefetch(&_slots[SlotOf(key)]); }

    size_t Size() const { return _count; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    static size_t SlotsFor(size_t expected) {
        size_t slots = 16;
        while (slots < 2 * expected)
            slots *= 2;
        return slots;
    }

    size_t SlotOf(const Key& key) const {
        // Fibonacci hashing: the high bits of the product, which every bit of the hash reaches.
        const uint64_t mixed = static_cast<uint64_t>(Hash()(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> _shift);
    }

    // A key and its id side by side: a probe reads one cache line, not two.
    struct Slot {
        Key key;
        uint32_t id;
    };

    void Rehash(size_t count) {
        std::vector<Slot> old(count, Slot{Key(), kEmpty});
        std::swap(old, _slots);
        _mask = count - 1;
        _shift = 64;
        for (size_t s = count; s > 1; s /= 2)
            --_shift;
        for (const Slot& slot : old) {
            if (slot.id == kEmpty)
                continue;
            size_t index = SlotOf(slot.key);
            while (_slots[index].id != kEmpty)
                index = (index + 1) & _mask;
            _slots[index] = slot;
        }
    }

    std::vector<Slot> _slots; // id kEmpty where the slot is free
    size_t _mask = 0;
    int _shift = 64;
    size_t _count = 0;
};
