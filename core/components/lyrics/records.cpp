/*
 * Writes lyrics and cache entries as JSON and reads them back, and decodes the records LRCLIB
 * sends. Both directions share one layout: what lyrics_json writes is what lyrics_from expects.
 * Decoding is all or nothing: a known field of the wrong type, even deep in a list, gives no value
 * for the whole text. Unknown keys are ignored.
 */
#include "core/components/lyrics/records.h"

#include <cmath>

#include "core/components/lyrics/strict_json.h"

namespace zevo::core::lyrics {

namespace {

using json = nlohmann::ordered_json;

// Keys are written in the order they are set here, because the JSON type keeps insertion order.
json lyrics_json(const Lyrics& l) {
  json synced = json::array();
  for (const auto& line : l.synced) {
    json item = json::object();
    // JSON has no notation for infinity or NaN, so such a time is written as null.
    item["time_sec"] = std::isfinite(line.time_sec) ? json(line.time_sec) : json(nullptr);
    item["text"] = line.text;
    synced.push_back(std::move(item));
  }
  json out = json::object();
  out["plain"] = l.plain;
  out["synced"] = std::move(synced);
  out["instrumental"] = l.instrumental;
  return out;
}

// Gives compact text on one line and leaves non-ASCII letters as UTF-8 instead of escaping them.
std::string dump(const json& j) {
  // Texts from outside are valid UTF-8 by the time they get here; replace
  // rather than throw should one not be.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<LrcLine> line_from(const json& j) {
  if (!j.is_object()) return std::nullopt;
  const json* time = nullptr;
  const json* text = nullptr;
  // Members are collected first and checked afterwards, so their order in the text does not
  // matter.
  for (const auto& [k, v] : j.items()) {
    if (k == "time_sec")
      time = &v;
    else if (k == "text")
      text = &v;
  }
  // Whole numbers are accepted too: a time of 12 reads as 12.0.
  if (!time || !text || !time->is_number() || !text->is_string()) return std::nullopt;
  const double t = time->get<double>();
  if (!std::isfinite(t)) return std::nullopt;
  return LrcLine{t, text->get<std::string>()};
}

std::optional<Lyrics> lyrics_from(const json& j) {
  if (!j.is_object()) return std::nullopt;
  const json* plain = nullptr;
  const json* synced = nullptr;
  const json* instrumental = nullptr;
  for (const auto& [k, v] : j.items()) {
    if (k == "plain")
      plain = &v;
    else if (k == "synced")
      synced = &v;
    else if (k == "instrumental")
      instrumental = &v;
  }
  // All three fields are required, unlike in an LRCLIB record, where a missing field is accepted.
  if (!plain || !synced || !instrumental) return std::nullopt;
  // Types are checked before reading because get throws on a mismatch, while callers expect an
  // empty optional.
  if (!plain->is_string() || !synced->is_array() || !instrumental->is_boolean())
    return std::nullopt;
  Lyrics out;
  out.plain = plain->get<std::string>();
  out.instrumental = instrumental->get<bool>();
  out.synced.reserve(synced->size());
  for (const auto& item : *synced) {
    auto line = line_from(item);
    // One bad line rejects the lyrics as a whole rather than leaving a gap in them.
    if (!line) return std::nullopt;
    out.synced.push_back(std::move(*line));
  }
  return out;
}

// A missing field keeps the default of Record, so an empty object is a valid record. Null counts
// as missing for the duration and both lyrics texts, but refuses the record for the names and the
// instrumental flag.
std::optional<Record> record_from(const json& j) {
  if (!j.is_object()) return std::nullopt;
  Record r;
  for (const auto& [k, v] : j.items()) {
    if (k == "trackName" || k == "artistName") {
      if (!v.is_string()) return std::nullopt;
      (k == "trackName" ? r.trackName : r.artistName) = v.get<std::string>();
    } else if (k == "duration") {
      if (v.is_null()) continue;
      if (!v.is_number()) return std::nullopt;
      const double d = v.get<double>();
      if (std::isfinite(d)) r.duration = d;
    } else if (k == "instrumental") {
      if (!v.is_boolean()) return std::nullopt;
      r.instrumental = v.get<bool>();
    } else if (k == "plainLyrics" || k == "syncedLyrics") {
      if (v.is_null()) continue;
      if (!v.is_string()) return std::nullopt;
      (k == "plainLyrics" ? r.plainLyrics : r.syncedLyrics) = v.get<std::string>();
    }
  }
  return r;
}

}  // namespace

std::string encode_lyrics(const Lyrics& l) {
  return dump(lyrics_json(l));
}

// An entry without lyrics is written with null, which decode_cache_entry reads back as no lyrics.
std::string encode_cache_entry(const CacheEntry& e) {
  json alternates = json::array();
  for (const auto& l : e.alternates) alternates.push_back(lyrics_json(l));
  json out = json::object();
  out["lyrics"] = e.lyrics ? lyrics_json(*e.lyrics) : json(nullptr);
  out["alternates"] = std::move(alternates);
  out["fetched_at"] = e.fetched_at;
  return dump(out);
}

std::optional<CacheEntry> decode_cache_entry(std::string_view text) {
  const auto j = parse_strict_json(text);
  if (!j || !j->is_object()) return std::nullopt;
  CacheEntry e;
  bool have_time = false;
  for (const auto& [k, v] : j->items()) {
    if (k == "lyrics") {
      if (v.is_null()) continue;
      auto l = lyrics_from(v);
      if (!l) return std::nullopt;
      e.lyrics = std::move(*l);
    } else if (k == "alternates") {
      if (!v.is_array()) return std::nullopt;
      for (const auto& item : v) {
        auto l = lyrics_from(item);
        if (!l) return std::nullopt;
        e.alternates.push_back(std::move(*l));
      }
    } else if (k == "fetched_at") {
      // The time is the only required field, and a negative or fractional number is refused.
      // Lyrics and alternates may be absent.
      if (!v.is_number_unsigned()) return std::nullopt;
      e.fetched_at = v.get<std::uint64_t>();
      have_time = true;
    }
  }
  if (!have_time) return std::nullopt;
  return e;
}

// The check that the body is an object is left to record_from.
std::optional<Record> decode_record(std::string_view body) {
  const auto j = parse_strict_json(body);
  if (!j) return std::nullopt;
  return record_from(*j);
}

std::optional<std::vector<Record>> decode_records(std::string_view body) {
  const auto j = parse_strict_json(body);
  // An empty array passes and gives an empty list, so Search::send counts it as an answer. No
  // value means the body could not be used and is treated as a failure.
  if (!j || !j->is_array()) return std::nullopt;
  std::vector<Record> out;
  out.reserve(j->size());
  for (const auto& item : *j) {
    auto r = record_from(item);
    // One bad record discards the others as well, so a partly readable answer adds no candidates.
    if (!r) return std::nullopt;
    out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace zevo::core::lyrics
