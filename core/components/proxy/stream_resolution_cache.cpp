#include "core/components/proxy/stream_resolution_cache.h"

#include <fmt/core.h>

namespace zevo::core {

StreamPtr StreamResolutionCache::find(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

void StreamResolutionCache::insert(std::string key, StreamPtr stream) {
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(std::move(key), std::move(stream));
}

void StreamResolutionCache::erase(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
}

void StreamResolutionCache::erase_prefix(std::string_view prefix) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.starts_with(prefix);) {
    it = entries_.erase(it);
  }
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

Result<StreamPtr> resolve_stream(std::string_view source, std::string_view id) {
  std::string key = key_of(source, id);
  if (auto hit = stream_resolution_cache().find(key)) return hit;
  auto provider = find_provider(source);
  if (!provider) return fail(fmt::format("no provider for {}", source));
  auto stream = provider->stream_source(id);
  if (!stream) return fail(error_from_provider(stream.error()));
  auto shared = std::make_shared<const ResolvedStream>(std::move(*stream));
  stream_resolution_cache().insert(std::move(key), shared);
  return shared;
}

Result<StreamPtr> resolve_stream_again(std::string_view source, std::string_view id) {
  stream_resolution_cache().erase(key_of(source, id));
  return resolve_stream(source, id);
}

}  // namespace zevo::core
