/*
 * Keeps the library's tile arrangement (order, pins, counts, covers, view and the favourites look)
 * in memory and mirrors it to the settings store. load() fills the fields once, and the coroutines
 * that edit them await it first, so that a late read can't overwrite an edit. Local edits end in
 * persist(), which writes the separate "tiles_*" keys, then the combined "tiles_layout_v1"
 * document, then calls onChanged; applySyncDocument() takes such a document in and stops at
 * save(). A generation number, raised by reset(), lets a read that was suspended meanwhile drop
 * its results.
 */
#include "ui/library/tiles_layout.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "toolkit/async/completer.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kJsonDepth = 32;
// Exclusive bound, in bytes: an id of 63 bytes is taken from a synced document, one of 64 is
// skipped.
constexpr std::size_t kMaxSyncedIdLength = 64;

// Parses outside text with a depth limit; none when it is not JSON or nests
// deeper than any document we write.
std::optional<Json> parseBounded(const std::string& text) {
  int depth = 0;
  bool tooDeep = false;
  // Counts open objects and arrays itself: the 33rd nested level sets `tooDeep`. The flag never
  // goes back, so the callback refuses whatever follows.
  Json::parser_callback_t limit = [&](int d, Json::parse_event_t event, Json&) {
    (void)d;
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (++depth > kJsonDepth) tooDeep = true;
    } else if (event == Json::parse_event_t::object_end ||
               event == Json::parse_event_t::array_end) {
      --depth;
    }
    return !tooDeep;
  };
  // The last argument turns exceptions off; malformed text gives a discarded value instead.
  Json j = Json::parse(text, limit, false);
  // A refusing callback makes the parser drop values, not fail, so what is left could look like a
  // valid but shortened document. Testing `tooDeep` as well rejects it whole.
  if (j.is_discarded() || tooDeep) return std::nullopt;
  return j;
}

// One element that is not a string rejects the whole list: ["a", 1] gives none, not ["a"]. The
// synced document is read more leniently, by shortTexts.
std::optional<std::vector<std::string>> textArray(const Json& j) {
  if (!j.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const Json& e : j) {
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.get<std::string>());
  }
  return out;
}

bool isIconKey(std::string_view icon) {
  const auto& keys = favouriteTileIconKeys();
  return std::find(keys.begin(), keys.end(), icon) != keys.end();
}

std::string compact(const Json& j) {
  return j.dump();
}

Json arrayOf(const std::vector<std::string>& ids) {
  Json a = Json::array();
  for (const auto& id : ids) a.push_back(id);
  return a;
}

std::string favText(const TilesLayout& l) {
  Json fav = Json::object();
  fav["icon"] = l.favIcon;
  fav["style"] = l.favStyle;
  fav["cover"] = l.favCover.value_or("");
  return compact(fav);
}

// The ordered JSON type keeps insertion order, so the counts come back from the store in the order
// they were given. updateCounts() compares them as a sequence and relies on that.
std::string countsText(const std::vector<std::pair<std::string, long long>>& counts) {
  Json c = Json::object();
  for (const auto& [id, n] : counts) c[id] = n;
  return compact(c);
}

std::string coversText(const std::map<std::string, std::string>& covers) {
  Json c = Json::object();
  for (const auto& [id, cover] : covers) c[id] = cover;
  return compact(c);
}

// Owns the task by value, so it stays alive for as long as this detached coroutine runs.
kit::Task<void> ignoreFailure(kit::Task<void> t) {
  try {
    co_await std::move(t);
  } catch (...) {
  }
}

SettingsStore*& testStore() {
  static SettingsStore* store = nullptr;
  return store;
}

}  // namespace

// The order here is the order of the cells in the style sheet, and membership decides whether a
// stored or synced icon is accepted.
const std::vector<std::string>& favouriteTileIconKeys() {
  static const std::vector<std::string> keys = {
      "favorite", "local_fire_department", "star", "auto_awesome", "bolt", "headphones", "album",
      "diamond"};
  return keys;
}

