/*
 * Serves scripted answers through the provider interface. An operation hands its name, its
 * argument and its own table to answer(), which runs enter() first to log the call and apply any
 * scripted delay or fault, and then looks the argument up. The setters fill the same tables under
 * the same mutex. That mutex is not held while a call sleeps, so a slow operation blocks neither
 * scripting nor other operations.
 */
#include "tests/support/fake_provider.h"

#include <stdexcept>
#include <thread>

namespace zevo::test {

using core::ProviderError;
using core::ProviderTrack;

// An empty display_name copies id_, not the parameter id, which has already been moved from. This
// relies on id_ being declared before name_.
FakeProvider::FakeProvider(std::string id, std::string display_name)
    : id_(std::move(id)), name_(display_name.empty() ? id_ : std::move(display_name)) {}

ProviderTrack FakeProvider::track(std::string source, std::string id, std::string title,
                                  std::optional<std::string> artist, double duration_sec) {
  ProviderTrack t;
  t.provider_id = std::move(source);
  t.external_id = std::move(id);
  t.title = std::move(title);
  t.artist = std::move(artist);
  // A duration of 0 (the default argument) or less leaves the field as ProviderTrack initialises
  // it.
  if (duration_sec > 0) t.duration_sec = duration_sec;
  return t;
}

FakeProvider::Tracks FakeProvider::tracks(const std::string& source, const std::vector<std::string>& ids) {
  Tracks out;
  for (const auto& id : ids) out.push_back(track(source, id, "title " + id, "artist"));
  return out;
}

core::ResolvedStream FakeProvider::ranged(std::string url, std::optional<double> gain_db) {
  core::ResolvedStream s;
  s.kind = core::ResolvedStream::Kind::Ranged;
  s.url = std::move(url);
  s.gain_db = gain_db;
  return s;
}

// Scripting the same query again replaces the earlier answer, as it does in the other setters.
void FakeProvider::set_search(std::string query, R<Tracks> a) {
  std::lock_guard lock(mutex_);
  search_.insert_or_assign(std::move(query), std::move(a));
}
void FakeProvider::set_details(std::string id, R<ProviderTrack> a) {
  std::lock_guard lock(mutex_);
  details_.insert_or_assign(std::move(id), std::move(a));
}
void FakeProvider::set_related(std::string id, R<Tracks> a) {
  std::lock_guard lock(mutex_);
  related_.insert_or_assign(std::move(id), std::move(a));
}
void FakeProvider::set_stream(std::string id, R<core::ResolvedStream> a) {
  std::lock_guard lock(mutex_);
  streams_.insert_or_assign(std::move(id), std::move(a));
}
void FakeProvider::set_charts(R<Tracks> a) {
  std::lock_guard lock(mutex_);
  // charts() passes "*" as its argument, so this key matches directly.
  charts_.insert_or_assign("*", std::move(a));
}
void FakeProvider::set_artist_page(R<core::ArtistPage> a) {
  std::lock_guard lock(mutex_);
  // The only key in this table is "*", so answer() reaches it by its fallback, whatever the
  // artist.
  artist_.insert_or_assign("*", std::move(a));
}
void FakeProvider::set_suggestions(std::string query, R<std::vector<std::string>> a) {
  std::lock_guard lock(mutex_);
  suggestions_.insert_or_assign(std::move(query), std::move(a));
}
void FakeProvider::set_heatmap(std::string id, R<core::HeatmapData> a) {
  std::lock_guard lock(mutex_);
  heatmap_.insert_or_assign(std::move(id), std::move(a));
}
// The name must be the one the operation passes to answer(), e.g. "track_details" or
// "stream_source". Any other name is stored without effect.
void FakeProvider::set_latency(std::string op, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  latency_.insert_or_assign(std::move(op), delay);
}
void FakeProvider::set_fault(std::string op) {
  std::lock_guard lock(mutex_);
  faults_.insert(std::move(op));
}

// Calls that threw a fault or found no answer are counted too, because enter() logs before either
// can happen.
int FakeProvider::calls(std::string_view op) const {
  std::lock_guard lock(mutex_);
  auto it = log_.find(op);
  return it == log_.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<std::string> FakeProvider::arguments(std::string_view op) const {
  std::lock_guard lock(mutex_);
  auto it = log_.find(op);
  return it == log_.end() ? std::vector<std::string>{} : it->second;
}

void FakeProvider::enter(const char* op, std::string_view arg) {
  std::chrono::milliseconds delay{0};
  bool fault = false;
  {
    std::lock_guard lock(mutex_);
    // Logged before the delay, so a test can see that a call has started while it is still
    // waiting.
    log_[op].emplace_back(arg);
    if (auto it = latency_.find(op); it != latency_.end()) delay = it->second;
    fault = faults_.contains(op);
  }
  // Sleeps with the lock released, and before the fault: with 50 ms of latency and a fault set,
  // the call throws after 50 ms.
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  if (fault) throw std::runtime_error(std::string("fake fault in ") + op);
}

template <class T>
FakeProvider::R<T> FakeProvider::answer(const char* op, std::string_view arg,
                                        std::map<std::string, R<T>, std::less<>>& table) {
  // Must run before the lock below, since enter() takes the same non-recursive mutex. The lookup
  // comes after the delay, so an answer scripted during the wait is the one returned.
  enter(op, arg);
  std::lock_guard lock(mutex_);
  auto it = table.find(arg);
  // An exact key wins over "*".
  if (it == table.end()) it = table.find("*");
  if (it == table.end())
    return std::unexpected(ProviderError::not_found("fake: no answer for " + std::string(op) + " " + std::string(arg)));
  // The answer is copied and stays in the table, so repeated calls get it again.
  if (it->second) return *it->second;
  return std::unexpected(it->second.error());
}

FakeProvider::R<FakeProvider::Tracks> FakeProvider::search(std::string_view q) { return answer("search", q, search_); }
FakeProvider::R<ProviderTrack> FakeProvider::track_details(std::string_view id) {
  return answer("track_details", id, details_);
}
FakeProvider::R<FakeProvider::Tracks> FakeProvider::related(std::string_view id) {
  return answer("related", id, related_);
}
FakeProvider::R<core::ResolvedStream> FakeProvider::stream_source(std::string_view id) {
  return answer("stream_source", id, streams_);
}
FakeProvider::R<FakeProvider::Tracks> FakeProvider::charts() { return answer("charts", "*", charts_); }
FakeProvider::R<core::ArtistPage> FakeProvider::artist_page(std::string_view name,
                                                            const std::optional<std::string>& artist_id) {
  // The id is logged when there is one, otherwise the name. The choice shows only in arguments(),
  // not in the answer.
  return answer("artist_page", artist_id ? std::string_view(*artist_id) : name, artist_);
}
FakeProvider::R<std::vector<std::string>> FakeProvider::suggestions(std::string_view q) {
  return answer("suggestions", q, suggestions_);
}
FakeProvider::R<core::HeatmapData> FakeProvider::heatmap_data(std::string_view id) {
  return answer("heatmap_data", id, heatmap_);
}

}  // namespace zevo::test
