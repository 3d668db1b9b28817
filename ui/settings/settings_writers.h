#pragma once
// The writers behind the settings page's controls. Each one changes the
// notifier (or the player) first, so the app reacts at once, then stores the
// preference without being waited for; a failed write leaves the new value
// for this run and the stored one for the next. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

class PlayerController;

struct SettingsWriters {
  UiPreferences* prefs = nullptr;
  SettingsStore* store = nullptr;
  // The animation clock and the memory profile; may be empty.
  std::function<void(kit::AnimationQuality)> applyAnimationQuality;
  // The native core's stream bit rate; may be empty.
  std::function<kit::Task<void>(std::uint32_t)> setStreamKbps;
  // The playback controller, null before the audio phase made it.
  std::function<PlayerController*()> player;
  // The profile theme's accent; may be empty.
  std::function<void(std::string)> setProfileAccent;
  // The app background's theme; the process's when null.
  kit::ValueNotifier<ProfileTheme>* profileTheme = nullptr;
  // Sends the stored profile theme to the service for a signed-in user and
  // asks for a sync; may be empty.
  std::function<void()> sendProfileTheme;
  // The covers a background can be pinned to; may be empty.
  std::function<kit::Task<std::vector<core::Track>>()> coverTracks;
  // The engine's output devices and its switch (none: the system default);
  // may be empty.
  std::function<kit::Task<std::vector<std::string>>()> audioDevices;
  std::function<kit::Task<void>(std::optional<std::string>)> setAudioDevice;
};

// The process-wide preferences over the native settings store and core.
SettingsWriters nativeSettingsWriters();

// "en" stays "en", anything else is "ru"; stored in "ui_lang".
void setUiLanguage(const SettingsWriters& w, std::string_view language);
// Stored in "ui_ny_snow_v1" as "1" or "0"; the notifier only when it differs.
void setNewYearSnow(const SettingsWriters& w, bool on);
// Stored in "ui_anim_pause_policy" as the member name.
void setAnimPausePolicy(const SettingsWriters& w, kit::AnimPausePolicy policy);
// Stored in "ui_anim_quality" as the member name.
void setAnimationQuality(const SettingsWriters& w, kit::AnimationQuality quality);
// The nearest of 0.9, 1.0, 1.1 and 1.25; stored in "ui_desktop_zoom".
void setUiZoom(const SettingsWriters& w, double zoom);
// "0.9", "1.0", "1.1" or "1.25" for the nearest zoom step.
std::string uiZoomText(double zoom);
// An accent name or "#rrggbb": the preset becomes "custom"; "ui_theme_preset"
// is stored first and "ui_accent" only after it succeeded.
void setAccentChoice(const SettingsWriters& w, std::string value);
// A missing accent is filled from the accent setting (unless "system");
// the theme is published, stored in "profile_theme_v1" and, after the
// write, sent on.
void applyProfileTheme(const SettingsWriters& w, ProfileTheme theme);
// "0", "128" or "64" into "stream_kbps", then the core's bit rate (skipped
// when the write failed).
void setStreamQuality(const SettingsWriters& w, std::string value);
// The controller's crossfade at once; "audio_fade" as whole seconds.
void setCrossfade(const SettingsWriters& w, int seconds);
// "audio_norm_loudness", then the controller's levelling (skipped when the
// write failed).
void setLoudnessLevelling(const SettingsWriters& w, bool on);

}  // namespace zevo::ui
