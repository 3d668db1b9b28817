/*
 * Shows the service status as a strip in the shell, built from what a ServiceStatusMonitor
 * reports. The state subscribes to the monitor and rebuilds when notified; build() gets the text
 * from bannerChoice() and the colours from the brightness of the shell's surface, then hands a
 * wide and a stacked layout to the width switch. Tapping the strip or its help button opens the
 * maintenance dialog. The close button calls dismissBanner(), and the strip collapses to nothing
 * once the status no longer reports it visible.
 */
#include "ui/shell/banner/service_status_banner.h"

#include <chrono>

#include "toolkit/async/subscription.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/service/service_status.h"
#include "ui/shell/banner/width_switch.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/maintenance/maintenance_dialog.h"

namespace zevo::ui {

// A hidden banner returns the default choice before any text is looked up. A message from the
// service is shown as it stands; an empty one is replaced by a translated text.
BannerChoice bannerChoice(const ServiceStatus& status) {
  if (!status.bannerVisible()) return {};
  BannerChoice c;
  c.visible = true;
  c.title = i18n::translate(kBannerTitle);
  c.message = status.message.empty() ? i18n::translate(kBannerFallbackMessage) : status.message;
  return c;
}

// The limit itself counts as wide.
BannerLayout bannerLayoutFor(double innerWidth) {
  return innerWidth >= kBannerWideWidth ? BannerLayout::wide : BannerLayout::stacked;
}

BannerPalette bannerPalette(bool dark) {
  constexpr std::uint32_t amber = 0xFFB74D;
  // Puts an opacity in the top byte, rounded to the nearest step: 0.36 gives 91.8 + 0.5, cut to 92
  // or 0x5C, so the colour is 0x5CFFB74D. The opacity must lie between 0 and 1.
  auto amberAt = [](double a) { return std::uint32_t(a * 255 + 0.5) << 24 | amber; };
  if (dark)
    return {0xFFFFE0B2, 0xFFD7BE9B, 0xF02B2112, amberAt(0.36), amberAt(0.18), amberAt(0.22), 0xFFFFB74D};
  return {0xFF5D3A00, 0xFF7A5210, 0xFFFFF3E0, amberAt(0.55), amberAt(0.24), amberAt(0.30), 0xFF5D3A00};
}

namespace {

using kit::Color;
using kit::ViewPtr;

Color col(std::uint32_t v) { return Color::fromARGB(v); }

kit::TextStyle onest(double size, int weight, Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

ViewPtr gap(double w) { return kit::sizedBox(w, std::nullopt); }

// Keeps the text on a single line and ends it with an ellipsis where it does not fit; shrink also
// lets it be drawn smaller to fit.
ViewPtr oneLine(std::string s, kit::TextStyle style, bool shrink = false) {
  kit::ParagraphOptions o;
  o.maxLines = 1;
  o.softWrap = false;
  o.ellipsis = true;
  o.shrinkToFit = shrink;
  return kit::text(std::move(s), std::move(style), o);
}

ViewPtr circled(double box, Color fill, ViewPtr glyph) {
  kit::BoxDecoration d;
  d.color = fill;
  d.shape = kit::BoxShape::circle;
  return kit::sizedBox(box, box, kit::decorated(d, kit::center(std::move(glyph))));
}

// Opaque hit testing makes the whole box respond, including the empty space around a glyph. The
// key gives the control a stable name.
ViewPtr tappable(const char* id, std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  g.onTap = std::move(onTap);
  g.behavior = kit::HitBehavior::opaque;
  return kit::keyed(kit::Key(id), kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), std::move(child))));
}

// Relative luminance of an sRGB colour (dark themes stay below 0.5).
bool isDarkSurface(std::uint32_t argb) {
  // Undoes the sRGB curve before weighting, since luminance is defined on linear light. The result
  // is lower than the channel values suggest: mid grey 0x808080 comes to about 0.22 and counts as
  // dark.
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const Color c = col(argb);
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b) < 0.5;
}

