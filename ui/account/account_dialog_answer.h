#pragma once
// An account dialog that answers yes or no: true when its route completed
// with true, false when it was closed any other way or torn down
// unanswered. `make` builds the dialog's view for its handle. Main thread.

#include <any>
#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"
#include "ui/account/account_views.h"
#include "ui/common/dialogs/dialog_answer.h"

namespace zevo::ui {

template <class Make>
kit::Task<bool> showAccountDialogForAnswer(kit::BuildContext& ctx, kit::DialogOptions options,
                                           Make make) {
  auto handle = std::make_shared<DialogHandle>();
  *handle = showAccountDialog(
      ctx, [make, handle](kit::BuildContext&) -> kit::ViewPtr { return make(handle); }, options);
  kit::Future<bool> answer;
  {
    auto route = handle->route.lock();
    if (!route) co_return false;
    kit::Completer<bool> result;
    answer = result.future();
    route->onComplete = [result](const std::any& r) mutable {
      const bool* ok = std::any_cast<bool>(&r);
      result.complete(ok && *ok);
    };
  }
  co_return co_await dialogAnswer(std::move(answer), false);
}

}  // namespace zevo::ui
