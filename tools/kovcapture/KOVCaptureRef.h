#pragma once

#include <utility>

// Holds one reference to a platform object (KOVBaseUnknown or any class with Release) and
// releases it when the holder dies, so every way out of a function gives its references back.
template <class T> class KOVCaptureRef {
public:
    KOVCaptureRef() = default;
    explicit KOVCaptureRef(T* adopted) : _object(adopted) {} // takes over a reference already held
    KOVCaptureRef(KOVCaptureRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    KOVCaptureRef& operator=(KOVCaptureRef&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other._object, nullptr));
        return *this;
    }
    KOVCaptureRef(const KOVCaptureRef&) = delete;
    KOVCaptureRef& operator=(const KOVCaptureRef&) = delete;
    ~KOVCaptureRef() { Reset(); }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    // Gives the reference away to whoever takes it over (a list, a caller).
    T* Detach() { return std::exchange(_object, nullptr); }
    void Reset(T* adopted = nullptr) {
        T* old = std::exchange(_object, adopted);
        if (old)
            old->Release();
    }
    // Replaces the object by `other` when it is not null (a sub-image, a resampled copy).
    void ReplaceIfNotNull(T* other) {
        if (other)
            Reset(other);
    }

private:
    T* _object = nullptr;
};
