// File: nuv/platform/Exceptions.h
// The exception hierarchy of the platform layer: Exception and the runtime's own
// error classes, plus the helper that builds a component message.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "nuv/platform/export.h"

namespace nuv {

class TComponent;

// Root of every exception the library raises; Message() and what() give the text.
class NUV_API Exception : public std::exception {
 public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string Msg) { FMessage = std::move(Msg); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// Floating-point and other arithmetic failures of the runtime.
class NUV_API EMathError : public Exception {
 public:
  using Exception::Exception;
};

// Failed conversions (text to number, persistent assignment between unrelated classes).
class NUV_API EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// File and stream input/output failures.
class NUV_API EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// "Component "Name": Text" for a component; Text alone when Sender is null.
NUV_API std::string ComponentMessage(const TComponent* Sender, const std::string& Text);

// Runs Allocate(); an allocation in it that fails (std::bad_alloc, std::length_error)
// raises TError with ComponentMessage(Sender, Text) instead.
template <class TError, class F>
void AllocateOrRaise(const TComponent* Sender, const std::string& Text, F&& Allocate) {
  try {
    Allocate();
  } catch (const std::bad_alloc&) {
    throw TError(ComponentMessage(Sender, Text));
  } catch (const std::length_error&) {
    throw TError(ComponentMessage(Sender, Text));
  }
}

}  // namespace nuv
