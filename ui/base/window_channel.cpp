/*
 * Carries UI requests and host calls over one method channel, turning a failed request into an
 * empty answer and replying to each host call after its handler has run.
 */
#include "ui/base/window_channel.h"

#include <memory>
#include <variant>

#include "toolkit/async/completer.h"

namespace zevo::ui {

kit::Task<std::optional<kit::EncodableValue>> MessengerWindowChannel::invoke(
    std::string method, kit::EncodableValue arguments) {
  kit::Completer<std::optional<kit::EncodableValue>> done;
  auto answer = done.future();
  try {
    channel_.invoke_method(method, arguments, [done](kit::MethodResponse response) mutable {
      if (auto* ok = std::get_if<kit::MethodSuccess>(&response)) {
        done.complete(ok->result);
      } else {
        done.complete(std::nullopt);
      }
    });
  } catch (...) {
    // Covers a throw while the call is being sent; the second try covers one while waiting for the
    // answer.
    co_return std::nullopt;
  }
  try {
    co_return co_await std::move(answer);
  } catch (...) {
    co_return std::nullopt;
  }
}

void MessengerWindowChannel::setHostCallHandler(HostCallHandler handler) {
  if (!handler) {
    channel_.set_method_call_handler({});
    return;
  }
  auto shared = std::make_shared<HostCallHandler>(std::move(handler));
  channel_.set_method_call_handler([shared](const kit::MethodCall& call, kit::MethodResult result) {
    auto reply = std::make_shared<kit::MethodResult>(std::move(result));
    // The lambda takes its state as parameters, which live in the coroutine frame; captures would
    // die with the temporary closure.
    kit::spawn([](std::shared_ptr<HostCallHandler> h, kit::MethodCall c,
                  std::shared_ptr<kit::MethodResult> r) -> kit::Task<void> {
      try {
        co_await (*h)(std::move(c));
      } catch (...) {
      }
      r->success();
    }(shared, call, reply));
  });
}

}  // namespace zevo::ui
