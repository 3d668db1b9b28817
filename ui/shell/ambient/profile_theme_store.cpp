/*
 * Loads the profile theme from settings into the process-wide notifier, writes changes back and
 * sends the theme to the service. On restore, a pinned theme lacking a usable picture borrows one
 * from the showcase before it is published, so listeners see one finished value. Outgoing JSON
 * takes its accent from publishedAccent, which depends on both the accent setting and the current
 * theme.
 */
#include "ui/shell/ambient/profile_theme_store.h"

#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"
#include "ui/base/theme/accent.h"
#include "ui/base/ui_preferences.h"
#include "ui/service/api_client.h"
#include "ui/service/ordered_json.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/ambient/profile_theme_json.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// The artwork of the first showcase track: from the favourites, else from
// the showcase meta; only "https://" addresses.
kit::Task<std::optional<std::string>> resolveShowcaseArtwork(SettingsStore& settings) {
  try {
    // Parsing runs with exceptions off: broken text yields a discarded value, which the array
    // check below turns away.
    const Json keys =
        Json::parse((co_await settings.get("profile_showcase_v1")).value_or("[]"), nullptr, false);
    if (!keys.is_array() || keys.empty() || !keys[0].is_string()) co_return std::nullopt;
    const std::string first = keys[0].get<std::string>();
    std::vector<native::Track> favourites;
    // A failed favourites call leaves the list empty, and the search moves on to the showcase
    // meta.
    try {
      favourites = co_await native::favoriteTracks();
    } catch (...) {
    }
    for (const auto& t : favourites)
      if (t.key() == first && t.artwork && t.artwork->starts_with("https://")) co_return t.artwork;
    const Json meta = readJsonMap(co_await settings.get("profile_showcase_meta_v1"));
    auto it = meta.find(first);
    if (it != meta.end() && it->is_object()) {
      auto art = it->find("artwork");
      if (art != it->end() && art->is_string() && art->get<std::string>().starts_with("https://"))
        co_return art->get<std::string>();
    }
  } catch (...) {
  }
  co_return std::nullopt;
}

}  // namespace

kit::Task<void> restoreProfileTheme(SettingsStore& settings) {
  ProfileTheme theme;
  // If reading throws, the default theme stays and is still published below, so a restore replaces
  // whatever the notifier held.
  try {
    theme = profileThemeFromJson(
        Json::parse((co_await settings.get("profile_theme_v1")).value_or(""), nullptr, false));
  } catch (...) {
  }
  if (theme.mode == ProfileThemeMode::pinned &&
      !(theme.artworkUrl && theme.artworkUrl->starts_with("https://"))) {
    if (auto art = co_await resolveShowcaseArtwork(settings); art) theme.artworkUrl = art;
  }
  appProfileTheme().set(theme);
}

Json currentProfileThemeJson() {
  // The trip through text turns the ordered object into the plain JSON type the caller expects.
  // The accent goes into a copy, leaving the current theme untouched.
  return Json::parse(
      profileThemeToJsonString(withAccent(appProfileTheme().value(), publishedAccent())));
}

std::uint32_t publishedAccent() {
  const UiPreferences& p = uiPreferences();
  if (p.accentName.value() == "system") {
    // The order is the system's colour, then the accent of the current theme, then the default.
    if (p.dynamicAccentColor) return *p.dynamicAccentColor;
    if (auto own = appProfileTheme().value().accent) return *own;
    return kDefaultAccent.argb;
  }
  return accentColorByName(p.accentName.value()).argb;
}

kit::Task<void> putProfileTheme(ApiClient& api, Json theme) {
  ApiRequestOptions o;  // named: see addFollowedArtist
  OrderedJson body = OrderedJson::object();
  // The theme's keys in the order of its stored form.
  body["theme"] = orderedObject(theme, {"mode", "color", "art", "accent", "vivid"});
  o.body = std::move(body);
  (void)co_await api.request("PUT", "/api/me/theme", std::move(o));
}

void publishProfileTheme(kit::ValueNotifier<ProfileTheme>& current, SettingsStore& store,
                         const ProfileTheme& theme, std::function<void()> stored) {
  current.set(theme);
  // The coroutine takes its data as parameters, which are copied into its frame; captures would
  // die with the temporary lambda at its first suspension. The store travels as a pointer and must
  // live until the write ends.
  kit::spawn(
      [](SettingsStore* store, std::string json, std::function<void()> stored) -> kit::Task<void> {
        try {
          co_await store->set("profile_theme_v1", std::move(json));
        } catch (...) {
        }
        // Runs after a failed write too, so it signals that the attempt is over, not that the
        // theme was saved.
        if (stored) stored();
      }(&store, profileThemeToJsonString(theme), std::move(stored)));
}

}  // namespace zevo::ui
