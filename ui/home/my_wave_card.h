#pragma once
// MyWaveCard: the "Моя волна" hero of the home page: title and streak
// badge, the mood and character chips, the error line, the shuffle and
// main buttons and the 80 px wave band under them. It holds no state; the
// page hands it the playback facts and the actions.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {

class WaveService;

struct MyWaveCardArgs {
  bool playingNow = false, wavePlaying = false, busy = false, hasWave = false;
  std::optional<std::string> errorText;  // translated
  const kit::ValueNotifier<bool>* heroInView = nullptr;
  const kit::ValueNotifier<double>* scrollOffset = nullptr;
  std::function<void()> onMain, onShuffle, onSettings, onClearMood, onClearCharacter;
  WaveService* wave = nullptr;  // its mood, character and streak; none: waveService()
};

kit::ViewPtr myWaveCard(MyWaveCardArgs args, const HomePalette& palette);

// The streak badge's tooltip: "Серия треков подряд: n" and, with a best of
// 1 or more, " · Рекорд: best" (translated).
std::string waveStreakTooltip(int streak, int best);

}  // namespace zevo::ui
