#pragma once
// The UI preferences held in process-wide notifiers, and their loading from
// the settings store at start-up. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {

enum class ProgressBarCompanion { none, car, duck, nyan, cosmic };
// Trimmed member names; anything else is none.
ProgressBarCompanion parseProgressBarCompanion(std::string_view stored);

struct UiPreferences {
  kit::ValueNotifier<bool> hapticsEnabled{true};
  kit::ValueNotifier<bool> dynamicColorAvailable{false};
  // Tone 80 of the system accent's primary palette (0xAARRGGBB); a plain value.
  std::optional<std::uint32_t> dynamicAccentColor;
  kit::ValueNotifier<std::string> accentName{"violet"};
  kit::ValueNotifier<std::string> themePresetId{"obsidian_violet"};
  kit::ValueNotifier<kit::AnimationQuality> animationQuality{kit::AnimationQuality::smooth};
  kit::ValueNotifier<kit::AnimPausePolicy> animPausePolicy{kit::AnimPausePolicy::unfocused};
  kit::ValueNotifier<ProgressBarCompanion> progressBarCompanion{ProgressBarCompanion::none};
  kit::ValueNotifier<bool> newYearSnow{true};
  kit::ValueNotifier<bool> autoUpdateEnabled{false};
  kit::ValueNotifier<bool> incognitoMode{false};
  kit::ValueNotifier<bool> audioCacheEnabled{true};
  // Last values pushed into the core, for diagnostics.
  std::uint64_t cacheLimitMb = 2048;
  std::uint32_t streamKbps = 0;
};

// The process-wide preferences.
UiPreferences& uiPreferences();

// Where loaded preferences go besides the notifiers.
struct PreferenceSinks {
  // The core's cache and stream settings; failures are ignored.
  std::function<kit::Task<void>(bool)> setCacheEnabled;
  std::function<kit::Task<void>(std::uint64_t)> setCacheLimitMb;
  std::function<kit::Task<void>(std::uint32_t)> setStreamKbps;
  // The desktop accent colour (0xAARRGGBB source colour): none when the
  // desktop has none; throwing keeps the previous dynamic colour.
  std::function<kit::Task<std::optional<std::uint32_t>>()> systemAccent;
  // Animation quality changes: the animation clock and the memory profile.
  std::function<void(kit::AnimationQuality)> applyAnimationQuality;
  // The profile theme restore of the account subsystem; may be empty.
  std::function<kit::Task<void>()> restoreProfileTheme;
};

// The sinks of the real program: the native core, the XDG portal's accent,
// the process-wide animation clock and memory profile.
PreferenceSinks nativePreferenceSinks();

// Tone 80 of the primary tonal palette built from a source colour.
std::uint32_t primaryTone80(std::uint32_t sourceArgb);

// Reads every UI preference into `prefs` (and the language into uiLanguage).
// Fails when a plain read of the settings fails; the animation keys, the
// auto-update key, the accent colour and the core setters never fail it.
kit::Task<void> loadUiPreferences(UiPreferences& prefs, SettingsStore& store,
                                  const PreferenceSinks& sinks);
// Every key loadUiPreferences reads, for one batch read before it.
const std::vector<std::string>& uiPreferenceKeys();
kit::Task<void> loadAnimationPreferences(UiPreferences& prefs, SettingsStore& store,
                                         const PreferenceSinks& sinks);
kit::Task<void> loadUiLanguage(SettingsStore& store);

// "stream_kbps": "128" and "64" stay, anything else is 0.
std::uint32_t parseStreamKbps(const std::optional<std::string>& stored);
// "cache_limit_mb": a decimal integer, else 2048; negative values keep their
// two's-complement bits.
std::uint64_t parseCacheLimitMb(const std::optional<std::string>& stored);
// "audio_fade": a whole number of seconds, 0 when absent or not a number.
int parseCrossfadeSeconds(const std::optional<std::string>& stored);

}  // namespace zevo::ui
