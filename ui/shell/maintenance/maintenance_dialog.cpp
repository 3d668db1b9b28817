/*
 * Builds the maintenance dialog and runs its connection check. showMaintenanceDialog opens a route
 * whose builder makes the view through maintenanceDialog, and the state lays out a fixed header, a
 * scrolling middle and a fixed button row. Pressing the check button sets the busy flag and spawns
 * runCheck in the state's task scope. A usable service ends in onClose; otherwise a note appears
 * and the button works again. The monitor is held by plain pointer and has to outlive the dialog.
 */
#include "ui/shell/maintenance/maintenance_dialog.h"

#include <cairo.h>

#include <chrono>
#include <cmath>

#include "toolkit/async/task.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/service/service_status.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

const std::vector<std::string_view>& maintenanceWorkingItems() {
  // These literals are also the keys of the translation map, so a changed wording needs the same
  // change there. Translation happens when the section is built, which keeps the list independent
  // of the language.
  static const std::vector<std::string_view> items{
      "Поиск и прослушивание музыки (SoundCloud, YouTube Music, Bandcamp)",
      "Альбомы, исполнители и тексты песен",
      "Избранное, плейлисты и история на этом устройстве",
      "Моя волна, локальные треки, офлайн-кеш и эквалайзер",
  };
  return items;
}

const std::vector<std::string_view>& maintenanceUnavailableItems() {
  static const std::vector<std::string_view> items{
      "Синхронизация медиатеки между устройствами",
      "Вход в аккаунт, регистрация и изменение профиля",
      "Друзья, комментарии и «Слушать вместе»",
      "Уведомления, автообновления и обратная связь",
  };
  return items;
}

std::string maintenanceMessage(const std::string& serviceMessage) {
  // Empty counts as no message; build also passes an empty string when there is no monitor.
  if (!serviceMessage.empty()) return serviceMessage;
  return i18n::translate(kMaintenanceDefaultMessage);
}

namespace {

using kit::Color;
using kit::ViewPtr;

Color col(std::uint32_t argb) { return Color::fromARGB(argb); }

// Without a height the style leaves the line height unset.
kit::TextStyle onest(double size, int weight, Color color, std::optional<double> height = {}) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  t.height = height;
  return t;
}

ViewPtr gap(double w, double h) { return kit::sizedBox(w, h); }

