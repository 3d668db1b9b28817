/*
 * An open-addressed hash table over keys packed end to end in one string. assign and insert both
 * append the key to the text first and let fileLastKey decide whether it stays. erase only marks a
 * slot, so the text and entries shrink again only through clear or assign.
 */
#include "ui/account/profile_data/track_key_set.h"

#include <algorithm>
#include <functional>

namespace zevo::ui {

namespace {

std::size_t hashOf(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

}  // namespace

void TrackKeySet::clear() {
  text_.clear();
  entries_.clear();
  slots_.clear();
  size_ = taken_ = 0;
}

void TrackKeySet::assign(const std::vector<core::Track>& tracks) {
  clear();
  std::size_t bytes = 0;
  for (const auto& t : tracks) bytes += t.source.size() + 1 + t.id.size();
  text_.reserve(bytes);
  entries_.reserve(tracks.size());
  // 1000 tracks give 2048 slots, the first doubling of 16 to reach 2000, so filing them needs no
  // second rehash.
  std::size_t slots = 16;
  while (slots < tracks.size() * 2) slots *= 2;
  rehash(slots);
  for (const auto& t : tracks) {
    const std::size_t start = text_.size();
    text_.append(t.source).push_back(':');
    text_.append(t.id);
    fileLastKey(start);
  }
}

bool TrackKeySet::insert(std::string_view key) {
  const std::size_t start = text_.size();
  text_.append(key);
  return fileLastKey(start);
}

bool TrackKeySet::erase(std::string_view key) {
  const std::size_t slot = slotOf(key);
  if (slot == kNoSlot) return false;
  slots_[slot] = kRemoved;
  --size_;
  return true;
}

std::size_t TrackKeySet::slotOf(std::string_view key) const {
  if (slots_.empty()) return kNoSlot;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
    const std::uint32_t s = slots_[i];
    if (s == kFree) return kNoSlot;
    // A removed slot is stepped over, or keys filed past it would be lost. Half the slots stay
    // free, which ends the loop.
    if (s != kRemoved && keyOf(s - 2) == key) return i;
  }
}

bool TrackKeySet::fileLastKey(std::size_t start) {
  const std::string_view key(text_.data() + start, text_.size() - start);
  if (slotOf(key) != kNoSlot) {
    text_.resize(start);
    return false;
  }
  if (slots_.empty() || (taken_ + 1) * 2 > slots_.size())
    rehash(std::max<std::size_t>(16, slots_.size() * 2));
  entries_.push_back({std::uint32_t(start), std::uint32_t(key.size())});
  const std::uint32_t entry = std::uint32_t(entries_.size() - 1);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hashOf(key) & mask;
  while (slots_[i] >= 2) i = (i + 1) & mask;
  // A reused removed slot was counted in taken_ already.
  if (slots_[i] == kFree) ++taken_;
  slots_[i] = entry + 2;
  ++size_;
  return true;
}

void TrackKeySet::rehash(std::size_t slots) {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(slots, kFree);
  taken_ = 0;
  const std::size_t mask = slots - 1;
  for (std::uint32_t s : old) {
    // Removed slots are dropped here, so taken_ restarts at the live count.
    if (s < 2) continue;
    std::size_t i = hashOf(keyOf(s - 2)) & mask;
    while (slots_[i] != kFree) i = (i + 1) & mask;
    slots_[i] = s;
    ++taken_;
  }
}

}  // namespace zevo::ui
