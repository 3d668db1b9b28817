#pragma once
// The slim amber banner at the top of the main shell's content column while
// the service is in maintenance or unreachable (and not dismissed): title,
// the service's message or a fallback, a help button and the tap on the body
// that open the maintenance dialog, and a close button that hides it until
// the next status change. Without a notice it builds nothing. Rebuilds
// whenever the status monitor notifies. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/dialogs/dialog_palette.h"

namespace zevo::ui {

class ServiceStatusMonitor;
struct ServiceStatus;

inline constexpr std::string_view kBannerTitle = "Тех. работы";
inline constexpr std::string_view kBannerFallbackMessage = "Музыка работает, сервер временно недоступен";
inline constexpr std::string_view kBannerHelpTooltip = "Что работает?";
inline constexpr std::string_view kBannerHideTooltip = "Скрыть";
// Below this width inside the frame the title and message stack.
inline constexpr double kBannerWideWidth = 460;

// What the banner shows for a status: nothing, or the (translated) title and
// the message (the service's own text as sent, else the translated fallback).
struct BannerChoice {
  bool visible = false;
  std::string title;
  std::string message;
  bool operator==(const BannerChoice&) const = default;
};
BannerChoice bannerChoice(const ServiceStatus& status);

enum class BannerLayout { wide, stacked };
// The layout for the width W available inside the frame.
BannerLayout bannerLayoutFor(double innerWidth);

struct BannerPalette {
  std::uint32_t title, message, background, border, statusCircle, helpCircle, icon;
  bool operator==(const BannerPalette&) const = default;
};
BannerPalette bannerPalette(bool darkTheme);

class ServiceStatusBanner : public kit::StatefulView {
 public:
  bool compact = true;
  ServiceStatusMonitor* monitor = nullptr;  // outlives the banner
  // The colours the dialog it opens paints with; currentDialogPalette when empty.
  std::function<DialogPalette()> dialogPalette;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr serviceStatusBanner(ServiceStatusMonitor& monitor, bool compact = true);

}  // namespace zevo::ui
