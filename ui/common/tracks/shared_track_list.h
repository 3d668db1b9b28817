#pragma once
// A list of tracks (or playlists) that the views, rows and hit-test tags
// showing it share: copying one copies a pointer, so a long list lives once
// however many rows and rebuilt views refer to it. Immutable once made;
// main thread only.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"

namespace zevo::ui {

template <class T>
class SharedList {
 public:
  SharedList() = default;
  // Implicit: a list handed over by value becomes the shared one.
  SharedList(std::vector<T> items)
      : list_(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
  SharedList(std::shared_ptr<const std::vector<T>> items) : list_(std::move(items)) {}

  const std::vector<T>& list() const { return list_ ? *list_ : none(); }
  operator const std::vector<T>&() const { return list(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const T& operator[](std::size_t i) const { return list()[i]; }
  auto begin() const { return list().begin(); }
  auto end() const { return list().end(); }
  // The same list (not merely equal items).
  bool sameAs(const SharedList& other) const { return list_ == other.list_; }
  const std::shared_ptr<const std::vector<T>>& pointer() const { return list_; }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<const std::vector<T>> list_;
};

using SharedTrackList = SharedList<core::Track>;
using SharedPlaylistList = SharedList<core::Playlist>;

}  // namespace zevo::ui
