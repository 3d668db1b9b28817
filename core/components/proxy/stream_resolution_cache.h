#pragma once
// The resolved upstream stream of each track the proxy has served, keyed
// "source:id" (e.g. "youtube:abc"). Guarded by its own mutex; entries are
// shared, immutable snapshots, so a connection keeps using the stream it
// resolved even after the entry is dropped. It holds at most `capacity`
// entries and drops the least recently used one past that, so a long
// session of many tracks does not grow it without bound.

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/components/shared/error.h"
#include "core/components/shared/provider.h"

namespace zevo::core {

using StreamPtr = std::shared_ptr<const ResolvedStream>;

class StreamResolutionCache {
 public:
  static constexpr size_t kDefaultCapacity = 512;
  explicit StreamResolutionCache(size_t capacity = kDefaultCapacity) : capacity_(capacity ? capacity : 1) {}

  // A hit counts as a use.
  StreamPtr find(std::string_view key);
  void insert(std::string key, StreamPtr stream);
  void erase(std::string_view key);
  // Drops every entry whose key begins with `prefix` (set_stream_kbps drops "youtube:").
  void erase_prefix(std::string_view prefix);
  size_t size() const;

 private:
  struct Entry {
    StreamPtr stream;
    std::list<std::string>::iterator use;  // position in uses_
  };
  void erase_entry(std::map<std::string, Entry, std::less<>>::iterator it);  // mutex_ held

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;  // guarded by mutex_
  std::list<std::string> uses_;                        // guarded by mutex_; most recent first
};

// Created on first use, never destroyed.
StreamResolutionCache& stream_resolution_cache();

// The track's stream: the cached entry, else the provider's stream_source
// (stored on success). BLOCKS (network); run it on a blocking thread. Fails
// with "no provider for SOURCE" when the registry has none of that id.
Result<StreamPtr> resolve_stream(std::string_view source, std::string_view id);
// Drops the cached entry and resolves again (an upstream URL that expired).
Result<StreamPtr> resolve_stream_again(std::string_view source, std::string_view id);

}  // namespace zevo::core
