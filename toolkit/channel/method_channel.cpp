/*
 * Turns method calls into bytes for the messenger, and bytes back into calls and responses. An
 * outgoing call is sent with a callback that decodes the reply envelope; an incoming message is
 * decoded and given to the handler with a MethodResult that wraps the reply. These callbacks
 * capture what they need by value and never the channel itself, so they can outlive it.
 */
#include "toolkit/channel/method_channel.h"

#include <glib.h>

namespace zevo::kit {

MethodResult& MethodResult::operator=(MethodResult&& other) noexcept {
  if (this != &other) {
    // The call this object still holds is answered first; overwriting reply_ would lose the only
    // means to answer it.
    not_implemented();
    reply_ = std::move(other.reply_);
    other.reply_ = nullptr;
  }
  return *this;
}

MethodResult::~MethodResult() { not_implemented(); }

void MethodResult::send(std::vector<uint8_t> bytes) {
  if (!reply_) return;
  BinaryReply reply = std::move(reply_);
  // A moved-from std::function is in an unspecified state, so it is cleared explicitly. Clearing
  // before the call also means that a nested answer finds nothing to send.
  reply_ = nullptr;
  reply(std::move(bytes));
}

void MethodResult::success(const EncodableValue& result) {
  if (reply_) send(StandardMethodCodec::instance().encode_success_envelope(result));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  if (reply_) send(StandardMethodCodec::instance().encode_error_envelope(code, message, details));
}

void MethodResult::not_implemented() {
  // Sends no bytes at all, whereas success and error send an encoded envelope.
  if (reply_) send({});
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::invoke_method(const std::string& method, const EncodableValue& arguments,
                                  MethodResponseHandler on_response) {
  const auto& codec = StandardMethodCodec::instance();
  BinaryReply reply;
  if (on_response) {
    reply = [on_response = std::move(on_response)](std::vector<uint8_t> bytes) {
      auto decoded = StandardMethodCodec::instance().decode_envelope(bytes);
      if (decoded) {
        on_response(std::move(*decoded));
      } else {
        on_response(MethodError{"codec_error", decoded.error().message, {}});
      }
    };
  }
  messenger_.send(name_, codec.encode_method_call({method, arguments}), std::move(reply));
}

void MethodChannel::set_method_call_handler(MethodCallHandler handler) {
  if (!handler) {
    messenger_.set_message_handler(name_, {});
    return;
  }
  messenger_.set_message_handler(
      name_, [handler = std::move(handler), name = name_](std::vector<uint8_t> message,
                                                          BinaryReply reply) {
        auto call = StandardMethodCodec::instance().decode_method_call(message);
        if (!call) {
          g_warning("%s: undecodable method call: %s", name.c_str(), call.error().message.c_str());
          reply({});
          return;
        }
        // The decoded call lives only until the handler returns, but the result may be moved out
        // and answered later.
        handler(*call, MethodResult(std::move(reply)));
      });
}

}  // namespace zevo::kit
