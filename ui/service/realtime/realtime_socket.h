#pragma once
// The realtime socket: its address, derived from the service's base URL,
// and one open WebSocket with a closed flag in front of it. Main thread
// only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/net/websocket.h"

namespace zevo::ui {

inline constexpr kit::Duration kRealtimeHandshakeLimit = std::chrono::seconds(12);
inline constexpr kit::Duration kRealtimeCloseLimit = std::chrono::seconds(2);

// "wss" for an https base, else "ws"; host and port kept; the base's path
// without one trailing "/" followed by "/api/ws". None for an address that
// does not parse.
std::optional<std::string> realtimeSocketUrl(const std::string& baseUrl);

// One open socket, read on a thread of its own: every text frame goes to
// onFrame there, in order (a flood of frames never holds the main loop);
// its end or error calls onClose once on the main thread (with the error
// text, or none when the stream simply ended), after the frames before it
// went to onFrame. A socket closed with close() never calls onClose.
class RealtimeSocket {
 public:
  // Runs on the socket's thread; must be thread-safe against the main one.
  using OnFrame = std::function<void(std::string)>;
  using OnClose = std::function<void(std::optional<std::string> error)>;

  // Throws std::logic_error "missing_token" for an empty token and
  // kit::net::HttpError when the handshake fails or passes 12 s.
  static kit::Task<std::unique_ptr<RealtimeSocket>> open(std::string url, std::string token,
                                                         OnClose onClose, OnFrame onFrame);
  ~RealtimeSocket();

  // Writes only while open; false otherwise.
  bool send(const std::string& text);
  // Close code 1000, reason "bye"; waits at most 2 s, failures ignored.
  // Silences both callbacks at once.
  kit::Task<void> close();
  bool closed() const { return *closed_; }

 private:
  RealtimeSocket(std::unique_ptr<kit::net::WebSocket> ws, OnClose onClose);
  void ended(std::optional<std::string> error);

  std::unique_ptr<kit::net::WebSocket> ws_;
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
  OnClose onClose_;
};

}  // namespace zevo::ui
