#pragma once
// Turning one reply message into the call's value or its exception.

#include <string>
#include <type_traits>
#include <vector>

#include "contract/api_table.h"
#include "contract/records.h"
#include "contract/wire.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/native/reply_ports.h"

namespace zevo::ui::native {

// Reads the action byte and, for codes 1-3 and unknown codes, throws the
// matching error. Returns a reader positioned at the value on code 0.
core::wire::Reader open_reply(const ReplyMessage& message, bool fallible);

// Throws BridgeDecodeError unless the whole reply was read.
void check_reply_consumed(const core::wire::Reader& r);

template <class R>
R decode_reply(const ReplyMessage& message, bool fallible) {
  try {
    core::wire::Reader r = open_reply(message, fallible);
    if constexpr (std::is_void_v<R>) {
      check_reply_consumed(r);
    } else {
      R value = core::wire::decode<R>(r);
      check_reply_consumed(r);
      return value;
    }
  } catch (const core::wire::WireFault& e) {
    throw BridgeDecodeError(std::string("malformed reply: ") + e.what());
  }
}

// The playlists of a large reply (a playlist of 120,000 tracks answers
// with some 30 MB), decoded as decode_reply decodes them, the reply's pages
// behind the reader given back as it goes: the reply and the list made of
// it are never both resident whole.
std::vector<core::Playlist> decode_playlists_dropping_read(ReplyMessage& message, bool fallible);

// A large reply's value: lists of playlists through
// decode_playlists_dropping_read, everything else as decode_reply.
template <class R>
R decode_large_reply(ReplyMessage& message, bool fallible) {
  if constexpr (std::is_same_v<R, std::vector<core::Playlist>>) {
    return decode_playlists_dropping_read(message, fallible);
  } else {
    return decode_reply<R>(message, fallible);
  }
}

}  // namespace zevo::ui::native
