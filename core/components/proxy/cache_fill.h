#pragma once
// One track's audio on its way into the cache: written to a private temp
// file in the cache folder and moved into place only when every byte of the
// stream has arrived. Dropping it uncommitted removes the temp file.
// Used by one thread at a time (the connection's current job).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/components/shared/part_file.h"

namespace zevo::core {

class CacheFill {
 public:
  // Absent when there is no cache folder or the temp file cannot be made.
  static std::unique_ptr<CacheFill> open(std::string_view source, std::string_view id);
  ~CacheFill();
  CacheFill(const CacheFill&) = delete;
  CacheFill& operator=(const CacheFill&) = delete;

  // Appends the next bytes; a failed write spoils the fill (it will not commit).
  void write(std::string_view data);
  uint64_t written() const { return part_.written(); }
  // Moves the file into place when `total` bytes were written without fault,
  // then trims the cache to its limit. Answers whether it moved.
  bool commit(uint64_t total);

 private:
  explicit CacheFill(PartFile part) : part_(std::move(part)) {}
  PartFile part_;
};

}  // namespace zevo::core
