#pragma once
// A list of tracks that the views, rows and hit-test tags showing it share:
// copying one copies a pointer, so a long list lives once however many
// rows and rebuilt views refer to it. Immutable once made; main thread only.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "contract/track.h"

namespace zevo::ui {

class SharedTrackList {
 public:
  SharedTrackList() = default;
  // Implicit: a list handed over by value becomes the shared one.
  SharedTrackList(std::vector<core::Track> tracks)
      : list_(tracks.empty()
                  ? nullptr
                  : std::make_shared<const std::vector<core::Track>>(std::move(tracks))) {}
  SharedTrackList(std::initializer_list<core::Track> tracks)
      : SharedTrackList(std::vector<core::Track>(tracks)) {}
  SharedTrackList(std::shared_ptr<const std::vector<core::Track>> tracks)
      : list_(std::move(tracks)) {}

  const std::vector<core::Track>& list() const { return list_ ? *list_ : none(); }
  operator const std::vector<core::Track>&() const { return list(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const core::Track& operator[](std::size_t i) const { return list()[i]; }
  auto begin() const { return list().begin(); }
  auto end() const { return list().end(); }
  // The same list (not merely equal tracks).
  bool sameAs(const SharedTrackList& other) const { return list_ == other.list_; }

 private:
  static const std::vector<core::Track>& none() {
    static const std::vector<core::Track> none;
    return none;
  }
  std::shared_ptr<const std::vector<core::Track>> list_;
};

}  // namespace zevo::ui
