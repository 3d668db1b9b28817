#pragma once
// Re-themes a subtree with the colour scheme of an artwork's own colours
// (decoded at 64 px) for the current brightness, keeping the surrounding
// theme's surface colour. Until the scheme is ready, and without a
// loadable address, the subtree keeps the surrounding theme; the change
// fades over 200 ms. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/in_flight.h"
#include "toolkit/async/task.h"
#include "toolkit/theme/scheme.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {

// Schemes of artworks by address and brightness: one computation per key
// however many views ask, the 64 newest kept; a picture that cannot be
// read keeps nothing, so the next asker tries again.
class ArtworkSchemes {
 public:
  using Pixels = std::optional<std::vector<std::uint32_t>>;
  using Loader = std::function<kit::Task<Pixels>(std::string address)>;
  static constexpr std::size_t kCapacity = 64;
  static constexpr int kDecodeSize = 64;

  explicit ArtworkSchemes(Loader loader) : loader_(std::move(loader)) {}

  // The app's schemes are dark; the key still names the brightness so a
  // light theme would never be handed a dark scheme.
  static std::string keyOf(const std::string& address, bool dark = true) {
    return address + (dark ? "|dark" : "|light");
  }
  std::optional<kit::ColorScheme> cached(const std::string& address);
  kit::Future<std::optional<kit::ColorScheme>> scheme(const std::string& address);
  bool inFlight(const std::string& address) const { return running_.in_flight(keyOf(address)); }
  std::size_t size() const { return done_.size(); }

 private:
  kit::Task<std::optional<kit::ColorScheme>> compute(std::string address);

  Loader loader_;
  LruMap<kit::ColorScheme> done_{kCapacity};
  kit::InFlight<std::string, std::optional<kit::ColorScheme>> running_;
};

// The process's schemes over the shared artwork loader.
ArtworkSchemes& sharedArtworkSchemes();

// `base` with `scheme`, keeping base's surface colour.
ThemeContext artworkThemeContext(const ThemeContext& base, kit::ColorScheme scheme);

kit::ViewPtr artworkTheme(std::optional<std::string> address, kit::ViewPtr child);

}  // namespace zevo::ui
