/*
 * Turns loosely typed track entries into playable tracks by asking the native core about each
 * source and id. Both single-entry conversions validate their input, go through link for the
 * native call and then fill gaps in the core's answer from the caller's data. link takes a place
 * in the shared gate before calling and gives it back however the call ends. The list conversion
 * starts a task per entry and relies on that gate to limit the native work.
 */
#include "ui/catalogue/albums/track_conversion.h"

#include <stdexcept>

#include "toolkit/async/combinators.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// A missing key and a null both read as empty; a value of another type, such as the number 7 as a
// title, throws and names the key.
std::string textOrEmpty(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return "";
  if (!it->is_string()) throw std::invalid_argument(std::string("wrong type of ") + key);
  return it->get<std::string>();
}

}  // namespace

kit::Task<void> TaskGate::enter() {
  // Every leave wakes all waiters and each checks again, so a waiter whose
  // chain was cancelled meanwhile never holds a place.
  while (running_ >= limit_) {
    kit::Completer<void> turn;
    // The future is taken before the completer moves into the list, since the moved-from object
    // can no longer supply it.
    auto f = turn.future();
    waiting_.push_back(std::move(turn));
    co_await std::move(f);
  }
  ++running_;
}

void TaskGate::leave() {
  --running_;
  // The place is already free and the list already detached when waiters wake, so one that finds
  // the gate full again queues in the fresh list and not in the one being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& w : waiting) w.complete();
}

kit::Task<std::optional<Track>> TrackConversion::link(std::string source, std::string id,
                                                      std::string title, std::string artist,
                                                      std::optional<std::string> artwork) {
  co_await gate_.enter();
  // Built only after enter has finished, so a task dropped while waiting gives back no place it
  // never had. The destructor covers success, failure and a coroutine destroyed midway.
  struct Leave {
    TaskGate& g;
    ~Leave() { g.leave(); }
  } leave{gate_};
  try {
    co_return co_await native_.trackFromLink(source, id, title, artist, artwork);
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<std::optional<Track>> TrackConversion::playableTrackFrom(
    std::string artist, std::optional<std::string> artwork, std::string id, std::string source,
    std::string title, double durationSec) {
  if (source.empty() || id.empty()) co_return std::nullopt;
  auto t = co_await link(source, id, title, artist, artwork);
  if (!t) co_return std::nullopt;
  // Written as a negated comparison so that NaN counts as unknown, like zero and negative values.
  if (!(t->duration_sec > 0)) t->duration_sec = durationSec > 0 ? durationSec : 0;
  if (!t->artwork) t->artwork = artwork;
  co_return t;
}

kit::Task<std::optional<Track>> TrackConversion::trackFromJson(Json map) {
  if (!map.is_object()) co_return std::nullopt;
  const std::string source = textOrEmpty(map, "source"), id = textOrEmpty(map, "id");
  const std::string title = textOrEmpty(map, "title"), artist = textOrEmpty(map, "artist");
  std::optional<std::string> artwork;
  if (auto a = textOrEmpty(map, "artwork"); !a.empty()) artwork = a;
  double duration = 0;
  if (auto it = map.find("duration_sec"); it != map.end() && !it->is_null()) {
    if (!it->is_number()) throw std::invalid_argument("wrong type of duration_sec");
    duration = it->get<double>();
  }
  // Checked after the type checks, so an entry with a title of 7 throws even when it has no
  // source.
  if (source.empty() || id.empty()) co_return std::nullopt;
  auto t = co_await link(source, id, title, artist, artwork);
  if (t && !(t->duration_sec > 0) && duration > 0) {
    t->duration_sec = duration;
    if (!t->artwork) t->artwork = artwork;
  }
  co_return t;
}

kit::Task<std::vector<std::optional<Track>>> TrackConversion::tracksFromJson(
    std::vector<Json> maps) {
  std::vector<kit::Task<std::optional<Track>>> tasks;
  tasks.reserve(maps.size());
  for (auto& m : maps) {
    // The converter and the map are parameters, not captures: the coroutine frame keeps
    // parameters, while captures would die with the temporary lambda.
    tasks.push_back([](TrackConversion& self, Json map) -> kit::Task<std::optional<Track>> {
      try {
        co_return co_await self.trackFromJson(std::move(map));
      } catch (...) {
        co_return std::nullopt;
      }
    }(*this, std::move(m)));
  }
  co_return co_await kit::when_all(std::move(tasks));
}

}  // namespace zevo::ui
