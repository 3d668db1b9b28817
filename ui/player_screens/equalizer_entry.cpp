/*
 * Shows the equaliser in one of two forms. When desktopNavOf finds something for the context,
 * openEqualizer shows the dialog and stops there; otherwise it takes the controller and its active
 * player and opens a bottom sheet whose builder calls equalizerSheetBody.
 */
#include "ui/player_screens/equalizer_entry.h"

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/segmented_choice.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/equalizer/equalizer_dialog.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

double equalizerSheetPadding(double width) {
  if (width < 310) return 10;
  if (width < 365) return 12;
  if (width < 600) return 16;
  return 24;
}

kit::ViewPtr equalizerSheetBody(kit::BuildContext& sheetCtx, PlayerController* controller,
                                NativeAudioPlayer* player) {
  const LayoutMetrics m = layoutMetricsOf(sheetCtx);
  const double p = equalizerSheetPadding(m.width());
  // The navigator is looked up while building and captured, so the close callback needs no context
  // of its own; with a null one, closing does nothing.
  kit::NavigatorState* nav = kit::navigatorOf(sheetCtx);
  EqualizerDialogInputs in;
  in.controller = controller;
  in.player = player;
  in.compact = true;
  in.onClose = [nav] {
    if (nav) nav->pop();
  };
  kit::ViewPtr editor = clampedTextScaleView(equalizerDialog(std::move(in)), 0.85, 1.08);
  kit::ViewPtr scroll = kit::scrollView(kit::padding(kit::EdgeInsets::only(p, 0, p, 18), editor),
                                        kit::ScrollOptions{});
  kit::BoxConstraints box;
  // Caps the scroll view alone: a window 800 high gives 720, and m.padding is added outside that.
  // The max keeps the limit from going negative.
  box.maxHeight = std::max(0.0, 0.9 * m.height());
  // The sheet route draws no surface of its own: without this card the
  // editor would stand bare over the player.
  kit::BoxDecoration card;
  card.color = argb(shellColorsOf(sheetCtx).surfaceContainerHigh);
  card.borderRadius = kit::BorderRadius::only(24, 24, 0, 0);
  return kit::keyed(kit::Key("eq_sheet"),
                    kit::decorated(card, kit::padding(m.padding, kit::constrained(box, scroll))));
}

void openEqualizer(kit::BuildContext& ctx) {
  if (desktopNavOf(ctx)) {
    showEqualizerDialog(ctx);
    return;
  }
  PlayerController* c = playerController();
  // The player is fixed when the sheet opens: the builder passes on the same pointer each time it
  // runs, and without a controller both pointers are null.
  NativeAudioPlayer* player = c ? &c->activePlayer() : nullptr;
  kit::showBottomSheet(
      ctx,
      [c, player](kit::BuildContext& sheetCtx) { return equalizerSheetBody(sheetCtx, c, player); },
      {.maxWidth = 560});
}

}  // namespace zevo::ui
