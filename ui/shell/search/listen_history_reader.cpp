/*
 * Turns the stored history text into playable tracks in two steps: the text is parsed into
 * entries, then the core is asked for one track per entry, one after another, so stored order is
 * kept. Malformed and placeholder entries drop out in the first step, links the core refuses in
 * the second, and neither costs the rest of the list. A failed read of the setting is not caught
 * and reaches the caller.
 */
#include "ui/shell/search/listen_history_reader.h"

#include <glib.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "toolkit/async/gobject_ref.h"
#include "ui/base/native/core_api.h"
#include "ui/service/json_text.h"

namespace zevo::ui {
namespace {


std::string foldTrimmed(const std::string& s) {
  // The bytes are repaired first because g_utf8_strdown needs valid UTF-8. g_strstrip then trims
  // inside that buffer and returns a pointer into it, so `valid` stays the owner.
  kit::GCharPtr valid(g_utf8_make_valid(s.c_str(), static_cast<gssize>(s.size())));
  kit::GCharPtr lower(g_utf8_strdown(g_strstrip(valid.get()), -1));
  return lower.get();
}

bool placeholderInfo(const std::string& title, const std::string& artist) {
  const std::string t = foldTrimmed(title);
  if (t.empty() || t == "скачанный трек" || t == "downloaded track") return true;
  const std::string a = foldTrimmed(artist);
  return a == "soundcloud" || a == "youtube" || a == "bandcamp" || a == "local";
}

}  // namespace

std::vector<ListenHistoryEntry> parseListenHistory(std::string_view json) {
  // Entries are objects of plain values: anything nested deeper is dropped
  // while parsing (the parser itself does not recurse).
  nlohmann::json doc = nlohmann::json::parse(
      json, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 2; },
      /*allow_exceptions=*/false);
  std::vector<ListenHistoryEntry> out;
  // With exceptions off, broken text gives a discarded value, which is no array either and leaves
  // here with an empty list.
  if (!doc.is_array()) return out;
  for (const auto& item : doc) {
    if (!item.is_object()) continue;
    auto s = item.find("s"), i = item.find("i"), w = item.find("w");
    if (s == item.end() || !s->is_string() || i == item.end() || !i->is_string()) continue;
    if (w != item.end() && !w->is_string() && !w->is_null()) continue;
    ListenHistoryEntry e{s->get<std::string>(), i->get<std::string>(), jsonText(item, "t"),
                         jsonText(item, "a"),     std::nullopt,          0};
    if (placeholderInfo(e.title, e.artist)) continue;
    if (w != item.end() && w->is_string()) e.artwork = w->get<std::string>();
    // Unlike a wrong "w", a "d" that is no number does not drop the entry; its duration just stays
    // 0.
    if (auto d = item.find("d"); d != item.end() && d->is_number()) e.duration = d->get<double>();
    out.push_back(std::move(e));
  }
  return out;
}

kit::Task<std::vector<core::Track>> readListenHistory() {
  std::optional<std::string> stored = co_await native::getSetting(kListenHistoryKey);
  std::vector<core::Track> tracks;
  if (!stored) co_return tracks;
  const std::vector<ListenHistoryEntry> entries = parseListenHistory(*stored);
  for (const ListenHistoryEntry& e : entries) {
    try {
      core::Track t = co_await native::trackFromLink(e.source, e.id, e.title, e.artist, e.artwork);
      // The stored length only fills a gap: a positive one from the core wins.
      if (e.duration > 0 && !(t.duration_sec > 0)) t.duration_sec = e.duration;
      tracks.push_back(std::move(t));
    } catch (...) {
      // Refused or not ready: left out here, still stored.
    }
  }
  co_return tracks;
}

}  // namespace zevo::ui
