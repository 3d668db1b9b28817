#pragma once
// Service and catalogue track entries made playable through the native
// core, never more than 8 native calls at a time (longer lists queue).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ui/catalogue/albums/catalogue_native.h"

namespace zevo::ui {

inline constexpr int kMaxNativeConversions = 8;

// Holds at most `limit` tasks in flight; later ones wait their turn in
// order. Main thread only.
class TaskGate {
 public:
  explicit TaskGate(int limit) : limit_(limit) {}
  kit::Task<void> enter();
  void leave();
  int running() const { return running_; }

 private:
  int limit_;
  int running_ = 0;
  std::vector<kit::Completer<void>> waiting_;
};

class TrackConversion {
 public:
  explicit TrackConversion(CatalogueNative& native) : native_(native) {}

  // None when source or id is missing or empty, or the native call fails;
  // a key of the wrong type throws std::invalid_argument.
  kit::Task<std::optional<Track>> trackFromJson(nlohmann::json map);
  kit::Task<std::optional<Track>> playableTrackFrom(std::string artist,
                                                    std::optional<std::string> artwork,
                                                    std::string id, std::string source,
                                                    std::string title, double durationSec);
  // Every map converted (at most 8 native calls at once); failures and
  // wrong-typed entries are none, in their slot.
  kit::Task<std::vector<std::optional<Track>>> tracksFromJson(std::vector<nlohmann::json> maps);

  CatalogueNative& native() { return native_; }

 private:
  // One native call within the gate; none when it fails.
  kit::Task<std::optional<Track>> link(std::string source, std::string id, std::string title,
                                       std::string artist, std::optional<std::string> artwork);

  CatalogueNative& native_;
  TaskGate gate_{kMaxNativeConversions};
};

}  // namespace zevo::ui
