// The one smart pointer for interface references: holds one reference and
// releases it when it goes.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/com/unknown.h"

namespace morvane::com {

template <class T> class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Adds a reference to `p` (use adopt() to take over an existing one).
    ComPtr(T* p) noexcept : p_(p) { AddRef(); }
    ComPtr(const ComPtr& other) noexcept : p_(other.p_) { AddRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& other)
    noexcept : p_(other.get()) { AddRef(); }
    template <class U>
    requires std::is_convertible_v<U*, T*> ComPtr(ComPtr<U>&& other)
    noexcept : p_(other.detach()) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p) noexcept {
        ComPtr(p).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    // Takes over a reference the caller already owns.
    static ComPtr Adopt(T* owned) noexcept {
        ComPtr c;
        c.p_ = owned;
        return c;
    }
    void Attach(T* owned) noexcept {
        reset();
        p_ = owned;
    }
    // Gives the reference to the caller.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Releases the current reference and returns the slot for an [out]
    // interface argument: hr = obj->GetThing(thing.put());
    T** Put() noexcept {
        reset();
        return &p_;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    void reset() noexcept {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }
    void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // Hands out a new reference ([out] results): E_POINTER for a null `out`.
    HRESULT CopyTo(T** out) const noexcept {
        if (!out)
            return E_POINTER;
        *out = p_;
        AddRef();
        return S_OK;
    }

    // QueryInterface for `iid` into `out`.
    template <class U> HRESULT QueryInterface(REFIID iid, ComPtr<U>& out) const noexcept {
        if (!p_) {
            out.reset();
            return E_POINTER;
        }
        return p_->QueryInterface(iid, out.PutVoid());
    }
    // QueryInterface for U's own IID (declared with MORVANE_INTERFACE_ID).
    template <class U> HRESULT As(ComPtr<U>& out) const noexcept {
        return QueryInterface(IidOf<U>(), out);
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    void AddRef() const noexcept {
        if (p_)
            p_->AddRef();
    }

    T* p_ = nullptr;
};

} // namespace morvane::com
