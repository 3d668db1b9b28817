/*
 * Resolves an artist name to an avatar URL and publishes it for the views. A request marks the
 * name in the shared map and awaits resolve, which tries the followed artists, then the stored
 * cache, then the lookup, whose result goes back into the cache and the settings.
 */
#include "ui/base/artist_avatars.h"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "toolkit/async/combinators.h"
#include "toolkit/async/gobject_ref.h"

namespace zevo::ui {

namespace {

std::string lowered(const std::string& s) {
  return kit::takeGString(g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size())), s);
}

}  // namespace

AvatarMap parseAvatarCache(const std::string& text) {
  AvatarMap out;
  // With exceptions switched off, malformed text comes back as a discarded value.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // A null is a remembered miss, and other types are skipped: {"A":"u","B":null,"C":5} yields
    // only A and B.
    if (it->is_string()) {
      out[it.key()] = it->get<std::string>();
    } else if (it->is_null()) {
      out[it.key()] = std::nullopt;
    }
  }
  return out;
}

std::string serializeAvatarCache(const AvatarMap& cache) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [name, url] : cache)
    j[name] = url ? nlohmann::json(*url) : nlohmann::json(nullptr);
  // Invalid UTF-8 in a name or URL is replaced, where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

kit::Task<void> ArtistAvatars::loadCache() {
  if (cacheLoaded_) co_return;
  cacheLoaded_ = true;
  try {
    auto stored = co_await settings_.get(kArtistAvatarCacheKey);
    cache_ = parseAvatarCache(stored.value_or("{}"));
  } catch (...) {
    cache_.clear();
  }
}

kit::Task<std::optional<std::string>> ArtistAvatars::resolve(std::string name) {
  if (sources_.followedArtists) {
    try {
      const std::string wanted = lowered(name);
      auto followed = co_await sources_.followedArtists();
      for (const auto& a : followed) {
        if (a.avatar && lowered(a.name) == wanted) co_return a.avatar;
      }
    } catch (...) {
    }
  }
  co_await loadCache();
  // The key is the exact name, unlike the lowercased match above. A hit may hold none, and that
  // stored miss ends the search.
  if (auto it = cache_.find(name); it != cache_.end()) co_return it->second;
  if (!sources_.artistInfo) co_return std::nullopt;
  auto info = co_await kit::timeout(sources_.artistInfo(name), std::chrono::seconds(15));
  cache_[name] = info.avatar_url;
  co_await settings_.set(kArtistAvatarCacheKey, serializeAvatarCache(cache_));
  co_return info.avatar_url;
}

kit::Task<void> ArtistAvatars::request(std::string name) {
  if (map.value().contains(name)) co_return;
  AvatarMap pending = map.value();
  pending[name] = std::nullopt;
  // Published before the first await, so a second request for this name returns at the check
  // above.
  map.set(std::move(pending));
  std::optional<std::string> url;
  try {
    url = co_await resolve(name);
  } catch (...) {
  }
  if (!url) co_return;
  // Read again after the await: other requests may have added names meanwhile, and writing back
  // the earlier copy would drop them.
  AvatarMap done = map.value();
  done[name] = url;
  map.set(std::move(done));
}

namespace {
ArtistAvatars* gResolver = nullptr;
}

ArtistAvatars* artistAvatarResolver() {
  return gResolver;
}
void installArtistAvatarResolver(ArtistAvatars* resolver) {
  gResolver = resolver;
}

ArtistAvatars::Sources nativeAvatarSources() {
  ArtistAvatars::Sources s;
  s.followedArtists = []() -> kit::Task<std::vector<native::FollowedArtist>> {
    co_return co_await native::followedArtists();
  };
  s.artistInfo = [](std::string name) -> kit::Task<native::ArtistInfo> {
    co_return co_await native::artistInfo("soundcloud", std::move(name), std::nullopt);
  };
  return s;
}

}  // namespace zevo::ui
