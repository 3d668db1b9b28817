/*
 * Collects one call's argument bytes in a vector that comes from the wire's own alloc, resize and
 * free. putUint8 and put append at position_ and go through grow_to when room runs out. finish
 * passes pointer, capacity and length to the caller; after that, writing a byte throws and the
 * destructor leaves the vector alone.
 */
#include "ui/base/native/sse_serializer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace zevo::ui::native {

SseSerializer::SseSerializer(const CoreWire& wire, int32_t initial_capacity) : wire_(wire) {
  data_ = wire_.alloc(initial_capacity);
  if (!data_ && initial_capacity > 0) throw std::bad_alloc();
  capacity_ = initial_capacity;
}

SseSerializer::~SseSerializer() {
  if (!finished_ && data_) wire_.free(data_, capacity_);
}

void SseSerializer::grow_to(int64_t capacity) {
  // Callers double in 64 bits, so a size past int32_t arrives here intact instead of wrapping.
  if (capacity > INT32_MAX) throw std::length_error("argument buffer over 2 GiB");
  uint8_t* p = wire_.resize(data_, capacity_, static_cast<int32_t>(capacity));
  if (!p) throw std::bad_alloc();
  data_ = p;
  capacity_ = static_cast<int32_t>(capacity);
}

void SseSerializer::putUint8(uint8_t v) {
  if (finished_) throw std::logic_error("serializer already finished");
  // Doubling 0 stays 0, so the 1 lets a serializer opened with no capacity grow.
  if (position_ == capacity_) grow_to(std::max<int64_t>(int64_t{capacity_} * 2, 1));
  data_[position_++] = v;
}

void SseSerializer::put(const void* bytes, size_t n) {
  if (n == 0) return;
  if (n == 1) return putUint8(*static_cast<const uint8_t*>(bytes));
  if (finished_) throw std::logic_error("serializer already finished");
  const int64_t end = int64_t{position_} + static_cast<int64_t>(n);
  // An exact fit grows too: at position 4 of 8, four more bytes give end 8 and a capacity of 16.
  if (end >= capacity_) grow_to(std::max<int64_t>(int64_t{capacity_} * 2, end));
  std::memcpy(data_ + position_, bytes, n);
  position_ = static_cast<int32_t>(end);
}

SseSerializer::Finished SseSerializer::finish() {
  if (finished_) throw std::logic_error("serializer finished twice");
  finished_ = true;
  return Finished{data_, capacity_, position_};
}

}  // namespace zevo::ui::native
