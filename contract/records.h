#pragma once
// Argument and result records of the native API. Each record lists its fields
// in wire order through fields(); the codecs of both sides walk that tuple, so
// the order here IS the byte order on the wire. Header-only: the UI binding
// includes it without linking the core.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "contract/track.h"

#define ZEVO_RECORD_FIELDS(...)                                   \
  auto fields() & { return std::tie(__VA_ARGS__); }               \
  auto fields() const& { return std::tie(__VA_ARGS__); }

namespace zevo::core {

struct Playlist {
  std::string id;
  std::string name;
  std::vector<Track> tracks;
  ZEVO_RECORD_FIELDS(id, name, tracks)
  bool operator==(const Playlist&) const = default;
};

struct FollowedArtist {
  std::string source;
  std::string name;
  std::optional<std::string> avatar;
  ZEVO_RECORD_FIELDS(source, name, avatar)
  bool operator==(const FollowedArtist&) const = default;
};

// One row of top_artists: an artist and how many listens it has.
struct ArtistCount {
  std::string name;
  int32_t count = 0;
  ZEVO_RECORD_FIELDS(name, count)
  bool operator==(const ArtistCount&) const = default;
};

// Files in a folder (downloads, audio cache) and their size in MiB.
struct FileTotals {
  int32_t files = 0;
  double size_mb = 0;
  ZEVO_RECORD_FIELDS(files, size_mb)
  bool operator==(const FileTotals&) const = default;
};

struct ArtistInfo {
  std::string name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> subtitle;  // e.g. a subscriber count
  std::vector<Track> tracks;
  ZEVO_RECORD_FIELDS(name, avatar_url, subtitle, tracks)
  bool operator==(const ArtistInfo&) const = default;
};

struct ImportEntry {
  std::string title;
  std::string artist;
  double duration_sec = 0;       // 0 when unknown
  std::optional<Track> matched;  // a track that already plays the entry
  ZEVO_RECORD_FIELDS(title, artist, duration_sec, matched)
  bool operator==(const ImportEntry&) const = default;
};

// What reading an import link gives; sent back unchanged to import_start.
struct ImportPreview {
  std::string source;  // service of the list: "youtube", "soundcloud", "spotify", "yandex"
  std::string name;    // the list's title
  std::vector<ImportEntry> entries;
  ZEVO_RECORD_FIELDS(source, name, entries)
  bool operator==(const ImportPreview&) const = default;
};

// State of the playlist transfer that the UI polls.
struct ImportStatus {
  bool running = false;    // the transfer task is still working
  bool cancelled = false;  // the stop request was raised when the task ended
  std::string name;        // the receiving local playlist
  std::string playlist_id; // empty until the playlist exists
  int32_t total = 0;
  int32_t done = 0;
  int32_t found = 0;
  std::vector<std::string> missing;  // display texts of entries without a track
  std::vector<std::string> failed;   // display texts of entries that kept failing
  bool waiting = false;    // an entry waits before its next attempt
  ZEVO_RECORD_FIELDS(running, cancelled, name, playlist_id, total, done, found, missing, failed,
                     waiting)
  bool operator==(const ImportStatus&) const = default;
};

struct ListenTotals {
  int32_t listens = 0;
  double hours = 0;
  std::optional<std::string> top_artist;
  ZEVO_RECORD_FIELDS(listens, hours, top_artist)
  bool operator==(const ListenTotals&) const = default;
};

struct PlayerStatus {
  bool playing = false;
  bool ended = false;
  bool buffering = false;
  double position_sec = 0;
  double duration_sec = 0;
  std::optional<std::string> error;
  ZEVO_RECORD_FIELDS(playing, ended, buffering, position_sec, duration_sec, error)
  bool operator==(const PlayerStatus&) const = default;
};

// The seek-bar heatmap: 100 levels in 0..1 and the best moment.
struct TrackHeatmap {
  std::vector<float> levels;
  double best_start_sec = 0;
  double best_end_sec = 0;
  std::string label;  // always present, possibly empty
  ZEVO_RECORD_FIELDS(levels, best_start_sec, best_end_sec, label)
  bool operator==(const TrackHeatmap&) const = default;
};

struct LrcLine {
  double time_sec = 0;
  std::string text;
  ZEVO_RECORD_FIELDS(time_sec, text)
  bool operator==(const LrcLine&) const = default;
};

struct Lyrics {
  std::string plain;
  std::vector<LrcLine> synced;  // timed lines, in time order
  bool instrumental = false;
  ZEVO_RECORD_FIELDS(plain, synced, instrumental)
  bool operator==(const Lyrics&) const = default;
};

}  // namespace zevo::core
