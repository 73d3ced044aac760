// What a step that can fail for a reason outside the program gives back: its value, or an
// Error that says what was being done and why it could not be.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace gm::machine {

struct Error {
  std::string step;    // what was being done, naming its file ("PATH"); empty where the caller
                       // names it
  std::string reason;  // why it failed
  int code = 0;        // the errno value behind it, where there is one

  // The one line the user reads: "step: reason", or the reason alone.
  [[nodiscard]] std::string message() const {
    if (step.empty()) return reason;
    std::string line = step;
    line += ": ";
    line += reason;
    return line;
  }
  // The same failure told as part of a larger step: outer is the step, this whole message the
  // reason.
  [[nodiscard]] Error within(std::string outer) const {
    return Error{std::move(outer), message(), code};
  }
};

namespace detail {
[[noreturn]] inline void no_value(const Error& e) {
  std::string what = "the value of a step that failed was taken (";
  what += e.message();
  what += ")";
  throw std::logic_error(what);
}
[[noreturn]] inline void no_error() {
  throw std::logic_error("the error of a step that succeeded was taken");
}
}  // namespace detail

// A value of T, or the Error that kept the step from giving one. Taking the value of a failure
// (or the error of a success) is a fault of the program and throws std::logic_error.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}      // NOLINT: implicit
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

  [[nodiscard]] bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] T& value() & {
    if (!ok()) detail::no_value(std::get<1>(v_));
    return std::get<0>(v_);
  }
  [[nodiscard]] const T& value() const& {
    if (!ok()) detail::no_value(std::get<1>(v_));
    return std::get<0>(v_);
  }
  [[nodiscard]] T&& value() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  [[nodiscard]] const Error& error() const {
    if (ok()) detail::no_error();
    return std::get<1>(v_);
  }

 private:
  std::variant<T, Error> v_;
};

// A step that gives no value: it succeeded, or here is why not.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit

  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  [[nodiscard]] const Error& error() const {
    if (ok()) detail::no_error();
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

}  // namespace gm::machine
