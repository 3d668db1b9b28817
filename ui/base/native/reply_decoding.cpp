#include "ui/base/native/reply_decoding.h"

namespace zevo::ui::native {

bool reportsDiskFull(std::string_view coreText) {
  return coreText.find("database or disk is full") != std::string_view::npos ||
         coreText.find("(os error 28)") != std::string_view::npos;
}

void throwBridgeError(std::string coreText) {
  if (reportsDiskFull(coreText)) throw DiskFullError(std::move(coreText));
  throw BridgeError(std::move(coreText));
}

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

core::wire::Reader open_reply(const ReplyMessage& message, bool fallible) {
  core::wire::Reader r(message.data(), message.size());
  const uint8_t action = r.fixed<uint8_t>();
  switch (action) {
    case 0: return r;
    case 1: {
      std::string text = core::wire::decode<std::string>(r);
      if (fallible) throwBridgeError(std::move(text));
      throw BridgeDecodeError(
          "an error message came back but the function has no error decoder: " + text);
    }
    case 2: throw BridgeStreamClosed();
    case 3: throw BridgePanic(core::wire::decode<std::string>(r));
    default:
      throw BridgeDecodeError("Unsupported message (action=" + std::to_string(action) + ")");
  }
}

void check_reply_consumed(const core::wire::Reader& r) {
  if (r.remaining() != 0)
    throw BridgeDecodeError("reply has " + std::to_string(r.remaining()) + " unread bytes");
}

}  // namespace zevo::ui::native
