#include "ui/settings/settings_writers.h"

#include <fmt/format.h>

#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/base/theme/accent.h"
#include "ui/base/theme_preset_choice.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/output_device.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_service.h"
#include "ui/settings/background_row.h"
#include "ui/shell/ambient/profile_theme_json.h"
#include "ui/shell/ambient/profile_theme_store.h"

namespace zevo::ui {
namespace {

kit::Task<bool> storeQuietly(SettingsStore* store, std::string key, std::string value) {
  if (store == nullptr) co_return false;
  try {
    co_await store->set(std::move(key), std::move(value));
    co_return true;
  } catch (...) {
    co_return false;
  }
}

kit::Task<void> storeOnly(SettingsStore* store, std::string key, std::string value) {
  co_await storeQuietly(store, std::move(key), std::move(value));
}

PlayerController* playerOf(const SettingsWriters& w) {
  return w.player ? w.player() : nullptr;
}

}  // namespace

SettingsWriters nativeSettingsWriters() {
  SettingsWriters w;
  w.prefs = &uiPreferences();
  w.store = &nativeSettings();
  PreferenceSinks sinks = nativePreferenceSinks();
  w.applyAnimationQuality = sinks.applyAnimationQuality;
  w.setStreamKbps = sinks.setStreamKbps;
  w.player = [] { return playerController(); };
  w.sendProfileTheme = [] {
    ApiClient& api = apiClient();
    if (!api.token()) return;
    kit::spawn([](ApiClient* api) -> kit::Task<void> {
      try {
        co_await putProfileTheme(*api, currentProfileThemeJson());
      } catch (...) {
        // The next sync pass carries the theme.
      }
    }(&api));
    scheduleSync();
  };
  w.coverTracks = programCoverTracks;
  w.audioDevices = []() -> kit::Task<std::vector<std::string>> {
    co_return co_await native::winAudioDevices();
  };
  // The player screens show the same device once the engine switched.
  w.setAudioDevice = [](std::optional<std::string> device) -> kit::Task<void> {
    co_await native::winAudioSetDevice(device);
    outputDevices().adopt(std::move(device));
  };
  // Looked up at each change: the profile subsystem installs it.
  w.setProfileAccent = [](std::string accent) {
    if (const auto& hook = profileAccentHook()) hook(std::move(accent));
  };
  return w;
}

void applyProfileTheme(const SettingsWriters& w, ProfileTheme theme) {
  if (!theme.accent && w.prefs && w.prefs->accentName.value() != "system")
    theme.accent = accentColorByName(w.prefs->accentName.value()).argb;
  kit::ValueNotifier<ProfileTheme>& current = w.profileTheme ? *w.profileTheme : appProfileTheme();
  if (w.store == nullptr) {
    current.set(theme);
    if (w.sendProfileTheme) w.sendProfileTheme();
    return;
  }
  publishProfileTheme(current, *w.store, theme, w.sendProfileTheme);
}

void setUiLanguage(const SettingsWriters& w, std::string_view language) {
  const std::string lang = language == "en" ? "en" : "ru";
  i18n::uiLanguage().set(lang);
  kit::spawn(storeOnly(w.store, "ui_lang", lang));
}

void setNewYearSnow(const SettingsWriters& w, bool on) {
  if (w.prefs->newYearSnow.value() != on) w.prefs->newYearSnow.set(on);
  kit::spawn(storeOnly(w.store, "ui_ny_snow_v1", on ? "1" : "0"));
}

void setAnimPausePolicy(const SettingsWriters& w, kit::AnimPausePolicy policy) {
  if (w.prefs->animPausePolicy.value() != policy) w.prefs->animPausePolicy.set(policy);
  kit::spawn(storeOnly(w.store, "ui_anim_pause_policy", kit::toString(policy)));
}

void setAnimationQuality(const SettingsWriters& w, kit::AnimationQuality quality) {
  w.prefs->animationQuality.set(quality);
  if (w.applyAnimationQuality) w.applyAnimationQuality(quality);
  kit::spawn(storeOnly(w.store, "ui_anim_quality", kit::toString(quality)));
}

std::string uiZoomText(double zoom) {
  const double z = nearestUiZoom(zoom);
  return z == 1.25 ? "1.25" : fmt::format("{:.1f}", z);
}

void setUiZoom(const SettingsWriters& w, double zoom) {
  const double z = nearestUiZoom(zoom);
  uiZoom().set(z);
  kit::spawn(storeOnly(w.store, "ui_desktop_zoom", uiZoomText(z)));
}

void setAccentChoice(const SettingsWriters& w, std::string value) {
  w.prefs->themePresetId.set("custom");
  w.prefs->accentName.set(value);
  auto write = [](SettingsStore* store, std::string v) -> kit::Task<void> {
    const bool stored = co_await storeQuietly(store, "ui_theme_preset", "custom");
    if (!stored) co_return;
    co_await storeQuietly(store, "ui_accent", std::move(v));
  };
  kit::spawn(write(w.store, value));
  if (w.setProfileAccent) w.setProfileAccent(value);
}

void setStreamQuality(const SettingsWriters& w, std::string requested) {
  std::uint32_t kbps = 0;
  if (requested == "128") kbps = 128;
  if (requested == "64") kbps = 64;
  std::string value = std::to_string(kbps);
  w.prefs->streamKbps = kbps;
  auto write = [](SettingsStore* store, std::string v, std::uint32_t kbps,
                  std::function<kit::Task<void>(std::uint32_t)> apply) -> kit::Task<void> {
    const bool stored = co_await storeQuietly(store, "stream_kbps", std::move(v));
    if (!stored || !apply) co_return;
    try {
      co_await apply(kbps);
    } catch (...) {
      // The core keeps its rate; the stored choice applies at the next start.
    }
  };
  kit::spawn(write(w.store, std::move(value), kbps, w.setStreamKbps));
}

void setCrossfade(const SettingsWriters& w, int seconds) {
  seconds = std::max(0, seconds);
  if (PlayerController* p = playerOf(w)) {
    p->setCrossfadeSeconds(seconds);
    fmt::print(stderr, "[settings] crossfade {} s\n", p->crossfadeSeconds());
  }
  kit::spawn(storeOnly(w.store, "audio_fade", std::to_string(seconds)));
}

void setLoudnessLevelling(const SettingsWriters& w, bool on) {
  auto write = [](SettingsStore* store, bool on,
                  std::function<PlayerController*()> player) -> kit::Task<void> {
    const bool stored = co_await storeQuietly(store, "audio_norm_loudness", on ? "1" : "0");
    if (!stored) co_return;
    PlayerController* p = player ? player() : nullptr;
    if (p == nullptr) co_return;
    try {
      co_await p->setNormalizeLoudness(on);
    } catch (...) {
    }
  };
  kit::spawn(write(w.store, on, w.player));
}

}  // namespace zevo::ui
