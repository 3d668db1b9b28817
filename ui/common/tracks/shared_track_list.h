#pragma once
// A list of tracks (or playlists) that the views, rows and hit-test tags
// showing it share: copying one copies a pointer, so a long list lives once
// however many rows and rebuilt views refer to it. Immutable once made;
// main thread only.

#include <cstddef>
#include <initializer_list>
#include <iterator>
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

// A shared list shown in an order of its own: the items stay in the one
// shared copy and the view keeps their positions only, so a view that
// reorders a long list never copies it. Immutable once made.
template <class T>
class SharedOrderedList {
 public:
  SharedOrderedList() = default;
  // Implicit: a list (or a vector handed over) in its own order.
  SharedOrderedList(SharedList<T> list) : list_(std::move(list)) {}
  SharedOrderedList(std::vector<T> items) : list_(std::move(items)) {}
  // `order` holds a position of `list` for each item shown, in turn.
  SharedOrderedList(SharedList<T> list, std::vector<std::size_t> order)
      : list_(std::move(list)), order_(std::move(order)), ordered_(true) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using pointer = const T*;
    using iterator_category = std::forward_iterator_tag;
    iterator() = default;
    iterator(const SharedOrderedList* owner, std::size_t i) : owner_(owner), i_(i) {}
    const T& operator*() const { return (*owner_)[i_]; }
    const T* operator->() const { return &(*owner_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++i_;
      return was;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const SharedOrderedList* owner_ = nullptr;
    std::size_t i_ = 0;
  };

  std::size_t size() const { return ordered_ ? order_.size() : list_.size(); }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return list_[ordered_ ? order_[i] : i]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }
  // Item i as a pointer that keeps the whole shared list alive.
  std::shared_ptr<const T> share(std::size_t i) const {
    return std::shared_ptr<const T>(list_.pointer(), &(*this)[i]);
  }
  // The list the items live in, in its own order.
  const SharedList<T>& shared() const { return list_; }

 private:
  SharedList<T> list_;
  std::vector<std::size_t> order_;
  bool ordered_ = false;
};

using SharedTrackList = SharedList<core::Track>;
using SharedPlaylistList = SharedList<core::Playlist>;
using OrderedPlaylists = SharedOrderedList<core::Playlist>;

namespace detail {
// The list of the last read of the favourites; weak: it lives as long as
// its holders, never for this alone.
inline std::weak_ptr<const std::vector<core::Track>>& lastFavourites() {
  static std::weak_ptr<const std::vector<core::Track>> last;
  return last;
}
}  // namespace detail

// The favourites of one read of the core, shared: a list equal to the one
// an earlier read gave, while anything still holds that one, comes back as
// the same copy. The home and the library read them each on their own; with
// this thousands of favourites live once.
inline SharedTrackList shareFavourites(std::vector<core::Track> fresh) {
  auto& last = detail::lastFavourites();
  if (auto held = last.lock(); held && *held == fresh) return SharedTrackList(held);
  if (fresh.empty()) return SharedTrackList();
  auto made = std::make_shared<const std::vector<core::Track>>(std::move(fresh));
  last = made;
  return SharedTrackList(std::move(made));
}

// The favourites of the last read shareFavourites was given, while a page
// (or a queue) still holds them; empty otherwise.
inline SharedTrackList heldFavourites() {
  return SharedTrackList(detail::lastFavourites().lock());
}

}  // namespace zevo::ui
