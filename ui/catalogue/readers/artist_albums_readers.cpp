/*
 * Turns service, iTunes and Deezer answers into one ArtistAlbum shape and joins them into a single
 * sorted list. Outside artists are matched by catalogueArtistKey, releases by the alnumKey of
 * their title. pickDeezerArtist yields the id and name of one artist, and readDeezerArtistAlbums
 * takes the artist's name from its caller. combineArtistAlbums runs last and shares one list of
 * seen title keys between its merges, so the order of the merges decides which catalogue's entry
 * survives.
 */
#include "ui/catalogue/readers/artist_albums_readers.h"

#include <glib.h>

#include <algorithm>
#include <charconv>

#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

// Only the first four characters count: "2019-05-01" gives 2019. "19-05" fails because parsing
// stops at the dash, and years up to 1900 count as unknown.
std::optional<int> yearPrefix(const std::string& date) {
  const std::string d = trimText(date);
  if (d.size() < 4) return std::nullopt;
  int y = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + 4, y);
  if (ec != std::errc() || p != d.data() + 4 || y < 1901) return std::nullopt;
  return y;
}

std::optional<std::string> nonEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

std::string replaceAllOf(std::string s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, as it would match at every step.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

// A lower rank sorts earlier. Custom comes before the kind is looked at, so a custom single still
// precedes a catalogue album.
int rankOf(const ArtistAlbum& a) {
  if (a.custom) return 0;
  if (a.kind == "album") return 1;
  if (a.kind == "ep") return 2;
  return 3;
}

}  // namespace

// "AC/DC" and "ac dc" both become "acdc". A name written wholly in another script gives an empty
// key, for which the iTunes and Deezer artist readers return nothing. "ё" is folded first because
// its code point lies outside the а–я range tested below.
std::string catalogueArtistKey(std::string_view name) {
  const std::string low = foldYo(lowerText(trimText(name)));
  std::string out;
  const char* p = low.c_str();
  while (*p) {
    const gunichar c = g_utf8_get_char(p);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 0x430 && c <= 0x44F)) {
      char buf[6];
      // g_unichar_to_utf8 writes up to six bytes and no terminating null, so its returned length
      // has to bound the append.
      out.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
    }
    p = g_utf8_next_char(p);
  }
  return out;
}

