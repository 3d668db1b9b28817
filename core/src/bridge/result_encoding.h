#pragma once
// Reply buffers: byte 0 is the action code (0 value, 1 error, 3 fault), the
// payload follows in the wire forms.

#include <cstddef>
#include <cstdint>
#include <string>

#include "contract/wire.h"
#include "core/components/shared/error.h"

namespace zevo::core::bridge {

inline constexpr uint8_t kReplyValue = 0;
inline constexpr uint8_t kReplyError = 1;
inline constexpr uint8_t kReplyFault = 3;

template <class T>
void encode_outcome(wire::HeapWriter& out, const Result<T>& outcome) {
  if (outcome) {
    out.put_u8(kReplyValue);
    if constexpr (!std::is_void_v<T>) wire::encode(out, *outcome);
  } else {
    out.put_u8(kReplyError);
    wire::encode(out, outcome.error().report());
  }
}

// The argument triple must describe a real buffer: 0 <= length <= capacity.
void check_buffer(const uint8_t* buffer, int32_t capacity, int32_t length);
// The values must end exactly at the written length.
void check_consumed(size_t data_length, size_t position);

}  // namespace zevo::core::bridge
