/*
 * Bounds checks around argument decoding, which report a mismatch by throwing WireFault.
 */
#include "core/src/bridge/result_encoding.h"

namespace zevo::core::bridge {

void check_buffer(const uint8_t* buffer, int32_t capacity, int32_t length) {
  // Null is accepted only with capacity 0, which forces length 0.
  if (capacity < 0 || length < 0 || length > capacity || (capacity > 0 && !buffer))
    throw wire::WireFault("bad argument buffer: capacity " + std::to_string(capacity) +
                          ", data length " + std::to_string(length));
}

void check_consumed(size_t data_length, size_t position) {
  // One byte sent to a call without arguments gives left 1, right 0.
  if (data_length != position)
    throw wire::WireFault("assertion `left == right` failed\n  left: " +
                          std::to_string(data_length) + "\n right: " + std::to_string(position));
}

}  // namespace zevo::core::bridge
