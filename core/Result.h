// SPDX-License-Identifier: MIT
// Value-style error handling for the core libraries: an operation returns a
// Result that holds either its value or an Error with a readable message.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace mailvane {

struct Error {
    std::string Message;
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool Ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return Ok(); }

    const T& Value() const& { return std::get<T>(state_); }
    T& Value() & { return std::get<T>(state_); }
    T&& Value() && { return std::get<T>(std::move(state_)); }
    const std::string& ErrorMessage() const { return std::get<Error>(state_).Message; }

private:
    std::variant<T, Error> state_;
};

// Result of an operation that yields nothing but may fail.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error.Message)), failed_(true) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const std::string& ErrorMessage() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

} // namespace mailvane
