#pragma once
// The "Переименовать устройство" dialog: one field holding the current
// name (at most 64 characters); "Сохранить" or Enter closes it with the
// trimmed text when that is not blank, "Отмена" or a tap outside with
// none. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

class ApiClient;

kit::Task<std::optional<std::string>> showDeviceRenameDialog(kit::BuildContext& ctx,
                                                             std::string current);

// Renaming a listed device session: the dialog with its current name, then
// PATCH /api/me/sessions/{id} when the name changed and `shown` still holds.
// `name` is the name the service took; `error` the user text of a failure
// (renameFailureText); neither when nothing was sent.
struct DeviceRenameOutcome {
  std::optional<std::string> name, error;
};
kit::Task<DeviceRenameOutcome> renameDeviceSessionFlow(kit::BuildContext& ctx, ApiClient& api,
                                                       long long sessionId, std::string current,
                                                       std::function<bool()> shown);

// A view that lists the sessions and renames one of them: its context
// (null once it is gone), how it takes the new name into its list, and how
// it tells the user (a snack).
struct DeviceRenameHost {
  std::function<kit::BuildContext*()> context;
  std::function<void(long long sessionId, const std::string& name)> renamed;
  std::function<void(const std::string& text)> report;
};
// The whole rename from such a view: the flow above while the view is
// shown, then the new name into its list and "Название устройства
// обновлено", or the failure's text; nothing once the view is gone.
kit::Task<void> renameListedDeviceSession(DeviceRenameHost host, ApiClient& api,
                                          long long sessionId, std::string current);

// The host of such a view: its context while it is mounted, the new name
// through `apply` (called only while mounted), the texts in its snack.
DeviceRenameHost listingRenameHost(
    std::weak_ptr<kit::StateBase> view,
    std::function<void(long long sessionId, const std::string&)> apply);
// The listed session of `sessionId` takes the new name.
void renameListedEntry(std::vector<Json>& sessions, long long id, const std::string& name);

}  // namespace zevo::ui