std::vector<ArtistAlbum> parseServiceAlbums(const Json& answer) {
  std::vector<ArtistAlbum> out;
  const Json* albums = listField(answer, "albums");
  if (!albums) return out;
  for (const Json& m : *albums) {
    if (!m.is_object()) continue;
    const Json* title = fieldOf(m, "title");
    if (!title || !title->is_string()) continue;
    ArtistAlbum a;
    a.title = trimText(title->get<std::string>());
    if (a.title.empty()) continue;
    const std::string id = trimText(textField(m, "id"));
    std::string source = lowerText(trimText(textField(m, "source")));
    // An entry without a source counts as custom, which also sets the custom flag below and so
    // moves it to the front of the list.
    if (source.empty()) source = "custom";
    const Json* catalog = fieldOf(m, "catalog_id");
    if (!catalog || catalog->is_null()) catalog = fieldOf(m, "catalogId");
    // The catalogue id is read under either spelling, and the entry's own id stands in when both
    // are missing or null.
    std::string catalogId = catalog && !catalog->is_null() ? trimText(textOf(catalog)) : id;
    a.source = source;
    a.artist = trimText(textField(m, "artist"));
    a.artwork = nonEmpty(trimText(textField(m, "artwork")));
    // The cap is applied while the value is still 64 bits wide, so a huge number can't wrap when
    // narrowed to int.
    if (auto y = parsePositiveInt(fieldOf(m, "year")))
      a.year = static_cast<int>(std::min<int64_t>(*y, 99999));
    a.kind = normaliseKind(fieldOf(m, "kind"));
    const Json* custom = fieldOf(m, "custom");
    a.custom = (custom && custom->is_boolean() && custom->get<bool>()) || source == "custom";
    // An entry with id "12" has the key "12". Without an id, source "deezer" and catalogue id "77"
    // give "deezer:77", and without either the title key follows the source.
    a.key = !id.empty() ? id : source + ":" + (catalogId.empty() ? alnumKey(a.title) : catalogId);
    a.id = !catalogId.empty() ? catalogId : a.key;
    // The full map is kept only when it brings tracks, so an empty album field means the service
    // sent no track list.
    if (const Json* tracks = listField(m, "tracks"); tracks && !tracks->empty()) a.album = m;
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<ArtistAlbum> readItunesArtistAlbums(const Json& answer, std::string_view name) {
  std::vector<ArtistAlbum> out;
  const std::string key = catalogueArtistKey(name);
  const Json* results = listField(answer, "results");
  if (key.empty() || !results) return out;
  std::vector<std::string> seen;
  for (const Json& m : *results) {
    if (!m.is_object()) continue;
    const std::string artist = trimText(textField(m, "artistName"));
    // Whole keys are compared, so a release credited to the artist together with a guest is left
    // out.
    if (catalogueArtistKey(artist) != key) continue;
    auto collection = integerField(m, "collectionId");
    const std::string title = trimText(textField(m, "collectionName"));
    if (!collection || title.empty()) continue;
    const std::string titleKey = alnumKey(title);
    // The first entry of a title key wins, and later editions whose titles give the same key are
    // dropped.
    if (titleKey.empty() || std::find(seen.begin(), seen.end(), titleKey) != seen.end()) continue;
    seen.push_back(titleKey);
    auto count = integerField(m, "trackCount");
    std::string art = trimText(textField(m, "artworkUrl100"));
    if (art.empty()) art = trimText(textField(m, "artworkUrl60"));
    art = replaceAllOf(replaceAllOf(art, "/100x100bb.", "/600x600bb."), "/60x60bb.", "/600x600bb.");
    const std::string lowTitle = lowerText(title);
    ArtistAlbum a;
    a.key = "itunes:" + std::to_string(*collection);
    a.source = "itunes";
    a.id = std::to_string(*collection);
    a.title = title;
    a.artist = artist;
    a.artwork = nonEmpty(art);
    a.year = yearPrefix(textField(m, "releaseDate"));
    // The single test runs first: a title with "- EP" and 2 tracks is a single, a plain title with
    // 5 tracks an EP, one with 7 an album. Without a track count the title alone decides.
    if (lowTitle.find("- single") != std::string::npos || (count && *count <= 2))
      a.kind = "single";
    else if (lowTitle.find("- ep") != std::string::npos || (count && *count <= 6))
      a.kind = "ep";
    else
      a.kind = "album";
    out.push_back(std::move(a));
  }
  return out;
}

std::optional<DeezerArtist> pickDeezerArtist(const Json& answer, std::string_view name) {
  const std::string key = catalogueArtistKey(name);
  const Json* data = listField(answer, "data");
  if (key.empty() || !data) return std::nullopt;
  const Json* best = nullptr;
  // Starting below zero lets an artist without a fan count, read as 0, still be picked. On equal
  // counts the earlier entry stays.
  int64_t bestFans = -1;
  for (const Json& m : *data) {
    if (!m.is_object() || catalogueArtistKey(trimText(textField(m, "name"))) != key) continue;
    const int64_t fans = integerField(m, "nb_fan").value_or(0);
    if (fans > bestFans) {
      best = &m;
      bestFans = fans;
    }
  }
  if (!best) return std::nullopt;
  // If the chosen artist has no id the result is empty; the next best one is not tried.
  auto id = integerField(*best, "id");
  if (!id) return std::nullopt;
  std::string artist = trimText(textField(*best, "name"));
  if (artist.empty()) artist = trimText(name);
  return DeezerArtist{*id, artist};
}

std::vector<ArtistAlbum> readDeezerArtistAlbums(const Json& answer, std::string_view artistText) {
  std::vector<ArtistAlbum> out;
  const Json* data = listField(answer, "data");
  if (!data) return out;
  std::vector<std::string> seen;
  for (const Json& m : *data) {
    if (!m.is_object()) continue;
    auto id = integerField(m, "id");
    const std::string title = trimText(textField(m, "title"));
    if (!id || title.empty()) continue;
    const Json* type = fieldOf(m, "record_type");
    const std::string record = type && !type->is_null() ? lowerText(textOf(type)) : "album";
    // Compilations are skipped before their title key is recorded, so one can't hide an album of
    // the same title further down.
    if (record == "compile") continue;
    const std::string titleKey = alnumKey(title);
    if (titleKey.empty() || std::find(seen.begin(), seen.end(), titleKey) != seen.end()) continue;
    seen.push_back(titleKey);
    std::string art;
    // The first cover field that is not empty wins, so the order of the names is the order of
    // preference.
    for (const char* k : {"cover_xl", "cover_big", "cover_medium"}) {
      art = trimText(textField(m, k));
      if (!art.empty()) break;
    }
    ArtistAlbum a;
    a.key = "deezer:" + std::to_string(*id);
    a.source = "deezer";
    a.id = std::to_string(*id);
    a.title = title;
    a.artist = std::string(artistText);
    a.artwork = nonEmpty(art);
    a.year = yearPrefix(textField(m, "release_date"));
    a.kind = record == "ep" ? "ep" : record == "single" ? "single" : "album";
    out.push_back(std::move(a));
  }
  return out;
}

// Duplicates are checked against seenKeys alone, not against the contents of into, so both have to
// be passed on together from one call to the next.
void mergeArtistAlbums(std::vector<ArtistAlbum>& into, std::vector<std::string>& seenKeys,
                       const std::vector<ArtistAlbum>& offered) {
  for (const ArtistAlbum& a : offered) {
    const std::string k = alnumKey(a.title);
    if (k.empty() || std::find(seenKeys.begin(), seenKeys.end(), k) != seenKeys.end()) continue;
    seenKeys.push_back(k);
    into.push_back(a);
  }
}

// A missing year counts as 0 and sorts behind dated releases of the same rank. Equal entries
// compare false both ways, as std::stable_sort requires.
bool compareArtistAlbums(const ArtistAlbum& a, const ArtistAlbum& b) {
  const int ra = rankOf(a), rb = rankOf(b);
  if (ra != rb) return ra < rb;
  return a.year.value_or(0) > b.year.value_or(0);
}

std::vector<ArtistAlbum> combineArtistAlbums(const std::vector<ArtistAlbum>& service,
                                             const std::vector<ArtistAlbum>& deezer,
                                             const std::vector<ArtistAlbum>* itunes) {
  std::vector<ArtistAlbum> custom, other, out;
  for (const auto& a : service) (a.custom ? custom : other).push_back(a);
  std::vector<std::string> seen;
  mergeArtistAlbums(out, seen, custom);
  mergeArtistAlbums(out, seen, other);
  mergeArtistAlbums(out, seen, deezer);
  // A single service or Deezer entry is enough to leave iTunes out, and a null pointer means there
  // is no iTunes list.
  if (out.empty() && itunes) mergeArtistAlbums(out, seen, *itunes);
  // The stable sort keeps the merge order among equals. Cutting after it drops the lowest ranked
  // entries: of 40, the last 8 go.
  std::stable_sort(out.begin(), out.end(), compareArtistAlbums);
  if (out.size() > kMaxArtistAlbums) out.resize(kMaxArtistAlbums);
  return out;
}

}  // namespace zevo::ui
