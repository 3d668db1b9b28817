#pragma once
// The app's one yes/no question, asked before every destructive or
// irreversible action, and the outline every dialog shares.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/completer.h"
#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"

namespace zevo::ui {

struct ConfirmDialogRequest {
  std::string title;    // already translated by the caller
  std::string message;  // already translated; blank leaves the message out
  bool destructive = true;
  std::string confirmLabel = "Да";  // passed through translate
  std::string cancelLabel = "Нет";  // passed through translate; empty: no cancel button
  // How wide the title and the message may run; none: the metrics'
  // dialogWidth.
  std::optional<double> textWidth;
};

// A rectangle rounded by `radius` with the kit's faint 1 px inside border.
kit::BoxDecoration dialogBorderShape(const DialogPalette& palette, double radius = 28);

// The frame of the larger desktop dialogs: the child laid out within
// dialogFrameLimits of the view on the dialog surface, clipped to the
// dialog outline (radius 28), 24 px from the view's sides and 20 px from
// its top and bottom.
kit::ViewPtr dialogFrame(const DialogPalette& palette, kit::Size requested, kit::Size view,
                         kit::ViewPtr child);
// The width a dialog route must allow for a frame of `width`: the frame's
// side margins lie inside the route's box (with the bare width a 560 frame
// came out 512 wide).
constexpr double dialogFrameRouteWidth(double width) {
  return width + 48;
}

// The dialog's card: badge and title, the trimmed message, and the cancel
// ("Нет") and confirm buttons, which call `onClose` with false and true. It
// is as wide as its rows ask (the title and the message at most their text
// width), never under 280, and narrower only when its box is.
kit::ViewPtr confirmDialogView(const ConfirmDialogRequest& request, const DialogPalette& palette,
                               const LayoutMetrics& metrics, std::function<void(bool)> onClose);
// That width for text of `textScale`.
double confirmDialogWidth(const ConfirmDialogRequest& request, const LayoutMetrics& metrics,
                          double textScale = 1);

// Opens the question as a modal dialog over `ctx`'s navigator. Resolves to
// true only when the confirm button closed it; any other way out (cancel,
// a tap on the barrier, a pop without a result) gives false.
kit::Future<bool> showConfirmDialog(kit::BuildContext& ctx, const DialogPalette& palette,
                                    const LayoutMetrics& metrics, ConfirmDialogRequest request);

}  // namespace zevo::ui
