/*
 * Converts a profile theme to JSON and back. Writing goes through an ordered object and leaves out
 * unset fields; reading starts from a default theme and overwrites only the fields that pass their
 * checks, so one bad field does not spoil the others.
 */
#include "ui/shell/ambient/profile_theme_json.h"

#include "ui/base/theme/accent.h"

namespace zevo::ui {

using Json = nlohmann::json;

namespace {

std::optional<std::uint32_t> colourOf(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  auto c = parseHexColor(it->get_ref<const std::string&>());
  if (!c) return std::nullopt;
  // The alpha is forced to opaque whatever the text held, so a colour with transparency does not
  // survive reading.
  return 0xFF000000u | (c->argb & 0xFFFFFFu);
}

}  // namespace

nlohmann::ordered_json profileThemeToJson(const ProfileTheme& t) {
  // The ordered object keeps insertion order, so the assignments below fix the key order of the
  // stored text.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["mode"] = toString(t.mode);
  if (t.color) j["color"] = colorToHex(Color(*t.color));
  if (t.artworkUrl) j["art"] = *t.artworkUrl;
  if (t.accent) j["accent"] = colorToHex(Color(*t.accent));
  if (t.vivid) j["vivid"] = true;
  return j;
}

ProfileTheme profileThemeFromJson(const Json& j) {
  ProfileTheme t;
  if (!j.is_object()) return t;
  if (auto m = j.find("mode"); m != j.end() && m->is_string())
    t.mode = parseProfileThemeMode(m->get_ref<const std::string&>());
  t.color = colourOf(j, "color");
  t.accent = colourOf(j, "accent");
  // A rejected address leaves the mode alone, so a pinned theme can come back without a picture.
  if (auto a = j.find("art");
      a != j.end() && a->is_string() && a->get_ref<const std::string&>().starts_with("https://"))
    t.artworkUrl = a->get<std::string>();
  if (auto v = j.find("vivid"); v != j.end() && v->is_boolean()) t.vivid = v->get<bool>();
  return t;
}

std::string profileThemeToJsonString(const ProfileTheme& theme) {
  return profileThemeToJson(theme).dump();
}

ProfileTheme withAccent(ProfileTheme theme, std::optional<std::uint32_t> accent) {
  theme.accent = accent;
  return theme;
}

}  // namespace zevo::ui
