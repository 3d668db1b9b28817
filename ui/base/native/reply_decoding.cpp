/*
 * Splits a reply into its action byte and payload, turning error actions into typed exceptions.
 * The playlist decoder starts from the same reader but releases the reply's pages as it advances,
 * so bytes must be decoded before they are dropped and cannot be read again. Malformed data and
 * leftover bytes both reach its caller as BridgeDecodeError.
 */
#include "ui/base/native/reply_decoding.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace zevo::ui::native {

bool reportsDiskFull(std::string_view coreText) {
  return coreText.find("database or disk is full") != std::string_view::npos ||
         coreText.find("(os error 28)") != std::string_view::npos;
}

// DiskFullError derives from BridgeError, so handlers of the general type still catch it.
void throwBridgeError(std::string coreText) {
  if (reportsDiskFull(coreText)) throw DiskFullError(std::move(coreText));
  throw BridgeError(std::move(coreText));
}

// Goes by the exception's type, not its text; a null pointer counts as no.
bool isDiskFull(std::exception_ptr failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const DiskFullError&) {
    return true;
  } catch (...) {
  }
  return false;
}

// A WireFault raised while reading passes through; the decoding functions that call this convert
// it.
core::wire::Reader open_reply(const ReplyMessage& message, bool fallible) {
  core::wire::Reader r(message.data(), message.size());
  const uint8_t action = r.fixed<uint8_t>();
  switch (action) {
    case 0:
      return r;
    case 1: {
      std::string text = core::wire::decode<std::string>(r);
      if (fallible) throwBridgeError(std::move(text));
      throw BridgeDecodeError("an error message came back but the function has no error decoder: " +
                              text);
    }
    case 2:
      throw BridgeStreamClosed();
    case 3:
      throw BridgePanic(core::wire::decode<std::string>(r));
    default:
      throw BridgeDecodeError("Unsupported message (action=" + std::to_string(action) + ")");
  }
}

std::vector<core::Playlist> decode_playlists_dropping_read(ReplyMessage& message, bool fallible) {
  // Given back a few megabytes at a time: each call is a system call.
  constexpr size_t kDropEvery = size_t{4} << 20;
  try {
    core::wire::Reader r = open_reply(message, fallible);
    size_t dropped = 0;
    auto drop = [&] {
      // The first release comes once 4194304 bytes are read, the next at least as many bytes after
      // that position.
      if (r.position() - dropped < kDropEvery) return;
      message.dropRead(r.position());
      dropped = r.position();
    };
    // As the codec reads a list and a record: a count (none at or below
    // zero, room for at most as many as bytes remain), then the fields in
    // order.
    std::vector<core::Playlist> lists;
    const int32_t n = r.fixed<int32_t>();
    // A corrupt count of 2000000000 with 100 bytes left reserves 100 slots, not gigabytes.
    if (n > 0) lists.reserve(std::min<size_t>(static_cast<size_t>(n), r.remaining()));
    for (int32_t i = 0; i < n; ++i) {
      core::Playlist p;
      p.id = core::wire::decode<std::string>(r);
      p.name = core::wire::decode<std::string>(r);
      const int32_t m = r.fixed<int32_t>();
      if (m > 0) p.tracks.reserve(std::min<size_t>(static_cast<size_t>(m), r.remaining()));
      for (int32_t j = 0; j < m; ++j) {
        p.tracks.push_back(core::wire::decode<core::Track>(r));
        // Runs after tracks 1024, 2048 and so on, so one long playlist gives pages back while it
        // is still being read.
        if (j % 1024 == 1023) drop();
      }
      lists.push_back(std::move(p));
      drop();
    }
    check_reply_consumed(r);
    return lists;
  } catch (const core::wire::WireFault& e) {
    throw BridgeDecodeError(std::string("malformed reply: ") + e.what());
  }
}

void check_reply_consumed(const core::wire::Reader& r) {
  // Unread bytes mean that the two sides disagree on the layout, so the value already decoded is
  // not returned.
  if (r.remaining() != 0)
    throw BridgeDecodeError("reply has " + std::to_string(r.remaining()) + " unread bytes");
}

}  // namespace zevo::ui::native
