#pragma once
// What the catalogue asks of the native core: provider searches and
// playable tracks from references. NativeCatalogue answers through the
// native binding; tests may answer otherwise. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/common/matching/track_identity.h"

namespace zevo::ui {

class CatalogueNative {
 public:
  virtual ~CatalogueNative() = default;
  // The provider's search answer; throws on failure.
  virtual kit::Task<std::vector<Track>> searchProvider(std::string provider, std::string query) = 0;
  // A playable track from a reference; throws when it is not valid.
  virtual kit::Task<Track> trackFromLink(std::string source, std::string id, std::string title,
                                         std::string artist,
                                         std::optional<std::string> artwork) = 0;
};

class NativeCatalogue final : public CatalogueNative {
 public:
  kit::Task<std::vector<Track>> searchProvider(std::string provider, std::string query) override;
  kit::Task<Track> trackFromLink(std::string source, std::string id, std::string title,
                                 std::string artist, std::optional<std::string> artwork) override;
};

}  // namespace zevo::ui
