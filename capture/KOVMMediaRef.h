#pragma once

#include <utility>

// Owns one reference to a platform object for the scope of a grab step and releases it on
// every way out. Adopt() takes over a reference the caller already holds (a creation).
template <class T>
class KOVMMediaRef {
public:
    KOVMMediaRef() = default;
    static KOVMMediaRef Adopt(T* object) {
        KOVMMediaRef ref;
        ref._object = object;
        return ref;
    }
    KOVMMediaRef(KOVMMediaRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    KOVMMediaRef& operator=(KOVMMediaRef&& other) noexcept {
        if (this != &other) {
            Reset();
            _object = std::exchange(other._object, nullptr);
        }
        return *this;
    }
    KOVMMediaRef(const KOVMMediaRef&) = delete;
    KOVMMediaRef& operator=(const KOVMMediaRef&) = delete;
    ~KOVMMediaRef() { Reset(); }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }
    // Gives the reference away (to the caller, a list, a thread).
    T* Detach() { return std::exchange(_object, nullptr); }
    // Replaces the object with `other` when it is not null (a sub-image or resampled copy),
    // releasing the old one; keeps the current object otherwise.
    void ReplaceIfNotNull(T* other) {
        if (other) {
            Reset();
            _object = other;
        }
    }
    void Reset() {
        if (_object)
            std::exchange(_object, nullptr)->Release();
    }

private:
    T* _object = nullptr;
};
