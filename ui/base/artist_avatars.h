#pragma once
// Artist avatar URLs for the statistics tiles: the followed artists first,
// then a cache stored under "artist_avatars_v1" (misses included, so a name
// is looked up once across runs), then one provider lookup. Main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {

inline constexpr const char* kArtistAvatarCacheKey = "artist_avatars_v1";

using AvatarMap = std::map<std::string, std::optional<std::string>>;

class ArtistAvatars {
 public:
  struct Sources {
    std::function<kit::Task<std::vector<native::FollowedArtist>>()> followedArtists;
    // The provider lookup (artist_info on "soundcloud"), limited to 15 s.
    std::function<kit::Task<native::ArtistInfo>(std::string name)> artistInfo;
  };
  ArtistAvatars(SettingsStore& settings, Sources sources)
      : settings_(settings), sources_(std::move(sources)) {}

  // The avatar URL or none; a failing or slow provider lookup throws and
  // caches nothing.
  kit::Task<std::optional<std::string>> resolve(std::string name);
  // Publishes the name's result in `map` (none while it runs or when there
  // is none). Never fails; a name already present is not asked again.
  kit::Task<void> request(std::string name);

  // What the avatar views read.
  kit::ValueNotifier<AvatarMap> map;

 private:
  kit::Task<void> loadCache();
  SettingsStore& settings_;
  Sources sources_;
  bool cacheLoaded_ = false;
  AvatarMap cache_;
};

// The process-wide resolver hook: set by start-up once the library is open;
// avatar views ask only while it is set.
ArtistAvatars* artistAvatarResolver();
void installArtistAvatarResolver(ArtistAvatars* resolver);

// The sources of the real program: the native core.
ArtistAvatars::Sources nativeAvatarSources();

// Decodes the stored cache; an unreadable text gives an empty map.
AvatarMap parseAvatarCache(const std::string& json);
std::string serializeAvatarCache(const AvatarMap& cache);

}  // namespace zevo::ui
