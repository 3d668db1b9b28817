// OfflineStore.listDownloads and the background repair of placeholder
// metadata.
#include <map>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/text_rules.h"

namespace zevo::ui {
namespace {

// One download on its way to becoming a track. `mark` means its metadata should be saved with
// rememberDownload, because it came from the folder or the library rather than from the core's
// index.
struct Row {
  std::string source, id, title, artist, artwork;
  double durationSec = 0;
  bool mark = false;
};

// Splits at the 0x1F separator and trims each part. Empty parts are kept so that positions stay
// fixed, and an empty line gives one empty field.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto at = line.find('\x1f', start);
    out.push_back(
        trimmedText(line.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

double parseDuration(const std::string& s) {
  try {
    std::size_t used = 0;
    const double d = std::stod(s, &used);
    // stod stops at the first character it can't read, so the length check rejects text such as
    // "12s". 0 stands for an unknown duration.
    return used == s.size() && std::isfinite(d) ? d : 0;
  } catch (...) {
    return 0;
  }
}

// Title, artist, artwork and a missing duration from the library's track.
void takeKnown(Row& r, const core::Track& k) {
  r.title = k.title;
  r.artist = k.artist;
  r.artwork = k.artwork.value_or("");
  if (!(r.durationSec > 0)) r.durationSec = k.duration_sec;
}

void showPlaceholder(Row& r) {
  r.title = i18n::translate("Скачанный трек");
  r.artist.clear();
}

}  // namespace

// Favourites are entered first and emplace never replaces, so a favourite's copy wins over a
// playlist's. Each query fails on its own, leaving whatever the other one found. `native` is held
// by reference and must outlive the task.
kit::Task<std::map<std::string, core::Track>> knownTrackMetadata(const OfflineNative& native) {
  std::map<std::string, core::Track> known;
  try {
    std::vector<core::Track> favourites = co_await native.favoriteTracks();
    for (auto& t : favourites) known[t.key()] = t;
  } catch (...) {
  }
  try {
    std::vector<core::Playlist> playlists = co_await native.myPlaylists();
    for (auto& p : playlists) {
      for (auto& t : p.tracks) known.emplace(t.key(), t);
    }
  } catch (...) {
  }
  co_return known;
}

// Collects rows from the core's index, then those found only in the folder index, and turns them
// into tracks in that order. Poor metadata is replaced on the way, and saving or recovering it
// runs in the background, so the caller doesn't wait for it.
kit::Task<std::vector<core::Track>> OfflineStore::listDownloads() {
  std::vector<core::Track> out;
  try {
    const std::string text = co_await native_.downloadsIndex();
    const auto folder = readIndex();
    // Points into `folder`, which must not change while this map is in use. Of duplicate keys the
    // first row counts.
    std::map<std::string, const FolderRow*> byKey;
    for (const auto& r : folder) byKey.emplace(trimmedText(r.source) + ":" + trimmedText(r.id), &r);
    // Filled at the first need and then reused, so one listing asks the library at most once, even
    // if it turns out empty.
    std::optional<std::map<std::string, core::Track>> known;
    std::set<std::string> seen;
    std::vector<Row> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
      auto end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      // Advanced before the checks below, so a skipped line can't be read again.
      start = end + 1;
      const auto f = fields(line);
      // The order is source, id, title, artist, artwork, duration. A line with fewer fields, or
      // without source or id, is dropped; further fields are ignored.
      if (f.size() < 6 || f[0].empty() || f[1].empty()) continue;
      const std::string key = f[0] + ":" + f[1];
      // The first row of a key wins, and the folder loop below uses the same set to skip tracks
      // already listed.
      if (!seen.insert(key).second) continue;
      Row r{f[0], f[1], f[2], f[3], f[4], parseDuration(f[5]), false};
      // Tries the folder's row first, as it is already loaded, then the library. If neither helps,
      // the row shows the placeholder title and stays unmarked, so that title is not saved.
      if (isPlaceholderTrackInfo(r.title, r.artist)) {
        auto hit = byKey.find(key);
        if (hit != byKey.end() && !trimmedText(hit->second->title).empty() &&
            !isPlaceholderTrackInfo(hit->second->title, hit->second->artist)) {
          r.title = hit->second->title;
          r.artist = hit->second->artist;
          if (r.artwork.empty()) r.artwork = hit->second->artwork;
          r.mark = true;
        } else {
          if (!known) known = co_await knownTrackMetadata(native_);
          if (auto k = known->find(key); k != known->end()) {
            takeKnown(r, k->second);
            r.mark = true;
          } else {
            showPlaceholder(r);
          }
        }
      }
      rows.push_back(std::move(r));
      if (end == text.size()) break;
    }
    for (const auto& fr : folder) {
      const std::string s = trimmedText(fr.source), id = trimmedText(fr.id);
      if (s.empty() || id.empty()) continue;
      const std::string key = s + ":" + id;
      if (!seen.insert(key).second) continue;
      Row r{s,
            id,
            trimmedText(fr.title),
            trimmedText(fr.artist),
            trimmedText(fr.artwork),
            fr.durationSec,
            false};
      if (r.title.empty() || isPlaceholderTrackInfo(r.title, r.artist)) {
        if (!known) known = co_await knownTrackMetadata(native_);
        if (auto k = known->find(key); k != known->end()) takeKnown(r, k->second);
      }
      if (r.title.empty() || isPlaceholderTrackInfo(r.title, r.artist)) {
        showPlaceholder(r);
      } else {
        // The track is not in the core's index, so it is marked even when its metadata needed no
        // replacement.
        r.mark = true;
      }
      rows.push_back(std::move(r));
    }
    for (auto& r : rows) {
      core::Track t;
      try {
        std::optional<std::string> art;
        if (!r.artwork.empty()) art = r.artwork;
        t = co_await native_.trackFromLink(r.source, r.id, r.title, r.artist, art);
      } catch (...) {
        // One track that can't be rebuilt doesn't lose the list: it is made from the row alone,
        // and the steps below try to fill its link and duration.
        t = core::Track{r.source, r.id, r.title, r.artist, std::nullopt, 0, ""};
        if (!r.artwork.empty()) t.artwork = r.artwork;
      }
      // An id the core does not rebuild (none of the providers' own): the
      // library's own copy of the track knows where it plays.
      if (t.url.empty() && r.source != "local") {
        if (!known) known = co_await knownTrackMetadata(native_);
        if (auto k = known->find(r.source + ":" + r.id); k != known->end()) t.url = k->second.url;
      }
      // The row's duration only fills a gap; one already set by the core is kept.
      if (r.durationSec > 0 && !(t.duration_sec > 0)) t.duration_sec = r.durationSec;
      if (r.mark) {
        // The lambda captures nothing and takes copies as parameters, which live in the
        // coroutine's frame. Captures would die with the temporary lambda while the coroutine is
        // still suspended. A failed save is ignored and doesn't affect the list.
        kit::spawn([](OfflineNative n, core::Track track) -> kit::Task<void> {
          try {
            co_await n.rememberDownload(track);
          } catch (...) {
          }
        }(native_, t));
      }
      out.push_back(std::move(t));
    }
  } catch (...) {
    // Any error not caught further in gives an empty list, even if some tracks were already built.
    co_return std::vector<core::Track>{};
  }
  if (!out.empty()) {
    kit::spawn(addTracksToOfflineIndex(out));
    std::vector<core::Track> candidates;
    for (const auto& t : out) {
      // Skips local tracks and those whose key is already in recoveryAttempted_. Of the rest, a
      // placeholder title, including the translated one set by showPlaceholder, or an absent
      // artwork makes a track a candidate.
      if (t.source == "local" || recoveryAttempted_.contains(t.key())) continue;
      if (isPlaceholderTrackInfo(t.title, t.artist) ||
          t.title == i18n::translate("Скачанный трек") || !t.artwork || t.artwork->empty())
        candidates.push_back(t);
    }
    if (!candidates.empty()) kit::spawn(recoverMetadata(std::move(candidates)));
  }
  co_return out;
}

}  // namespace zevo::ui
