#pragma once
// The argument writer of one call: a byte vector allocated by the core's
// allocator (so the core takes it over without a copy), starting at 8 bytes
// and growing as it is written. Main thread.

#include <cstddef>
#include <cstdint>

#include "ui/base/native/core_wire.h"

namespace zevo::ui::native {

class SseSerializer {
 public:
  struct Finished {
    uint8_t* data;
    int32_t capacity;
    int32_t length;
  };

  explicit SseSerializer(const CoreWire& wire, int32_t initial_capacity = 8);
  SseSerializer(const SseSerializer&) = delete;
  SseSerializer& operator=(const SseSerializer&) = delete;
  // Frees the vector unless it was finished (handed to the core).
  ~SseSerializer();

  void putUint8(uint8_t v);
  // Any wire value; one byte goes the putUint8 way.
  void put(const void* bytes, size_t n);

  // Hands the vector over; a second finish throws.
  Finished finish();

  int32_t capacity() const { return capacity_; }
  int32_t position() const { return position_; }

 private:
  void grow_to(int64_t capacity);

  const CoreWire& wire_;
  uint8_t* data_ = nullptr;
  int32_t capacity_ = 0;
  int32_t position_ = 0;
  bool finished_ = false;
};

}  // namespace zevo::ui::native
