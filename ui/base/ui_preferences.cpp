/*
 * Turns the text in the settings store into typed preferences and publishes them through
 * process-wide notifiers, passing some on to the core, the animation clock and the memory profile.
 * loadUiPreferences drives the work: it awaits the keys one after another, converts each text with
 * a fallback for unreadable values, sets the preference and then calls the matching sink if there
 * is one. Sinks are optional functions, so an empty one is skipped. The system accent is asked for
 * before the stored accent is read, because the accent choice depends on it.
 */
#include "ui/base/ui_preferences.h"

#include <charconv>

#include "toolkit/plugins/accent_color.h"
#include "toolkit/theme/cam16.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/base/theme/theme_preset.h"

namespace zevo::ui {

namespace {

// Returns a view into the argument without its outer whitespace: " duck " gives "duck", and
// whitespace alone gives an empty view.
std::string_view trimmed(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

template <class T>
std::optional<T> parseWhole(std::string_view s) {
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must reach the end of the text, so "64kb", "64 " and an empty text are all
  // rejected, as is a number too large for T.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Reads a key; a failed read counts as absent and reports failure.
kit::Task<std::optional<std::string>> readGuarded(SettingsStore& store, std::string key,
                                                  bool& failed) {
  try {
    // Awaiting inside the try matters: it makes a failed read throw here, where it is caught, and
    // not in the caller.
    co_return co_await store.get(std::move(key));
  } catch (...) {
    failed = true;
    co_return std::nullopt;
  }
}

// The arguments are copied into the coroutine frame but fn is held by reference, so the sink must
// outlive the wait; the callers here await it at once.
template <class F, class... A>
kit::Task<void> callIgnoringFailure(const F& fn, A... args) {
  if (!fn) co_return;
  try {
    co_await fn(args...);
  } catch (...) {
  }
}

}  // namespace

ProgressBarCompanion parseProgressBarCompanion(std::string_view stored) {
  auto s = trimmed(stored);
  if (s == "car") return ProgressBarCompanion::car;
  if (s == "duck") return ProgressBarCompanion::duck;
  if (s == "nyan") return ProgressBarCompanion::nyan;
  if (s == "cosmic") return ProgressBarCompanion::cosmic;
  return ProgressBarCompanion::none;
}

UiPreferences& uiPreferences() {
  // Never deleted, so the notifiers still exist while other static objects are being destroyed.
  static auto* prefs = new UiPreferences();
  return *prefs;
}

std::uint32_t primaryTone80(std::uint32_t sourceArgb) {
  // Only hue and chroma come from the source; its tone is dropped. A dull source of chroma 20 is
  // asked for at 48, a vivid one of chroma 70 at 70.
  kit::Hct source = kit::Hct::fromArgb(sourceArgb);
  // The primary palette keeps the source hue with at least chroma 48.
  return kit::Hct::from(source.hue(), std::max(48.0, source.chroma()), 80.0).argb();
}

std::uint32_t parseStreamKbps(const std::optional<std::string>& stored) {
  if (stored == "128") return 128;
  if (stored == "64") return 64;
  return 0;
}

std::uint64_t parseCacheLimitMb(const std::optional<std::string>& stored) {
  if (!stored) return 2048;
  auto v = parseWhole<std::int64_t>(*stored);
  // A negative limit is unreadable, not a huge unsigned one (which would
  // switch the limit off).
  if (!v || *v < 0) return 2048;
  return static_cast<std::uint64_t>(*v);
}

int parseCrossfadeSeconds(const std::optional<std::string>& stored) {
  if (!stored) return 0;
  // The whole text must be an int: "5" gives 5 and "2.5" gives 0, while "-3" comes back as -3.
  return parseWhole<int>(*stored).value_or(0);
}

kit::Task<void> loadUiLanguage(SettingsStore& store) {
  auto stored = co_await store.get("ui_lang");
  i18n::uiLanguage().set(i18n::normalizeUiLanguage(stored.value_or("")));
}

kit::Task<void> loadAnimationPreferences(UiPreferences& prefs, SettingsStore& store,
                                         const PreferenceSinks& sinks) {
  bool failed = false;
  auto quality = co_await readGuarded(store, "ui_anim_quality", failed);
  auto pause = co_await readGuarded(store, "ui_anim_pause_policy", failed);
  auto companion = co_await readGuarded(store, "ui_desktop_progress_companion", failed);
  auto snow = co_await readGuarded(store, "ui_ny_snow_v1", failed);
  const auto q = kit::parseAnimationQuality(quality.value_or(""));
  prefs.animationQuality.set(q);
  prefs.animPausePolicy.set(kit::parseAnimPausePolicy(pause.value_or("")));
  prefs.progressBarCompanion.set(parseProgressBarCompanion(companion.value_or("")));
  // trimmed() views its argument, so the text it views must outlive it.
  const std::string snowStored = snow.value_or("");
  const auto snowText = trimmed(snowStored);
  // Snow is on unless switched off: an absent key, a failed read or any text but these two leaves
  // it true.
  prefs.newYearSnow.set(!(snowText == "0" || snowText == "false"));
  // Called last, when the notifiers already hold the new values.
  if (sinks.applyAnimationQuality) sinks.applyAnimationQuality(q);
}

kit::Task<void> loadUiPreferences(UiPreferences& prefs, SettingsStore& store,
                                  const PreferenceSinks& sinks) {
  // An absent key differs from "0", so haptics default to on; auto_update and incognito are
  // compared with "1" and default to off.
  prefs.hapticsEnabled.set(co_await store.get("ui_haptics") != "0");

  if (sinks.systemAccent) {
    try {
      auto accent = co_await sinks.systemAccent();
      if (accent) {
        // The plain colour is stored before the notifier is set, so a listener woken by it already
        // reads the new colour.
        prefs.dynamicAccentColor = primaryTone80(*accent);
        prefs.dynamicColorAvailable.set(true);
      } else {
        prefs.dynamicColorAvailable.set(false);
      }
    } catch (...) {
      // Asking failed: both keep their values.
    }
  }

  const auto storedAccent = co_await store.get("ui_accent");
  std::string accent = storedAccent.value_or("violet");
  // "system" holds only while a system colour is known; otherwise violet is used for this run and
  // the stored text stays as it is.
  if (accent == "system" && !prefs.dynamicColorAvailable.value()) accent = "violet";
  prefs.accentName.set(accent);

  const auto storedPreset = co_await store.get("ui_theme_preset");
  std::string preset;
  if (storedPreset == "custom") {
    preset = "custom";
  } else if (storedPreset && findThemePreset(*storedPreset)) {
    preset = *storedPreset;
  } else {
    // Without a usable preset the stored accent decides: none or "violet" means obsidian_violet,
    // "blue" means custom. The stored text is tested, so "system" gives custom even when the
    // accent fell back to violet above.
    preset = (!storedAccent || *storedAccent == "violet") ? "obsidian_violet" : "custom";
  }
  prefs.themePresetId.set(preset);

  if (sinks.restoreProfileTheme) co_await sinks.restoreProfileTheme();

  co_await loadAnimationPreferences(prefs, store, sinks);

  try {
    prefs.autoUpdateEnabled.set(co_await store.get("auto_update") == "1");
  } catch (...) {
  }

  co_await loadUiLanguage(store);

  prefs.incognitoMode.set(co_await store.get("incognito") == "1");

  const bool cacheEnabled = co_await store.get("cache_enabled") != "0";
  prefs.audioCacheEnabled.set(cacheEnabled);
  // The notifier keeps the loaded value even if the core call fails.
  co_await callIgnoringFailure(sinks.setCacheEnabled, cacheEnabled);

  prefs.cacheLimitMb = parseCacheLimitMb(co_await store.get("cache_limit_mb"));
  co_await callIgnoringFailure(sinks.setCacheLimitMb, prefs.cacheLimitMb);

  prefs.streamKbps = parseStreamKbps(co_await store.get("stream_kbps"));
  co_await callIgnoringFailure(sinks.setStreamKbps, prefs.streamKbps);
}

const std::vector<std::string>& uiPreferenceKeys() {
  // Keep this in step with the reads above, including those of loadAnimationPreferences and
  // loadUiLanguage; a key left out here is not part of the batch.
  static const std::vector<std::string> keys{"ui_haptics",
                                             "ui_accent",
                                             "ui_theme_preset",
                                             "ui_anim_quality",
                                             "ui_anim_pause_policy",
                                             "ui_desktop_progress_companion",
                                             "ui_ny_snow_v1",
                                             "auto_update",
                                             "ui_lang",
                                             "incognito",
                                             "cache_enabled",
                                             "cache_limit_mb",
                                             "stream_kbps"};
  return keys;
}

PreferenceSinks nativePreferenceSinks() {
  // restoreProfileTheme stays empty here, and loadUiPreferences skips it unless the caller fills
  // it in.
  PreferenceSinks s;
  s.setCacheEnabled = [](bool on) -> kit::Task<void> { co_await native::setCacheEnabled(on); };
  s.setCacheLimitMb = [](std::uint64_t mb) -> kit::Task<void> {
    co_await native::setCacheLimitMb(mb);
  };
  s.setStreamKbps = [](std::uint32_t kbps) -> kit::Task<void> {
    co_await native::setStreamKbps(kbps);
  };
  s.systemAccent = []() -> kit::Task<std::optional<std::uint32_t>> {
    auto c = co_await kit::system_accent_color();
    if (!c) co_return std::nullopt;
    co_return c->argb();
  };
  s.applyAnimationQuality = [](kit::AnimationQuality q) {
    kit::AnimationClock::instance().configure(q);
    applyMemoryProfile(q);
  };
  return s;
}

}  // namespace zevo::ui