class BannerState : public kit::State<ServiceStatusBanner> {
 public:
  void initState() override { listen(); }
  // A rebuild of the parent brings a new view with perhaps the same monitor, in which case the
  // subscription is kept.
  void didUpdateView(const ServiceStatusBanner& old) override {
    if (old.monitor != view().monitor) listen();
  }
  // Ends the subscription so that the monitor does not call into a state that is gone.
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    if (!view().monitor) return kit::sizedBox(0, 0);
    const BannerChoice choice = bannerChoice(view().monitor->status());
    if (!choice.visible) return kit::sizedBox(0, 0);
    const BannerPalette p = bannerPalette(isDarkSurface(shellColorsOf(ctx).surface));
    // The tap callbacks run after build() has returned, so they keep the address of the context;
    // openDialog() checks mounted() before it shows anything.
    kit::BuildContext* here = &ctx;
    auto open = [this, here] { openDialog(*here); };
    auto dismiss = [this] {
      // Read from the view at the time of the tap, as the monitor may have changed since the
      // build.
      if (view().monitor) view().monitor->dismissBanner();
    };

    ViewPtr status = circled(26, col(p.statusCircle), shellIcon("engineering", 16, col(p.icon)));
    // Both text blocks are prepared here because the width is not known until layout. This one
    // puts title and message on one line, and just the message may shrink.
    ViewPtr wide = kit::row(
        {oneLine(choice.title, onest(13, 800, col(p.title))), gap(8),
         kit::expanded(oneLine("· " + choice.message, onest(12.5, 400, col(p.message)), true))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    ViewPtr stacked = kit::column(
        {oneLine(choice.title, onest(13, 800, col(p.title))), oneLine(choice.message, onest(11.5, 400, col(p.message)))},
        {.direction = kit::Axis::vertical,
         .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
    ViewPtr help = kit::tooltip(
        i18n::translate(kBannerHelpTooltip),
        tappable("maintenance_info_btn", open, circled(28, col(p.helpCircle), shellIcon("help", 17, col(p.icon)))));
    ViewPtr close = kit::tooltip(
        i18n::translate(kBannerHideTooltip),
        tappable("maintenance_dismiss_btn", dismiss,
                 kit::sizedBox(26, 26, kit::center(shellIcon("close", 16, col(p.message))))));
    // Wraps either text block with the same icon and buttons, so the two layouts differ in their
    // text alone. The expanded block takes the remaining width and pushes the buttons to the end.
    auto content = [&](ViewPtr textBlock) {
      return kit::row({status, gap(9), kit::expanded(std::move(textBlock)), gap(6), help, gap(4), close},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::center});
    };
    // The inner padding (12 each side) is outside the switch: it sees W.
    ViewPtr inner = kit::padding(kit::EdgeInsets{12, 6, 12, 6},
                                 widthSwitch(kBannerWideWidth, content(wide), content(stacked)));
    const Color border = col(p.border);
    // A new background colour blends in over 200 ms, while the border and contents change at once.
    // The builder is called after build() returns, so it captures both by value.
    ViewPtr surface = kit::animatedValue<Color>(
        col(p.background), {std::chrono::milliseconds(200), nullptr},
        [inner, border](kit::BuildContext&, const Color& bg) {
          kit::BoxDecoration d;
          d.color = bg;
          d.borderRadius = kit::BorderRadius::circular(14);
          d.border = kit::BorderSide{border, 1, {}};
          return kit::decorated(d, kit::clipRRect(kit::BorderRadius::circular(14), inner));
        });
    // The 8 units below are outside the tap area, so a tap in the gap does not open the dialog.
    return kit::padding(kit::EdgeInsets{0, 0, 0, 8}, tappable("maintenance_banner_tap", open, surface));
  }

 private:
  void listen() {
    // The old subscription goes first, even when there is no new monitor, so a former one cannot
    // trigger rebuilds.
    sub_.cancel();
    if (!view().monitor) return;
    sub_ = view().monitor->listen([this] {
      if (mounted()) setState();
    });
  }

  void openDialog(kit::BuildContext& ctx) {
    if (!view().monitor || !mounted()) return;
    // Chosen when the dialog opens, not when the banner is built, so it follows a theme change in
    // between. A palette source set on the view comes before the current one.
    const DialogPalette palette = view().dialogPalette ? view().dialogPalette() : currentDialogPalette();
    showMaintenanceDialog(ctx, *view().monitor, view().compact, palette);
  }

  kit::Subscription sub_;
};

}  // namespace

std::unique_ptr<kit::StateBase> ServiceStatusBanner::createState() const {
  return std::make_unique<BannerState>();
}

// Stores the monitor's address without owning it, so it must outlive the view.
kit::ViewPtr serviceStatusBanner(ServiceStatusMonitor& monitor, bool compact) {
  auto v = std::make_shared<ServiceStatusBanner>();
  v->monitor = &monitor;
  v->compact = compact;
  return v;
}

}  // namespace zevo::ui
