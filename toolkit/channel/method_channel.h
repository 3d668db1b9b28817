#pragma once
// A named channel of method calls over a BinaryMessenger with the standard
// method codec. Main thread only, like the messenger.
//
// Lifetime: the channel object may be destroyed at any time, also from inside
// its own handler; destroying it does not remove the handler (call
// set_method_call_handler({}) for that), and replies to calls in flight still
// arrive.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/channel/binary_messenger.h"
#include "toolkit/channel/standard_method_codec.h"

namespace zevo::kit {

// The one answer to one incoming call. Move-only; answering twice is ignored,
// and a result destroyed unanswered answers "not implemented".
class MethodResult {
 public:
  MethodResult() = default;
  explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
  MethodResult(MethodResult&&) noexcept = default;
  MethodResult& operator=(MethodResult&& other) noexcept;
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;
  ~MethodResult();

  void success(const EncodableValue& result = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const EncodableValue& details = {});
  void not_implemented();

 private:
  void send(std::vector<uint8_t> bytes);
  BinaryReply reply_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;
// Gets the decoded reply; a reply that does not decode arrives as an error
// with the code "codec_error".
using MethodResponseHandler = std::function<void(MethodResponse response)>;

class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name);

  const std::string& name() const { return name_; }

  // Fire-and-forget when `on_response` is empty.
  void invoke_method(const std::string& method, const EncodableValue& arguments = {},
                     MethodResponseHandler on_response = {});

  // An empty handler removes it. Calls that do not decode are answered with
  // an empty reply, as if unhandled.
  void set_method_call_handler(MethodCallHandler handler);

 private:
  BinaryMessenger& messenger_;
  std::string name_;
};

}  // namespace zevo::kit
