#pragma once
// The wave settings sheet: mood, flow character (locked until the wave
// knows the listener), the streak badge and duration filter switches, the
// hidden artists, a reset of the filters and a start of My Wave. Shown by
// openWaveSettings, which refills a playing wave when the mood, character
// or duration filter changed. Main thread only.

#include <functional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {

class WaveService;
class PlayerController;

// --- Rules ---------------------------------------------------------------------
bool waveCharacterUnlocked(bool warm, int listenedCount);
// Mood chips per line: 3 from 540 px, else 2.
int moodChipsPerLine(double width);
struct WaveChipState {
  bool locked = false, selected = false;
  std::string description;  // translated
  bool operator==(const WaveChipState&) const = default;
};
WaveChipState characterChipState(int value, int selectedValue, bool unlocked, int listenedCount);
// The hint's sentence and its counter ("c/30").
std::string waveLockHint(int listenedCount);
std::string waveLockCounter(int listenedCount);
// "Бодрое · Всё" and " · серия n" while the badge is on and the streak runs.
std::string waveSummaryLine(int mood, int character, bool showStreak, int streak);
std::string hiddenArtistsSubtitle(std::size_t count);
// Whether a change between opening and closing reshapes the wave.
struct WaveShape {
  int mood = 0, character = 0;
  bool durationFilter = true;
  bool operator==(const WaveShape&) const = default;
};

// --- Views ---------------------------------------------------------------------
// A 40 × 40 tile (radius 12) in the secondary container at 65 % with the
// icon at 20.
kit::ViewPtr waveOptionIcon(const std::string& icon, const HomePalette& p);
struct WaveOptionChipArgs {
  std::string label, description, icon;
  unsigned color = 0;  // 0xRRGGBB
  bool selected = false, disabled = false;
  std::function<void()> onTap;
};
kit::ViewPtr waveOptionChip(const WaveOptionChipArgs& a, const HomePalette& p);

struct WaveSettingsDeps {
  WaveService* wave = nullptr;  // none: waveService()
  std::function<PlayerController*()> player;
  std::function<void(const std::string& text, int seconds)> notice;
};
kit::ViewPtr waveSettingsSheet(WaveSettingsDeps deps);
kit::ViewPtr hiddenArtistsDialog(WaveService* wave);

// Shows the sheet over `ctx` and waits for it to close; then runs
// `onChanged` and refills a playing wave when the shape changed.
kit::Task<void> openWaveSettings(kit::BuildContext& ctx, WaveSettingsDeps deps,
                                 std::function<void()> onChanged);

}  // namespace zevo::ui
