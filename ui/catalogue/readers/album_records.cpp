/*
 * Builds the keys and the JSON form of albums, and reads two loosely typed fields, the release
 * kind and a positive whole number. albumInfoKey and albumEntryKey apply one rule to a live record
 * and to a stored entry, so a change to one has to be made in the other too, or stored albums are
 * no longer found.
 */
#include "ui/catalogue/readers/album_records.h"

#include <charconv>

#include "ui/common/matching/text_match.h"

namespace zevo::ui {

std::string albumInfoKey(const AlbumInfo& album, const Track& asked) {
  const std::string id = trimText(album.id);
  if (!id.empty()) return "alb:" + album.source + ":" + id;
  const std::string titleKey = alnumKey(album.title);
  // An empty title key can't tell one album of an artist from another, so the key then falls back
  // to the asked track.
  if (!titleKey.empty())
    return "alb:" + album.source + ":" + alnumKey(album.artist) + "|" + titleKey;
  return "alb:" + identityKey(asked);
}

std::string albumEntryKey(const Json& entry, const std::string& fallbackKey) {
  const std::string id = trimText(textField(entry, "id"));
  const std::string source = trimText(textField(entry, "source"));
  if (!id.empty()) return "alb:" + source + ":" + id;
  const std::string titleKey = alnumKey(textField(entry, "title"));
  if (!titleKey.empty())
    return "alb:" + source + ":" + alnumKey(textField(entry, "artist")) + "|" + titleKey;
  return "alb:" + fallbackKey;
}

Json trackToJson(const Track& t) {
  return Json{{"source", t.source},
              {"id", t.id},
              {"title", t.title},
              {"artist", t.artist},
              {"artwork", t.artwork ? Json(*t.artwork) : Json(nullptr)},
              {"duration_sec", t.duration_sec}};
}

// The caller supplies the storage time. A missing artwork or year is written as null, and index is
// not written at all.
Json albumToJson(const AlbumInfo& a, int64_t storedAtMs) {
  Json tracks = Json::array();
  for (const Track& t : a.tracks) tracks.push_back(trackToJson(t));
  return Json{{"stored_at", storedAtMs},
              {"id", a.id},
              {"source", a.source},
              {"title", a.title},
              {"artist", a.artist},
              {"artwork", a.artwork ? Json(*a.artwork) : Json(nullptr)},
              {"year", a.year ? Json(*a.year) : Json(nullptr)},
              {"kind", a.kind},
              {"tracks", std::move(tracks)}};
}

// " EP " gives "ep"; a null pointer, a value that is not text and an unknown word such as
// "compilation" give "album".
std::string normaliseKind(const Json* kind) {
  std::string k =
      kind && kind->is_string() ? lowerText(trimText(kind->get<std::string>())) : "album";
  if (k == "ep" || k == "single") return k;
  return "album";
}

std::optional<int64_t> parsePositiveInt(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) {
    auto n = integerOf(value);
    if (n && *n > 0) return n;
    return std::nullopt;
  }
  if (value->is_string()) {
    const std::string t = trimText(value->get<std::string>());
    int64_t n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text has to be digits: " 12 " gives 12 after trimming, while "12 songs", "0" and a
    // number too large for int64_t give nothing.
    if (ec == std::errc() && p == t.data() + t.size() && !t.empty() && n > 0) return n;
  }
  return std::nullopt;
}

}  // namespace zevo::ui
