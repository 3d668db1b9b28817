#pragma once
// The sleep timer's dialog: its status, the two modes ("По времени", "По
// трекам"), presets, custom minutes (1..720) and the reset. The timer
// itself is the playback controller's; the dialog only reads it on every
// build and sets it through its two setters. Without a controller the
// options are disabled (nothing would be set). Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class PlayerController;

struct SleepPreset {
  int value;          // minutes or tracks
  const char* label;  // Russian
};
const std::vector<SleepPreset>& sleepMinutePresets();
const std::vector<SleepPreset>& sleepTrackPresets();

// How long one timer minute lasts: a minute, or in test builds
// ZEVO_TEST_MINUTE_MS milliseconds when that is set to a positive number.
kit::Duration sleepMinute();

// Whole minutes left (truncated) plus one, in 1..999.
int sleepMinutesLeft(kit::Duration left);
// The dialog's status line ("Музыка плавно остановится сама" when idle),
// translated.
std::string sleepTimerStatus(const PlayerController& c);
std::string sleepTimerStatus(std::optional<int> tracksLeft, std::optional<kit::Duration> left);
// The mode the dialog opens on: 1 for two tracks or more, else 0.
int sleepInitialMode(std::optional<int> tracksLeft);
// The custom minutes typed, when they are a whole number in 1..720.
std::optional<int> parseSleepMinutes(std::string_view text);

kit::ViewPtr sleepTimerSheet();
// Opens the dialog (480 × 640) over `ctx`; its route tells when it closes.
kit::RoutePtr showSleepTimerSheet(kit::BuildContext& ctx);

// The bottom sheet form for pages outside the desktop shell: the status,
// the two modes and their presets only; every choice closes it.
kit::ViewPtr compactSleepTimerSheet();
// "Пауза через {n} трек(а)" or "Пауза через {n} мин"; none when idle.
std::optional<std::string> compactSleepStatus(std::optional<int> tracksLeft,
                                              std::optional<kit::Duration> left);
// The compact form opens on the tracks mode whenever tracks are counted.
int compactSleepInitialMode(std::optional<int> tracksLeft);
// The dialog inside the desktop shell, the bottom sheet (at most 560 wide)
// elsewhere.
void openSleepTimer(kit::BuildContext& ctx);

}  // namespace zevo::ui
