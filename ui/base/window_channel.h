#pragma once
// The UI's end of the host window channel "zevo/windows".
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/channel/encodable_value.h"
#include "toolkit/channel/method_channel.h"

namespace zevo::ui {

inline constexpr const char* kWindowChannelName = "zevo/windows";

class WindowChannel {
 public:
  using HostCallHandler = std::function<kit::Task<void>(kit::MethodCall)>;
  virtual ~WindowChannel() = default;
  // The answer, or none when the call failed in any way (no handler, an
  // error reply, a codec error). Never throws.
  virtual kit::Task<std::optional<kit::EncodableValue>> invoke(std::string method,
                                                               kit::EncodableValue arguments) = 0;
  // Host calls go to `handler`; each is answered with an empty success once
  // the handler's task has finished (or failed).
  virtual void setHostCallHandler(HostCallHandler handler) = 0;
};

// Over a method channel of the engine's messenger.
class MessengerWindowChannel final : public WindowChannel {
 public:
  explicit MessengerWindowChannel(kit::BinaryMessenger& messenger)
      : channel_(messenger, kWindowChannelName) {}
  kit::Task<std::optional<kit::EncodableValue>> invoke(std::string method,
                                                       kit::EncodableValue arguments) override;
  void setHostCallHandler(HostCallHandler handler) override;

 private:
  kit::MethodChannel channel_;
};

}  // namespace zevo::ui
