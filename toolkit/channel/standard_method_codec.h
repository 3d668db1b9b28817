#pragma once
// The standard method codec: method calls and their reply envelopes on top of
// the standard message codec.
//
//   call:            value(method name text) value(arguments)
//   success reply:   0x00 value(result)
//   error reply:     0x01 value(code text) value(message text or null)
//                    value(details) [value(stack trace text or null)]
//   not implemented: an empty reply (no bytes at all)

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/channel/encodable_value.h"
#include "toolkit/channel/standard_message_codec.h"

namespace zevo::kit {

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

struct MethodSuccess {
  EncodableValue result;
};

struct MethodError {
  std::string code;
  std::optional<std::string> message;
  EncodableValue details;
};

struct MethodNotImplemented {};

// What one call got back.
using MethodResponse = std::variant<MethodSuccess, MethodError, MethodNotImplemented>;

class StandardMethodCodec {
 public:
  static const StandardMethodCodec& instance();

  std::vector<uint8_t> encode_method_call(const MethodCall& call) const;
  std::expected<MethodCall, CodecError> decode_method_call(std::span<const uint8_t> bytes) const;

  std::vector<uint8_t> encode_success_envelope(const EncodableValue& result) const;
  std::vector<uint8_t> encode_error_envelope(const std::string& code,
                                             const std::optional<std::string>& message,
                                             const EncodableValue& details = {}) const;
  // An empty input is "not implemented".
  std::expected<MethodResponse, CodecError> decode_envelope(std::span<const uint8_t> bytes) const;

 private:
  const StandardMessageCodec& values_ = StandardMessageCodec::instance();
};

}  // namespace zevo::kit
