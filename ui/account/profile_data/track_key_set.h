#pragma once
// The keys ("source:id") of a library's tracks, for asking whether a track
// is among them. Made from thousands of tracks at every own-profile load,
// so it keeps every key in one text and its table in one array: no
// allocation per track. Exact: a look-up compares the key itself. Main
// thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"

namespace zevo::ui {

class TrackKeySet {
 public:
  // The keys of `tracks` in place of what was held.
  void assign(const std::vector<core::Track>& tracks);
  // False when the key was held already.
  bool insert(std::string_view key);
  // False when the key was not held.
  bool erase(std::string_view key);
  std::size_t count(std::string_view key) const { return slotOf(key) != kNoSlot ? 1 : 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();

 private:
  static constexpr std::size_t kNoSlot = std::size_t(-1);
  // A slot holds an entry's number + 2; 0 is free, 1 a removed entry's.
  static constexpr std::uint32_t kFree = 0, kRemoved = 1;
  struct Entry {
    std::uint32_t offset = 0, length = 0;
  };
  std::string_view keyOf(std::uint32_t entry) const {
    return {text_.data() + entries_[entry].offset, entries_[entry].length};
  }
  std::size_t slotOf(std::string_view key) const;
  // Files the key that ends the text as a new entry; false (and the text
  // cut back) when it is held already.
  bool fileLastKey(std::size_t start);
  void rehash(std::size_t slots);

  std::string text_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // a power of two long, or empty
  std::size_t size_ = 0, taken_ = 0;  // live entries; slots not free
};

}  // namespace zevo::ui
