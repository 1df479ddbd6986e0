// How an error travels inside the cores: a function that can fail returns a
// Result<T>, holding either its value or a Failure with the text a user (or
// the log) reads. Exceptions stay for what cannot be handled where it
// happens (out of memory, a broken invariant); HRESULTs only at component
// boundaries (platform/com/hresult.h, ComBoundary).
//
//     errors::Result<Size> Measure(const Path& folder) {
//         if (!Exists(folder))
//             return errors::Fail("The folder " + folder + " does not exist.");
//         return Size{...};
//     }
//     auto size = Measure(folder);
//     if (!size)
//         return size.Error();   // a Failure converts to any Result<U>
//     Use(*size);
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace morvane::errors {

// Why something failed, in words.
struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) {
    return Failure{std::move(message)};
}

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // The value; only when Ok().
    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    // The value, or `fallback` when the call failed.
    T ValueOr(T fallback) const& { return Ok() ? std::get<0>(state_) : std::move(fallback); }

    // The failure; only when !Ok().
    const Failure& Error() const& { return std::get<1>(state_); }
    Failure Error() && { return std::get<1>(std::move(state_)); }
    const std::string& Message() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Failure> state_;
};

// A step that gives nothing back but can fail.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)), failed_(true) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }

    const Failure& Error() const& { return failure_; }
    Failure Error() && { return std::move(failure_); }
    const std::string& Message() const { return failure_.message; }

private:
    Failure failure_;
    bool failed_ = false;
};

using Status = Result<void>;

} // namespace morvane::errors
