// The shared wave: tracks related to a few favourites of the user and a
// few seeds of a friend's taste, interleaved, with nothing either of them
// already has.
#include <algorithm>
#include <chrono>
#include <random>

#include "toolkit/async/combinators.h"
#include "ui/base/deep_link.h"
#include "ui/service/api_client.h"
#include "ui/service/json_text.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {
namespace {

constexpr auto kTasteTimeout = std::chrono::seconds(5);
// Each side gives at most three seeds, so one build looks up at most six related lists.
constexpr std::size_t kSeedsPerSide = 3;

}  // namespace

// The handle is encoded as a path segment, so a "/" or "?" in it cannot change which path is
// asked.
kit::Task<Json> getUserTaste(ApiClient& api, std::string handle) {
  ApiClient::RequestOptions o;
  o.timeout = kTasteTimeout;
  o.allowStale = true;
  co_return co_await api.request("GET", "/api/u/" + encodePathSegment(handle) + "/taste",
                                 std::move(o));
}

// One step of a running maximum: the caller starts at 0, so no lists, or only empty ones, give 0.
std::size_t longestListLength(std::size_t runningMax, const std::vector<Track>& list) {
  return std::max(runningMax, list.size());
}

// Without a client or a session this throws before any request. A missing or non-array "seeds"
// member is not an error: it leaves no maps to resolve.
kit::Task<std::vector<Track>> WaveBuilder::friendWaveSeeds(std::string handle) {
  ApiClient* api = wave().api();
  if (!api || !wave().signedIn()) throw std::runtime_error("the shared wave needs a sign-in");
  const Json answer = co_await getUserTaste(*api, std::move(handle));
  std::vector<Json> maps;
  if (auto seeds = answer.find("seeds"); seeds != answer.end() && seeds->is_array()) {
    for (const auto& s : *seeds) {
      if (!s.is_object()) continue;
      maps.push_back(Json{{"source", jsonText(s, "source")},
                          {"id", jsonText(s, "id")},
                          {"title", jsonText(s, "title")},
                          {"artist", jsonText(s, "artist")}});
    }
  }
  co_return co_await resolveMaps(maps);
}

// Picks random seeds from both sides, looks up their related tracks together and takes the lists
// in turn. Throws NothingToBuild when neither side has a seed; an empty result means every related
// track was filtered out or none was found.
kit::Task<std::vector<Track>> WaveBuilder::sharedWaveTracks(std::string handle) {
  std::mt19937_64 random{std::random_device{}()};
  const SharedTrackList mine = co_await favouritesOrEmpty();
  const std::vector<Track> theirs = co_await friendWaveSeeds(std::move(handle));
  // Only pointers are shuffled, so they must not outlive the list behind them; the picks are
  // copied into seeds below.
  std::vector<const Track*> myPicks = trackPointers(mine);
  std::vector<Track> theirPicks = theirs;
  std::shuffle(myPicks.begin(), myPicks.end(), random);
  std::shuffle(theirPicks.begin(), theirPicks.end(), random);
  std::vector<Track> seeds;
  // The sides alternate and a short one is skipped: one favourite and two friend tracks give mine,
  // theirs, theirs.
  for (std::size_t i = 0; i < kSeedsPerSide; ++i) {
    if (i < myPicks.size()) seeds.push_back(*myPicks[i]);
    if (i < theirPicks.size()) seeds.push_back(theirPicks[i]);
  }
  if (seeds.empty()) throw NothingToBuild();
  const WaveCore& core = wave().core();
  // The closure is a named local because the coroutines reach core through it after they suspend;
  // a temporary would be gone by then. The seed is taken by value for the same reason.
  auto related = [&core](Track seed) -> kit::Task<std::vector<Track>> {
    try {
      // A failed lookup ends as an empty list, so one bad seed does not fail the whole when_all.
      if (core.relatedTracks) co_return co_await core.relatedTracks(seed.source, seed.id);
    } catch (...) {
    }
    co_return {};
  };
  std::vector<kit::Task<std::vector<Track>>> lookups;
  for (const auto& s : seeds) lookups.push_back(related(s));
  const std::vector<std::vector<Track>> lists = co_await kit::when_all(std::move(lookups));
  // Starts with everything both sides have, not just the picked seeds; the loop below then adds
  // each track it takes, which also drops repeats between lists.
  std::set<std::string> seen;
  for (const auto& t : mine) seen.insert(t.key());
  for (const auto& t : theirs) seen.insert(t.key());
  std::size_t passes = 0;
  for (const auto& l : lists) passes = longestListLength(passes, l);
  std::vector<Track> out;
  // Lists [a, b], [] and [c] give a, c, b: one track from each list per pass, with exhausted lists
  // skipped.
  for (std::size_t at = 0; at < passes; ++at)
    for (const auto& l : lists)
      if (at < l.size() && seen.insert(l[at].key()).second) out.push_back(l[at]);
  co_return out;
}

kit::Task<void> WaveBuilder::startSharedWave(std::string handle, std::string name) {
  std::string building = tr("Собираю общую волну с {name}…");
  if (auto at = building.find("{name}"); at != std::string::npos) building.replace(at, 6, name);
  notice(building, 4);
  try {
    // The handle is copied, not moved, because nextBatch below needs it again.
    std::vector<Track> tracks = co_await sharedWaveTracks(handle);
    if (tracks.empty()) throw NothingToBuild();
    // The wave is built: "Собираю…" must not linger over what now plays.
    hideNotice();
    PlayQueueOptions o;
    o.wave = false;
    // A further batch is a whole new build: favourites and taste are asked for again and both
    // sides shuffled anew.
    o.nextBatch = [this, handle]() { return sharedWaveTracks(handle); };
    PlayerController* player = deps_.player ? deps_.player() : nullptr;
    if (player) co_await player->playQueue(std::move(tracks), 0, std::move(o));
  } catch (const NothingToBuild&) {
    // Reached both when there are no seeds and when the filter left no track.
    hideNotice();
    notice(tr("Пока не из чего собрать: лайкните друг другу пару треков"), 4);
  } catch (...) {
    hideNotice();
    notice(tr("Не получилось — проверь интернет"), 4);
  }
}

}  // namespace zevo::ui