// One tinted card: a heading row, then a row for each item with the same glyph. The tint colours
// the icons, the fill at 0.08 and the outline at 0.22.
ViewPtr section(std::string_view title, const std::vector<std::string_view>& items, std::string_view glyph,
                std::uint32_t tint, const DialogPalette& p) {
  kit::Children rows;
  rows.push_back(kit::row({shellIcon(glyph, 18, col(tint)), gap(8, 0),
                           kit::expanded(kit::text(i18n::translate(title), onest(14, 700, col(p.onSurface))))},
                          {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
  for (std::string_view item : items) {
    rows.push_back(gap(0, 8));
    // Aligned to the start so the glyph stays beside the first line when a long item wraps;
    // expanded gives the text the remaining width to wrap in.
    rows.push_back(kit::row({kit::padding(kit::EdgeInsets{0, 1, 0, 0}, shellIcon(glyph, 15, col(tint))), gap(8, 0),
                             kit::expanded(kit::text(i18n::translate(item),
                                                     onest(13, 400, col(p.onSurfaceVariant), 1.3)))},
                            {.crossAxisAlignment = kit::CrossAxisAlignment::start}));
  }
  kit::BoxDecoration d;
  d.color = col(tint).withOpacity(0.08);
  d.borderRadius = kit::BorderRadius::circular(16);
  d.border = kit::BorderSide{col(tint).withOpacity(0.22), 1, {}};
  return kit::decorated(d, kit::padding(kit::EdgeInsets{14, 12, 14, 12},
                                        kit::column(std::move(rows), {.direction = kit::Axis::vertical,
                                                                      .crossAxisAlignment =
                                                                          kit::CrossAxisAlignment::stretch,
                                                                      .mainAxisSize = kit::MainAxisSize::min})));
}

// Keeps the state of the check: busy_ allows one at a time, and note_ holds the result of a failed
// one until the next begins.
class MaintenanceState : public kit::State<MaintenanceDialog> {
 public:
  // Cancels a check still in flight when the dialog leaves the tree.
  void dispose() override { scope_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const MaintenanceDialog& v = view();
    const DialogPalette& p = v.palette;
    const kit::MediaData& media = kit::mediaOf(ctx);
    // Read again on each build, so a rebuild picks up a changed service message.
    const std::string serviceMessage = v.monitor ? v.monitor->status().message : std::string();

    kit::BoxDecoration circle;
    circle.color = col(kMaintenanceAmber).withOpacity(0.18);
    circle.shape = kit::BoxShape::circle;
    ViewPtr header = kit::padding(
        kit::EdgeInsets{22, 22, 22, 0},
        kit::row({kit::sizedBox(36, 36, kit::decorated(circle, kit::center(shellIcon("engineering", 20,
                                                                                      col(kMaintenanceAmber))))),
                  gap(12, 0),
                  kit::expanded(kit::text(i18n::translate(kMaintenanceTitle),
                                          onest(18.5, 800, col(p.onSurface), 1.22)))},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));

    kit::Children body;
    body.push_back(kit::text(maintenanceMessage(serviceMessage), onest(14, 400, col(p.onSurfaceVariant), 1.38)));
    body.push_back(gap(0, 14));
    body.push_back(section(kMaintenanceWorksTitle, maintenanceWorkingItems(), "check_circle", kMaintenanceGreen, p));
    body.push_back(gap(0, 10));
    body.push_back(
        section(kMaintenanceUnavailableTitle, maintenanceUnavailableItems(), "pause_circle", kMaintenanceAmber, p));
    if (note_) {
      body.push_back(gap(0, 12));
      body.push_back(kit::text(*note_, onest(13, 600, col(kMaintenanceAmber))));
    }
    // Only the middle is flexible: when the height limit is reached it shrinks and scrolls, while
    // the header and the buttons keep their full height.
    ViewPtr scroll = kit::flexible(kit::scrollView(kit::padding(
        kit::EdgeInsets{22, 14, 22, 4},
        kit::column(std::move(body), {.direction = kit::Axis::vertical,
                                      .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                      .mainAxisSize = kit::MainAxisSize::min}))));

    // "Проверить связь": disabled, with a spinner in place of its glyph, while a check runs.
    const Color checkColor = col(p.primary).withOpacity(busy_ ? 0.5 : 1);
    // The 16 spinner and the 18 icon are both centred in an 18 × 18 box below, so the label does
    // not shift when they swap.
    ViewPtr glyph = busy_ ? ringSpinner(checkColor, 16) : shellIcon("refresh", 18, checkColor);
    kit::Gestures checkTap;
    checkTap.behavior = kit::HitBehavior::opaque;
    if (!busy_) checkTap.onTap = [this] { checkAgain(); };
    kit::BoxDecoration checkDeco;
    checkDeco.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr check = kit::gestureDetector(
        std::move(checkTap),
        kit::decorated(checkDeco, kit::padding(kit::EdgeInsets{14, 10, 16, 10},
                                               kit::row({kit::sizedBox(18, 18, kit::center(glyph)), gap(8, 0),
                                                         kit::text(i18n::translate(kMaintenanceCheckLabel),
                                                                   onest(14.5, 700, checkColor))},
                                                        {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                                         .mainAxisSize = kit::MainAxisSize::min}))));
    kit::Gestures okTap;
    okTap.behavior = kit::HitBehavior::opaque;
    // Not tied to busy_, so the dialog can be closed during a check.
    okTap.onTap = [this] { close(); };
    kit::BoxDecoration okDeco;
    okDeco.color = col(p.primary);
    okDeco.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr ok = kit::gestureDetector(
        std::move(okTap),
        kit::decorated(okDeco, kit::padding(kit::EdgeInsets{22, 10, 22, 10},
                                            kit::text(i18n::translate(kMaintenanceOkLabel),
                                                      onest(14.5, 700, col(p.onPrimary))))));
    ViewPtr buttons = kit::padding(kit::EdgeInsets{16, 12, 18, 18},
                                   kit::row({check, gap(8, 0), ok}, {.mainAxisAlignment = kit::MainAxisAlignment::end,
                                                                     .crossAxisAlignment =
                                                                         kit::CrossAxisAlignment::center}));

    kit::BoxDecoration frame;
    // Has to match the corner radius of the frame chosen below, because the content is clipped
    // with it.
    double radius = 28;
    if (v.useAppDialogStyle) {
      frame = dialogBorderShape(p, 28);
      frame.color = col(p.surface);
    } else {
      radius = 24;
      frame.borderRadius = kit::BorderRadius::circular(24);
      frame.border = kit::BorderSide{col(p.onSurfaceVariant).withOpacity(0.28), 1, {}};
      // The OR forces full alpha, so 0x8015131D becomes 0xFF15131D and a translucent surface still
      // gives a solid card. The blend then moves 35 % towards the dark colour: red 21 goes to 21 -
      // 11 × 0.35 ≈ 17.
      frame.color = Color::lerp(col(p.surface | 0xFF000000u), col(0xFF0A0A0E), 0.35);
    }
    // A window 900 high allows 765. A height of zero would limit the dialog to nothing, so it
    // counts as no limit.
    const double maxHeight = media.size.height > 0 ? media.size.height * 0.85 : kit::kInfinity;
    return kit::constrained(
        {0, 480, 0, maxHeight},
        kit::decorated(frame, kit::clipRRect(kit::BorderRadius::circular(radius),
                                             kit::column({header, scroll, buttons},
                                                         {.direction = kit::Axis::vertical,
                                                          .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                                          .mainAxisSize = kit::MainAxisSize::min}))));
  }

  void checkAgain() {
    // Guards here as well as in build, so starting a second check does not depend on the button
    // having been rebuilt without its handler.
    if (busy_ || !view().monitor) return;
    // Set before the task is spawned; the other way round, a check that finished at once would
    // have its reset of busy_ overwritten.
    setState([this] {
      busy_ = true;
      note_.reset();
    });
    scope_.spawn(runCheck(view().monitor));
  }

  bool busy() const { return busy_; }

 private:
  void close() {
    // onClose may be empty, in which case closing does nothing.
    if (view().onClose) view().onClose();
  }

  kit::Task<void> runCheck(ServiceStatusMonitor* monitor) {
    const bool usable = co_await monitor->check();
    // The dialog may have left the tree during the wait; its result is then dropped, with neither
    // a close nor a setState.
    if (!mounted()) co_return;
    if (usable) {
      // No setState here: success leaves through close() and never sets a note.
      busy_ = false;
      close();
      co_return;
    }
    setState([this] {
      busy_ = false;
      // Translated now, so the note keeps the language of the moment the check failed.
      note_ = i18n::translate(kMaintenanceStillDownNote);
    });
  }

  bool busy_ = false;
  std::optional<std::string> note_;
  kit::TaskScope scope_;  // last: a check in flight dies before the state it uses
};

}  // namespace

std::unique_ptr<kit::StateBase> MaintenanceDialog::createState() const {
  return std::make_unique<MaintenanceState>();
}

// Keeps the monitor's address but copies the palette, so the caller's palette need not live on.
kit::ViewPtr maintenanceDialog(ServiceStatusMonitor& monitor, bool useAppDialogStyle, const DialogPalette& palette,
                               std::function<void()> onClose) {
  auto v = std::make_shared<MaintenanceDialog>();
  v->monitor = &monitor;
  v->useAppDialogStyle = useAppDialogStyle;
  v->palette = palette;
  v->onClose = std::move(onClose);
  return v;
}

void showMaintenanceDialog(kit::BuildContext& ctx, ServiceStatusMonitor& monitor, bool useAppDialogStyle,
                           const DialogPalette& palette) {
  // The close handler needs the route, which exists only once showDialog has returned, so both
  // share a cell that is filled afterwards. It is weak because the builder holds the cell, and a
  // strong pointer there could keep the route alive through its own builder.
  auto routeCell = std::make_shared<std::weak_ptr<kit::Route>>();
  kit::DialogOptions options;
  options.maxWidth = 480;
  kit::RoutePtr route = kit::showDialog(
      ctx,
      [&monitor, useAppDialogStyle, palette, routeCell](kit::BuildContext& inner) {
        kit::NavigatorState* nav = kit::navigatorOf(inner);
        auto onClose = [nav, routeCell] {
          auto r = routeCell->lock();
          // Removes this very route, not whichever is on top. The isActive test makes a second
          // close harmless, for example OK followed by a successful check.
          if (nav && r && r->isActive()) nav->removeRoute(r.get());
        };
        return maintenanceDialog(monitor, useAppDialogStyle, palette, onClose);
      },
      options);
  *routeCell = route;
}

}  // namespace zevo::ui
