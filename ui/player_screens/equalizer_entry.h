#pragma once
// The player screens' "Эквалайзер" entries: inside the desktop shell they
// open the equaliser dialog; elsewhere (pages over the main window) a
// bottom sheet at most 560 wide whose body frames the compact editor.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class PlayerController;
class NativeAudioPlayer;

// The sheet body's side padding for a window `width` wide.
double equalizerSheetPadding(double width);

// The sheet body: the window's safe area, at most 0.9 of its height, a
// vertical scroll view (the padding above at the sides, 18 below) and the
// compact editor with the text scale clamped to 0.85..1.08; its close
// buttons pop the sheet.
kit::ViewPtr equalizerSheetBody(kit::BuildContext& sheetCtx, PlayerController* controller,
                                NativeAudioPlayer* player);

// The dialog inside the shell, the sheet elsewhere, for the process's
// controller and its active player, shown at once: the native player's
// equaliser (its three fixed bands) exists with the player, so there is no
// equaliser object to wait for and the context cannot go in between.
void openEqualizer(kit::BuildContext& ctx);

}  // namespace zevo::ui
