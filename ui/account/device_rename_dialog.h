#pragma once
// The "Переименовать устройство" dialog: one field holding the current
// name (at most 64 characters); "Сохранить" or Enter closes it with the
// trimmed text when that is not blank, "Отмена" or a tap outside with
// none. Main thread only.

#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::Task<std::optional<std::string>> showDeviceRenameDialog(kit::BuildContext& ctx,
                                                             std::string current);

}  // namespace zevo::ui
