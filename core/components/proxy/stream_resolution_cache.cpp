#include "core/components/proxy/stream_resolution_cache.h"

#include <fmt/core.h>

#include <condition_variable>

namespace zevo::core {

StreamPtr StreamResolutionCache::find(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.stream;
}

void StreamResolutionCache::insert(std::string key, StreamPtr stream) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) erase_entry(it);
  uses_.push_front(key);
  entries_.emplace(std::move(key), Entry{std::move(stream), uses_.begin()});
  while (entries_.size() > capacity_) erase_entry(entries_.find(uses_.back()));
}

void StreamResolutionCache::erase(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) erase_entry(it);
}

void StreamResolutionCache::erase_prefix(std::string_view prefix) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.starts_with(prefix);) {
    uses_.erase(it->second.use);
    it = entries_.erase(it);
  }
}

void StreamResolutionCache::erase_entry(std::map<std::string, Entry, std::less<>>::iterator it) {
  uses_.erase(it->second.use);
  entries_.erase(it);
}

size_t StreamResolutionCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

StreamResolutionCache& stream_resolution_cache() {
  static auto* cache = new StreamResolutionCache;
  return *cache;
}

namespace {
std::string key_of(std::string_view source, std::string_view id) {
  std::string key(source);
  key += ':';
  key += id;
  return key;
}
}  // namespace

namespace {

// One resolution in progress: every request for the same track waits for
// it instead of asking the provider again (a resolution may run an
// external tool).
struct Flight {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;       // guarded by mutex
  StreamPtr stream;        // guarded by mutex; set on success
  std::string error_text;  // guarded by mutex; set on failure
};

// Never destroyed: a resolution still running when a process exits (a
// proxy connection's, on a blocking thread) takes its flight out after exit
// has run the destructors, and a destroyed map's nodes were read then.
struct Flights {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Flight>, std::less<>> by_key;  // guarded by mutex
};

Flights& flights() {
  static auto* all = new Flights;
  return *all;
}

}  // namespace

Result<StreamPtr> resolve_stream(std::string_view source, std::string_view id) {
  std::string key = key_of(source, id);
  if (auto hit = stream_resolution_cache().find(key)) return hit;
  std::shared_ptr<Flight> flight;
  bool leader = false;
  {
    std::lock_guard lock(flights().mutex);
    auto& slot = flights().by_key[key];
    if (!slot) {
      slot = std::make_shared<Flight>();
      leader = true;
    }
    flight = slot;
  }
  if (!leader) {
    std::unique_lock lock(flight->mutex);
    flight->done_cv.wait(lock, [&] { return flight->done; });
    if (flight->stream) return flight->stream;
    return fail(flight->error_text);
  }

  Result<StreamPtr> out = fail("stream resolution failed");
  try {
    auto provider = find_provider(source);
    if (!provider) {
      out = fail(fmt::format("no provider for {}", source));
    } else if (auto stream = provider->stream_source(id); !stream) {
      out = fail(error_from_provider(stream.error()));
    } else {
      auto shared = std::make_shared<const ResolvedStream>(std::move(*stream));
      stream_resolution_cache().insert(key, shared);
      out = shared;
    }
  } catch (const std::exception& e) {
    out = fail(fmt::format("stream resolution failed: {}", e.what()));
  }
  {
    std::lock_guard lock(flights().mutex);
    flights().by_key.erase(key);
  }
  {
    std::lock_guard lock(flight->mutex);
    if (out) {
      flight->stream = *out;
    } else {
      flight->error_text = out.error().report();
    }
    flight->done = true;
  }
  flight->done_cv.notify_all();
  return out;
}

Result<StreamPtr> resolve_stream_again(std::string_view source, std::string_view id) {
  stream_resolution_cache().erase(key_of(source, id));
  return resolve_stream(source, id);
}

}  // namespace zevo::core