const std::vector<std::string>& tileStylePresets() {
  static const std::vector<std::string> presets = {"accent", "violet",  "indigo", "ocean",
                                                   "teal",   "emerald", "lime",   "amber",
                                                   "sunset", "crimson", "rose",   "obsidian"};
  return presets;
}

// Accepts a preset key or "#" with exactly six hex digits in either case: "#A1b2C3" passes, "#fff"
// fails on its length and "blue" on both tests.
bool isValidAccentId(std::string_view style) {
  const auto& p = tileStylePresets();
  if (std::find(p.begin(), p.end(), style) != p.end()) return true;
  if (style.size() != 7 || style[0] != '#') return false;
  return std::all_of(style.begin() + 1, style.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Gives one spelling per colour, so styles can be compared as text: "#FF8800" becomes "#ff8800", a
// preset stays as it is, and none or an invalid value becomes "accent".
std::string normalizeAccentId(const std::optional<std::string>& style) {
  if (!style || !isValidAccentId(*style)) return "accent";
  std::string s = *style;
  if (s[0] == '#') {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}

// Tells covers that mean something on other devices from files of this one. toJson() and
// applySyncDocument() both use it, so what is not sent out is also not wiped by what comes in.
bool isRemoteCover(std::string_view cover) {
  return cover.starts_with("https://") || cover.starts_with("http://") ||
         cover.starts_with("/avatars/");
}

std::string tilesOrderText(const std::vector<std::string>& ids) {
  return compact(arrayOf(ids));
}

TilesLayout& TilesLayout::shared() {
  static TilesLayout layout;
  return layout;
}

void TilesLayout::useStoreForTesting(SettingsStore* store) {
  testStore() = store;
  // Drops the values read from the previous store, so the next load() reads from the new one.
  shared().reset();
}

// The instance's own store comes first, then the one set for tests, then the platform's.
SettingsStore& TilesLayout::store() {
  if (store_) return *store_;
  if (testStore()) return *testStore();
  return nativeSettings();
}

bool TilesLayout::isPinned(std::string_view id) const {
  return std::find(pinned.begin(), pinned.end(), id) != pinned.end();
}

std::optional<std::string> TilesLayout::coverFor(std::string_view id) const {
  auto it = covers.find(std::string(id));
  if (it == covers.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// None means that the id has no count yet, which updateCounts() treats differently from a count of
// 0.
std::optional<long long> TilesLayout::countOf(std::string_view id) const {
  for (const auto& [k, n] : counts) {
    if (k == id) return n;
  }
  return std::nullopt;
}

// Order, counts and extra keys are left out. readStore() asks this to decide whether there is a
// look worth writing as a first document.
bool TilesLayout::hasDefaultLook() const {
  return pinned.empty() && !favCover && covers.empty() && favIcon == "favorite" &&
         favStyle == "accent" && view == "grid";
}

kit::Task<void> TilesLayout::load() {
  if (loaded && !reading_) co_return;
  // A read is under way: wait for it and don't start a second. The future is taken before the
  // completer moves into the list.
  if (reading_) {
    kit::Completer<void> done;
    kit::Future<void> f = done.future();
    waiters_.push_back(std::move(done));
    co_await std::move(f);
    co_return;
  }
  // Both flags are set before the first suspension, so a caller arriving during the read takes the
  // waiting branch above.
  loaded = true;
  reading_ = true;
  const int generation = generation_;
  try {
    co_await readStore();
  } catch (...) {
  }
  // A reset() during the read has already cleared the flag, and a newer load may have set it
  // again, so an older run leaves it alone.
  if (generation == generation_) reading_ = false;
  auto waiters = std::move(waiters_);
  waiters_.clear();
  for (auto& w : waiters) w.complete();
}

kit::Task<void> TilesLayout::readStore() {
  SettingsStore& s = store();
  const int generation = generation_;
  // A failed read counts as a missing key, so one bad key doesn't stop the rest. The lambda is a
  // coroutine that uses its capture after suspending; it is kept in a local so that it outlives
  // the awaits.
  auto read = [&s](std::string key) -> kit::Task<std::optional<std::string>> {
    try {
      co_return co_await s.get(std::move(key));
    } catch (...) {
      co_return std::nullopt;
    }
  };
  // Lists: the first failure ends the block.
  do {
    std::optional<std::string> raw = co_await read("tiles_order");
    // A missing key reads as an empty list and the block goes on; text that doesn't parse ends it.
    // A field is assigned after its own text has been checked, so a broken "tiles_pinned" keeps
    // the order just read and leaves pins and counts as they were.
    std::optional<Json> j = parseBounded(raw.value_or("[]"));
    auto ids = j ? textArray(*j) : std::nullopt;
    if (!ids || generation != generation_) break;
    order = std::move(*ids);
    raw = co_await read("tiles_pinned");
    j = parseBounded(raw.value_or("[]"));
    ids = j ? textArray(*j) : std::nullopt;
    if (!ids || generation != generation_) break;
    pinned.clear();
    for (auto& id : *ids) {
      // Drops repeats while keeping the first position: ["a","b","a"] gives a, b.
      if (!isPinned(id)) pinned.push_back(std::move(id));
    }
    raw = co_await read("tiles_counts");
    j = parseBounded(raw.value_or("{}"));
    if (!j || !j->is_object() || generation != generation_) break;
    std::vector<std::pair<std::string, long long>> c;
    bool ok = true;
    for (auto it = j->begin(); it != j->end(); ++it) {
      // A single value that is not an integer rejects all counts: {"a":1,"b":1.5} leaves `counts`
      // unchanged.
      if (!it.value().is_number_integer()) {
        ok = false;
        break;
      }
      c.emplace_back(it.key(), it.value().get<long long>());
    }
    if (ok) counts = std::move(c);
  } while (false);
  if (generation != generation_) co_return;

  if (std::optional<std::string> raw = co_await read("tiles_fav"); raw && !raw->empty()) {
    std::optional<Json> j = parseBounded(*raw);
    // Missing, text and null are all accepted; a number or object in one field rejects the whole
    // record. contains() has to come first, since indexing a const object by a missing key is
    // undefined.
    auto textOrNull = [](const Json& o, const char* k) {
      return !o.contains(k) || o[k].is_string() || o[k].is_null();
    };
    if (j && j->is_object() && textOrNull(*j, "icon") && textOrNull(*j, "style") &&
        textOrNull(*j, "cover") && generation == generation_) {
      auto textAt = [&](const char* k) -> std::optional<std::string> {
        if (j->contains(k) && (*j)[k].is_string()) return (*j)[k].get<std::string>();
        return std::nullopt;
      };
      // An unknown icon or style keeps the current value, whereas a missing or empty cover clears
      // the cover.
      if (auto icon = textAt("icon"); icon && isIconKey(*icon)) favIcon = *icon;
      if (auto style = textAt("style"); style && isValidAccentId(*style))
        favStyle = normalizeAccentId(style);
      auto cover = textAt("cover");
      favCover = cover && !cover->empty() ? cover : std::nullopt;
    }
  }
  if (std::optional<std::string> raw = co_await read("tiles_covers"); raw && !raw->empty()) {
    std::optional<Json> j = parseBounded(*raw);
    if (j && j->is_object() && generation == generation_) {
      covers.clear();
      for (auto it = j->begin(); it != j->end(); ++it) {
        if (it.value().is_string() && !it.value().get<std::string>().empty())
          covers[it.key()] = it.value().get<std::string>();
      }
    }
  }
  std::optional<std::string> storedView = co_await read("tiles_view");
  if (generation != generation_) co_return;
  if (storedView && (*storedView == "list" || *storedView == "grid")) view = *storedView;
  try {
    std::optional<std::string> raw = co_await read("tiles_layout_v1");
    if (generation != generation_) co_return;
    if (raw && !raw->empty()) {
      if (std::optional<Json> j = parseBounded(*raw); j && j->is_object()) {
        // Keys this class doesn't handle are kept aside and written back by toJson(), so that they
        // survive a round trip through this device.
        extra = Json::object();
        for (auto it = j->begin(); it != j->end(); ++it) {
          const std::string& k = it.key();
          if (k != "order" && k != "pinned" && k != "fav" && k != "covers" && k != "view")
            extra[k] = it.value();
        }
        // The separate "tiles_view" key wins; the document's view counts only when that key is
        // missing or empty.
        if ((!storedView || storedView->empty()) && j->contains("view") &&
            (*j)["view"].is_string()) {
          const std::string v = (*j)["view"].get<std::string>();
          if (v == "list" || v == "grid") view = v;
        }
      }
    } else if (!hasDefaultLook()) {
      // No document is stored yet but the look has been changed, so the first document is made
      // from the separate keys just read.
      co_await store().set("tiles_layout_v1", toJsonText());
    }
  } catch (...) {
  }
}

Json TilesLayout::toJson() const {
  Json doc = Json::object();
  for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
  doc["order"] = arrayOf(order);
  doc["pinned"] = arrayOf(pinned);
  Json fav = Json::object();
  fav["icon"] = isIconKey(favIcon) ? favIcon : "favorite";
  fav["style"] = normalizeAccentId(favStyle);
  // A cover that exists only on this device goes out as an empty text. The receiving side takes
  // that as "no remote cover" and keeps a local one.
  fav["cover"] = favCover && isRemoteCover(*favCover) ? *favCover : "";
  doc["fav"] = std::move(fav);
  Json c = Json::object();
  for (const auto& [id, cover] : covers) {
    if (isRemoteCover(cover)) c[id] = cover;
  }
  doc["covers"] = std::move(c);
  doc["view"] = view == "list" ? "list" : "grid";
  return doc;
}

std::string TilesLayout::toJsonText() const {
  return compact(toJson());
}

// Writes the keys one after another; a failure ends the sequence and reaches the caller. A text is
// built just before its own write, after the earlier awaits.
kit::Task<void> TilesLayout::save() {
  SettingsStore& s = store();
  co_await s.set("tiles_order", tilesOrderText(order));
  co_await s.set("tiles_pinned", tilesOrderText(pinned));
  co_await s.set("tiles_counts", countsText(counts));
  co_await s.set("tiles_fav", favText(*this));
  co_await s.set("tiles_covers", coversText(covers));
  co_await s.set("tiles_view", view == "list" ? "list" : "grid");
}

// The order matters: onChanged is called once both forms are stored, and not at all when a write
// fails.
kit::Task<void> TilesLayout::persist() {
  co_await save();
  co_await store().set("tiles_layout_v1", toJsonText());
  if (onChanged) onChanged();
}

void TilesLayout::writeLater(std::string key, std::string value) {
  kit::spawn(ignoreFailure(store().set(std::move(key), std::move(value))));
}

void TilesLayout::saveLater() {
  kit::spawn(ignoreFailure(save()));
}

// Moves new tiles and unpinned ones whose count grew to the front, around the pinned ones. With
// order a, b, c, d, b pinned, c rising from 3 to 5 and a new e, `forward` is c, e; a, b, d stay,
// with b at index 1; the result is c, b, e, a, d. Ids absent from `fresh` drop out.
std::vector<std::string> TilesLayout::updateCounts(
    const std::vector<std::pair<std::string, long long>>& fresh) {
  std::set<std::string> keys;
  for (const auto& [id, n] : fresh) keys.insert(id);
  std::vector<std::string> kept;
  for (const auto& id : order) {
    // The second test removes repeats from the stored order, so a tile is listed once.
    if (keys.count(id) && std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
  }
  std::vector<std::string> forward;
  for (const auto& [id, n] : fresh) {
    const bool known = std::find(kept.begin(), kept.end(), id) != kept.end();
    if (!known) {
      // countOf() still reads the old counts, which are replaced further down. With no old count
      // the comparison is n > n, so a tile seen for the first time with a count doesn't jump.
      forward.push_back(id);
    } else if (!isPinned(id) && n > countOf(id).value_or(n)) {
      forward.push_back(id);
    }
  }
  std::vector<std::string> next = kept;
  if (!forward.empty()) {
    // Pinned indexes are measured after the moving tiles are taken out, so they refer to the tiles
    // that stay.
    for (const auto& id : forward) std::erase(kept, id);
    std::map<std::size_t, std::string> pinnedAt;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (isPinned(kept[i])) {
        pinnedAt[i] = kept[i];
      } else {
        rest.push_back(kept[i]);
      }
    }
    std::vector<std::string> fill = forward;
    fill.insert(fill.end(), rest.begin(), rest.end());
    const std::size_t total = fill.size() + pinnedAt.size();
    next.clear();
    std::size_t f = 0;
    for (std::size_t i = 0; i < total; ++i) {
      if (auto it = pinnedAt.find(i); it != pinnedAt.end()) {
        next.push_back(it->second);
      } else if (f < fill.size()) {
        next.push_back(fill[f++]);
      }
    }
    // A pinned index beyond the end (the list shrank) still keeps the tile.
    for (const auto& [i, id] : pinnedAt) {
      if (std::find(next.begin(), next.end(), id) == next.end()) next.push_back(id);
    }
  }
  // Has to be worked out before the assignment below. The comparison covers the order of the pairs
  // as well as their numbers.
  const bool countsChanged = fresh != counts;
  counts = fresh;
  const std::size_t pinnedBefore = pinned.size();
  std::erase_if(pinned, [&](const std::string& id) { return !keys.count(id); });
  const bool orderChanged = next != order;
  order = next;
  // Unchanged data causes no write, and changed counts alone rewrite one key. Nothing here calls
  // onChanged, so a refresh of counts isn't announced as an edit by the user.
  if (pinned.size() != pinnedBefore || orderChanged) {
    saveLater();
  } else if (countsChanged) {
    writeLater("tiles_counts", countsText(counts));
  }
  return order;
}

kit::Task<void> TilesLayout::removeTile(std::string id) {
  co_await load();
  if (auto it = std::find(order.begin(), order.end(), id); it != order.end()) order.erase(it);
  std::erase(pinned, id);
  std::erase_if(counts, [&](const auto& c) { return c.first == id; });
  covers.erase(id);
  co_await persist();
}

// None and an empty text both remove the cover.
kit::Task<void> TilesLayout::setCover(std::string id, std::optional<std::string> cover) {
  co_await load();
  if (cover && !cover->empty()) {
    covers[id] = *cover;
  } else {
    covers.erase(id);
  }
  co_await persist();
}

kit::Task<void> TilesLayout::setFavouriteTile(FavouriteTile look) {
  co_await load();
  if (look.icon && isIconKey(*look.icon)) favIcon = *look.icon;
  if (look.style && isValidAccentId(*look.style)) favStyle = normalizeAccentId(look.style);
  // A look without a cover clears the current one even when clearCover isn't set, so a caller that
  // wants to keep the cover must pass it again. Unset or invalid icons and styles, by contrast,
  // are left as they are.
  if (look.clearCover || !look.cover || look.cover->empty()) {
    favCover.reset();
  } else {
    favCover = look.cover;
  }
  co_await persist();
}

kit::Task<void> TilesLayout::resetFavouriteTile() {
  co_await load();
  favIcon = "favorite";
  favStyle = "accent";
  favCover.reset();
  co_await persist();
}

kit::Task<void> TilesLayout::togglePinned(std::string id) {
  co_await load();
  if (isPinned(id)) {
    std::erase(pinned, id);
  } else {
    pinned.push_back(id);
  }
  co_await persist();
}

kit::Task<void> TilesLayout::setView(std::string wanted) {
  co_await load();
  // Anything but "list" means the grid; asking for the view already shown writes nothing.
  const std::string v = wanted == "list" ? "list" : "grid";
  if (v == view) co_return;
  view = v;
  co_await persist();
}

kit::Task<void> TilesLayout::toggleView() {
  co_await load();
  co_await setView(view == "list" ? "grid" : "list");
}

// Merges a document from outside. A top-level field that is missing or of the wrong type keeps its
// present value, except that the extra keys are replaced as a set; text that is not an object
// changes nothing.
kit::Task<void> TilesLayout::applySyncDocument(std::string text) {
  co_await load();
  std::optional<Json> j = parseBounded(text);
  if (!j || !j->is_object()) co_return;
  extra = Json::object();
  for (auto it = j->begin(); it != j->end(); ++it) {
    const std::string& k = it.key();
    if (k != "order" && k != "pinned" && k != "fav" && k != "covers" && k != "view")
      extra[k] = it.value();
  }
  auto shortTexts = [](const Json& a) {
    std::vector<std::string> out;
    for (const Json& e : a) {
      if (e.is_string() && e.get<std::string>().size() < kMaxSyncedIdLength)
        out.push_back(e.get<std::string>());
    }
    return out;
  };
  if (j->contains("order") && (*j)["order"].is_array()) order = shortTexts((*j)["order"]);
  if (j->contains("pinned") && (*j)["pinned"].is_array()) {
    pinned.clear();
    for (auto& id : shortTexts((*j)["pinned"])) {
      if (!isPinned(id)) pinned.push_back(std::move(id));
    }
  }
  if (j->contains("fav") && (*j)["fav"].is_object()) {
    const Json& fav = (*j)["fav"];
    const std::string icon = fav.contains("icon") && fav["icon"].is_string()
                                 ? fav["icon"].get<std::string>()
                                 : std::string();
    // An unknown icon falls back to the default here, while readStore() keeps the current one.
    favIcon = isIconKey(icon) ? icon : "favorite";
    std::optional<std::string> style;
    if (fav.contains("style") && fav["style"].is_string()) style = fav["style"].get<std::string>();
    favStyle = normalizeAccentId(style);
    if (fav.contains("cover") && fav["cover"].is_string()) {
      const std::string cover = fav["cover"].get<std::string>();
      if (isRemoteCover(cover)) {
        favCover = cover;
      } else if (cover.empty() && favCover && isRemoteCover(*favCover)) {
        favCover.reset();
      }
    }
  }
  if (j->contains("covers") && (*j)["covers"].is_object()) {
    // The document decides on all remote covers, so those it no longer lists go. Local files stay
    // unless it has a remote cover for the same id.
    std::erase_if(covers, [](const auto& c) { return isRemoteCover(c.second); });
    const Json& c = (*j)["covers"];
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.value().is_string() && isRemoteCover(it.value().get<std::string>()))
        covers[it.key()] = it.value().get<std::string>();
    }
  }
  if (j->contains("view") && (*j)["view"].is_string()) {
    const std::string v = (*j)["view"].get<std::string>();
    if (v == "list" || v == "grid") view = v;
  }
  // Stops at save() and not persist(), so that taking in a document doesn't call onChanged as a
  // local edit would.
  co_await save();
}

void TilesLayout::reset() {
  order.clear();
  pinned.clear();
  counts.clear();
  favIcon = "favorite";
  favStyle = "accent";
  favCover.reset();
  covers.clear();
  view = "grid";
  extra = Json::object();
  loaded = false;
  reading_ = false;
  // Makes a suspended readStore() see that its generation is over, so it doesn't put old values
  // into the cleared fields.
  ++generation_;
  // Callers waiting in load() are released and go on with the defaults. The list is moved out
  // first, so the loop runs over one that a resumed caller can't add to.
  auto waiters = std::move(waiters_);
  waiters_.clear();
  for (auto& w : waiters) w.complete();
}

}  // namespace zevo::ui
