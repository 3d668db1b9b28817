#pragma once
// The one way the lyrics views, the player screens and the line search get
// a track's lyrics: the memory cache (128 tracks; a found answer fresh for
// 30 min, "nothing" for 20 s), one shared fetch per (track, refresh,
// variant), and the source chain behind it: a local .lrc, the outside
// sources, the core's lyrics engine, the service, a plain text found on the
// way. lyricsRevision rises whenever what is stored for a track changes.
// Ages are read on kit::clock(). Main thread only.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "ui/common/records/lyrics_result.h"

namespace zevo::ui {

// A found text and the display name of its source.
struct LyricsAnswer {
  LyricsResult result;
  std::optional<std::string> label;
  bool operator==(const LyricsAnswer&) const = default;
};
using OptLyrics = std::optional<LyricsAnswer>;

// What the chain needs of the core and the service; the program installs
// the native ones, tests their own. An empty member counts as a step that
// finds nothing.
struct LyricsCore {
  // lyrics_lookup: title, artist, duration in s.
  std::function<kit::Task<std::optional<core::Lyrics>>(std::string, std::string, double)> lookup;
  // The local tracks the core knows (only their .lrc files are read).
  std::function<kit::Task<std::vector<core::Track>>()> importedTracks;
  // The bytes of a regular file of at most `maxBytes`; none when missing,
  // not regular, larger or unreadable. Never blocks the main thread.
  std::function<kit::Task<std::optional<std::string>>(std::string path, std::size_t maxBytes)>
      readFile;
  std::function<kit::Task<std::optional<std::string>>(std::string)> getSetting;
  std::function<kit::Task<void>(std::string, std::string)> setSetting;
  // The outside sources' step (track, variant, current, refresh).
  std::function<kit::Task<OptLyrics>(core::Track, int, OptLyrics, bool)> providers;
  // The service's lyrics (track, variant, refresh); only asked signed in.
  std::function<kit::Task<OptLyrics>(core::Track, int, bool)> service;
  std::function<bool()> signedIn;
  // The lyric-line search: a provider's search (provider, query), a GET of
  // the service (path with its query) and a playable track from the
  // service's track form. Each throws on failure.
  std::function<kit::Task<std::vector<core::Track>>(std::string, std::string)> searchProvider;
  std::function<kit::Task<nlohmann::json>(std::string)> serviceGet;
  std::function<kit::Task<std::optional<core::Track>>(nlohmann::json)> trackFromJson;
};
void configureLyrics(LyricsCore core);
const LyricsCore& lyricsCore();

kit::ValueNotifier<std::int64_t>& lyricsRevision();
void bumpLyricsRevision();

// ---- memory cache ----
struct LyricsMemoryEntry {
  OptLyrics answer;     // none: nothing was found
  std::int64_t timeMs;  // kit::clock() when stored
  int variant = 0;
};
void rememberLyrics(const std::string& key, OptLyrics answer, int variant);
// The fresh answer of the track; a stale entry is dropped.
OptLyrics cachedLyrics(const core::Track& track);
int cachedLyricsVariant(const core::Track& track);
// The entry as stored, whatever its age.
std::optional<LyricsMemoryEntry> lyricsMemoryEntry(const std::string& key);

// ---- the fetch entry ----
kit::Future<OptLyrics> fetchLyrics(const core::Track& track, int variant = 0, bool refresh = false);

// ---- the chain ----
kit::Task<OptLyrics> fetchLyricsChain(core::Track track, int variant, bool refresh);
kit::Task<std::optional<LyricsResult>> readLocalLrc(core::Track track);
kit::Task<OptLyrics> lookupEngineLyrics(core::Track track);

// ---- ranked candidates of the outside sources ----
struct LyricsCandidate {
  std::string source;
  LyricsResult result;
  double score = 0;
};
void rememberLyricsCandidates(const std::string& key, std::vector<LyricsCandidate> candidates,
                              bool complete);
// The size of the track's complete list stored at most 10 min ago; an older
// list is dropped.
std::optional<int> lyricsCandidateCount(const core::Track& track);
inline bool hasLyricsCandidates(const core::Track& track) {
  return lyricsCandidateCount(track).has_value();
}
struct LyricsCandidateList {
  std::vector<LyricsCandidate> candidates;
  bool complete = false;
  std::int64_t timeMs = 0;
};
std::optional<LyricsCandidateList> lyricsCandidateList(const std::string& key);

// Now on kit::clock(), ms.
std::int64_t lyricsNowMs();

// Empties the caches, candidate lists and pending fetches (tests, sign-out).
void resetLyricsCaches();

}  // namespace zevo::ui
