#pragma once
// YouTube and SoundCloud list readers of the import preview, built on the
// providers' own request functions (InnerTube; SoundCloud API v2). Both
// BLOCK their caller.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/components/shared/provider.h"

namespace zevo::core::import {

struct ProviderList {
  std::string name;
  std::vector<ProviderTrack> items;
};

// Title and at most 1000 items of a YouTube (Music) playlist, paging with
// continuation tokens, at most 40 answers.
ProviderResult<ProviderList> read_youtube_playlist(std::string_view list_id);

struct SoundcloudList {
  std::string name;
  std::vector<std::pair<ProviderTrack, bool>> items;  // (track, SoundCloud can play it)
};

// A set, a track, a user's tracks or (link ending in "/likes") likes.
ProviderResult<SoundcloudList> read_soundcloud_playlist(std::string_view link);

}  // namespace zevo::core::import
