#pragma once
// The equaliser editor: one vertical slider per band of the player's
// equaliser, the six presets, a reset, and the scope switch between the
// global gains and the playing track's own ones. It keeps no gains of its
// own for long: it reads them from the playback controller and writes each
// change back through it (at most every 35 ms while a slider moves, the
// last position always applied, also on close). Main thread only.

#include <functional>
#include <optional>

#include "toolkit/ui/widgets/view.h"
#include "ui/player/native_audio_player.h"

namespace zevo::ui {

class PlayerController;

enum class EqScopeMode { track, universal };

struct EqualizerDialogInputs {
  PlayerController* controller = nullptr;         // none: edits go to `player` directly
  NativeAudioPlayer* player = nullptr;            // the active player; none when unknown
  std::optional<EqualizerParameters> parameters;  // none: read from `player`
  bool compact = false;                           // the narrow bottom-sheet form
  std::function<void()> onClose;                  // "Готово" and the close button
};

// The editor itself, for a dialog or a bottom sheet frame.
kit::ViewPtr equalizerDialog(EqualizerDialogInputs inputs);

// The desktop dialog's content: the editor (not compact) in a vertical
// scroll view inside a 560 × 680 dialog frame, closing only its own route.
// `controller` and `player` as captured by the opener.
kit::ViewPtr buildEqualizerDialog(kit::BuildContext& dialogCtx, PlayerController* controller,
                                  NativeAudioPlayer* player);

// Opens the dialog over `ctx` for the process's controller and its active
// player ("Эквалайзер" rows and menu entries).
void showEqualizerDialog(kit::BuildContext& ctx);

}  // namespace zevo::ui
