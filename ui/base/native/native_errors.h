#pragma once
// Failures of native API calls as the UI sees them: exceptions that carry a
// code string and the core's message. what() is the type name with the
// message in parentheses, e.g. "BridgeError(ничего не нашлось)"; UI code that
// shows one to the user takes message().

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zevo::ui::native {

class NativeError : public std::runtime_error {
 public:
  NativeError(std::string code, std::string type, std::string message)
      : std::runtime_error(type + "(" + message + ")"),
        code_(std::move(code)),
        message_(std::move(message)) {}
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  std::string code_;
  std::string message_;
};

// The body answered an error (code 1): the core's error text.
struct BridgeError : NativeError {
  explicit BridgeError(std::string m) : NativeError("bridge_error", "BridgeError", std::move(m)) {}

 protected:
  BridgeError(std::string code, std::string m)
      : NativeError(std::move(code), "BridgeError", std::move(m)) {}
};
// A BridgeError whose text says the disk is full: SQLite's SQLITE_FULL
// ("database or disk is full") or the system's ENOSPC as the core reports
// an OS error ("... (os error 28)"), anywhere in the text or its causes.
struct DiskFullError : BridgeError {
  explicit DiskFullError(std::string m) : BridgeError("disk_full", std::move(m)) {}
};
bool reportsDiskFull(std::string_view coreText);
// The core's error text as the exception its kind calls for.
[[noreturn]] void throwBridgeError(std::string coreText);
// Whether the failure is a DiskFullError.
bool isDiskFull(std::exception_ptr failure);
// The body faulted (code 3): the fault text.
struct BridgePanic : NativeError {
  explicit BridgePanic(std::string m) : NativeError("bridge_panic", "BridgePanic", std::move(m)) {}
};
// The close-stream action (code 2); no function of this API streams.
struct BridgeStreamClosed : NativeError {
  BridgeStreamClosed() : NativeError("bridge_stream_closed", "BridgeStreamClosed", "stream closed") {}
};
// The binding is not initialised, initialised twice, or refused the core.
struct BridgeStateError : NativeError {
  explicit BridgeStateError(std::string m)
      : NativeError("bridge_state", "BridgeStateError", std::move(m)) {}
};
// A reply that cannot be decoded (malformed bytes, unknown action, an error
// for a function without an error decoder).
struct BridgeDecodeError : NativeError {
  explicit BridgeDecodeError(std::string m)
      : NativeError("bridge_decode", "BridgeDecodeError", std::move(m)) {}
};
// The core library cannot be opened or lacks an export.
struct CoreLoadError : NativeError {
  explicit CoreLoadError(std::string m) : NativeError("core_load", "CoreLoadError", std::move(m)) {}
};

}  // namespace zevo::ui::native
