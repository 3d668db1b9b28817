/*
 * Frames calls and replies as runs of values written by the message codec. Each encoder appends
 * through one ByteWriter and each decoder reads through one ByteReader, so padding inside a later
 * value counts from the first byte of the whole message, the envelope byte included. Decoders
 * return the first failure they meet and refuse leftover bytes.
 */
#include "toolkit/channel/standard_method_codec.h"

namespace zevo::kit {

namespace {

constexpr uint8_t kSuccess = 0;
constexpr uint8_t kError = 1;

std::unexpected<CodecError> fail(std::string message) {
  return std::unexpected(CodecError{std::move(message)});
}

}  // namespace

const StandardMethodCodec& StandardMethodCodec::instance() {
  static const StandardMethodCodec codec;
  return codec;
}

std::vector<uint8_t> StandardMethodCodec::encode_method_call(const MethodCall& call) const {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  values_.write_value(w, EncodableValue(call.method));
  values_.write_value(w, call.arguments);
  return out;
}

std::expected<MethodCall, CodecError> StandardMethodCodec::decode_method_call(
    std::span<const uint8_t> bytes) const {
  ByteReader r(bytes);
  auto name = values_.read_value(r);
  if (!name) return std::unexpected(name.error());
  // as_string() gives null for a value of another type. The pointer reaches into name, so the text
  // is copied into the result below, while args can be moved out.
  const std::string* method = name->as_string();
  if (!method) return fail("method name is not a text");
  auto args = values_.read_value(r);
  if (!args) return std::unexpected(args.error());
  if (!r.at_end()) return fail("bytes left after the method call");
  return MethodCall{*method, std::move(*args)};
}

std::vector<uint8_t> StandardMethodCodec::encode_success_envelope(
    const EncodableValue& result) const {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.put_u8(kSuccess);
  values_.write_value(w, result);
  return out;
}

std::vector<uint8_t> StandardMethodCodec::encode_error_envelope(
    const std::string& code, const std::optional<std::string>& message,
    const EncodableValue& details) const {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.put_u8(kError);
  values_.write_value(w, EncodableValue(code));
  // A missing message still takes its place as a null, one 00 byte, because the decoder tells the
  // fields apart by position alone.
  values_.write_value(w, message ? EncodableValue(*message) : EncodableValue());
  values_.write_value(w, details);
  return out;
}

std::expected<MethodResponse, CodecError> StandardMethodCodec::decode_envelope(
    std::span<const uint8_t> bytes) const {
  // This must come before the first read: an empty reply has no envelope byte, and the dereference
  // of get_u8() below relies on there being one.
  if (bytes.empty()) return MethodNotImplemented{};
  ByteReader r(bytes);
  uint8_t kind = *r.get_u8();
  if (kind == kSuccess) {
    auto v = values_.read_value(r);
    if (!v) return std::unexpected(v.error());
    if (!r.at_end()) return fail("bytes left after the reply");
    return MethodSuccess{std::move(*v)};
  }
  if (kind != kError) return fail("unknown reply envelope");
  auto code = values_.read_value(r);
  if (!code) return std::unexpected(code.error());
  if (!code->is_string()) return fail("error code is not a text");
  auto message = values_.read_value(r);
  if (!message) return std::unexpected(message.error());
  if (!message->is_string() && !message->is_null()) return fail("error message is not a text");
  auto details = values_.read_value(r);
  if (!details) return std::unexpected(details.error());
  if (!r.at_end()) {
    // Newer peers append a stack trace (text or null); it is read and dropped.
    auto trace = values_.read_value(r);
    if (!trace) return std::unexpected(trace.error());
    if (!trace->is_string() && !trace->is_null()) return fail("stack trace is not a text");
    if (!r.at_end()) return fail("bytes left after the error reply");
  }
  // The dereference relies on the is_string() check of code above. A null message makes
  // as_string() return null, so e.message stays nullopt.
  MethodError e{*code->as_string(), std::nullopt, std::move(*details)};
  if (const std::string* m = message->as_string()) e.message = *m;
  return e;
}

}  // namespace zevo::kit
