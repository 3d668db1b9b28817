#pragma once
// The dialog behind the service status banner: what the maintenance or
// outage means, what keeps working without the server and what does not,
// and a button that asks the status monitor for a new check. It reads the
// monitor's status on every build and changes nothing but its own busy flag
// and note. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/dialogs/dialog_palette.h"

namespace zevo::ui {

class ServiceStatusMonitor;

// Fixed texts in Russian, shown through translate.
inline constexpr std::string_view kMaintenanceTitle = "Технические работы";
inline constexpr std::string_view kMaintenanceDefaultMessage =
    "Домашний сервер Zevo Music временно отключён на обслуживание. Вы можете продолжать слушать "
    "музыку — основные функции работают без сервера.";
inline constexpr std::string_view kMaintenanceWorksTitle = "Что работает";
inline constexpr std::string_view kMaintenanceUnavailableTitle = "Временно недоступно";
inline constexpr std::string_view kMaintenanceCheckLabel = "Проверить связь";
inline constexpr std::string_view kMaintenanceOkLabel = "Понятно";
inline constexpr std::string_view kMaintenanceStillDownNote = "Сервер пока на обслуживании — попробуй позже";
const std::vector<std::string_view>& maintenanceWorkingItems();
const std::vector<std::string_view>& maintenanceUnavailableItems();

inline constexpr std::uint32_t kMaintenanceAmber = 0xFFFFB74D;
inline constexpr std::uint32_t kMaintenanceGreen = 0xFF4ADE80;

// The message the dialog shows: the service's own text as sent, else the
// translated default.
std::string maintenanceMessage(const std::string& serviceMessage);

class MaintenanceDialog : public kit::StatefulView {
 public:
  // True: the app's dialog surface and outline (the shell's banner); false:
  // a radius-24 card with a faint outline on a darkened surface.
  bool useAppDialogStyle = false;
  ServiceStatusMonitor* monitor = nullptr;  // outlives the dialog
  DialogPalette palette;
  std::function<void()> onClose;  // "Понятно", or a check that found the service back
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr maintenanceDialog(ServiceStatusMonitor& monitor, bool useAppDialogStyle,
                               const DialogPalette& palette, std::function<void()> onClose);

// Opens the dialog modally over `ctx`'s navigator.
void showMaintenanceDialog(kit::BuildContext& ctx, ServiceStatusMonitor& monitor, bool useAppDialogStyle,
                           const DialogPalette& palette);

// The dialog palette of the app's current accent and preset.
DialogPalette currentDialogPalette();

}  // namespace zevo::ui
