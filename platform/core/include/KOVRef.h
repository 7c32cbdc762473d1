#pragma once

#include <cstddef>
#include <utility>

// Owns one reference to a platform object (KOVBaseUnknown or any class with Release) and gives
// it back on every way out of a scope. The holder never adds a reference of its own: it takes
// over one already held (a creation, or a reference handed over).
template <class T> class KOVRef {
public:
    KOVRef() = default;
    KOVRef(std::nullptr_t) {} // NOLINT: "no object", as a function's answer
    explicit KOVRef(T* adopted) : _object(adopted) {}
    static KOVRef Adopt(T* adopted) { return KOVRef(adopted); }
    KOVRef(KOVRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    KOVRef& operator=(KOVRef&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other._object, nullptr));
        return *this;
    }
    KOVRef(const KOVRef&) = delete;
    KOVRef& operator=(const KOVRef&) = delete;
    ~KOVRef() { Reset(); }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    // Gives the reference away (to a caller, a list, a thread).
    T* Detach() { return std::exchange(_object, nullptr); }
    void Reset(T* adopted = nullptr) {
        if (T* old = std::exchange(_object, adopted))
            old->Release();
    }
    // Replaces the object by `other` when it is not null (a sub-image, a resampled copy);
    // keeps the current one otherwise.
    void ReplaceIfNotNull(T* other) {
        if (other)
            Reset(other);
    }

    friend bool operator==(const KOVRef& ref, std::nullptr_t) { return ref._object == nullptr; }
    friend bool operator!=(const KOVRef& ref, std::nullptr_t) { return ref._object != nullptr; }

private:
    T* _object = nullptr;
};
