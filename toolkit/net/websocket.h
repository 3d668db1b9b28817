#pragma once
// A WebSocket client on libsoup 3, on the main context.
//
// connect() opens the connection through the process-wide proxy rule and
// performs the handshake itself (custom headers, a time limit), reading the
// answer's head byte by byte so that frames the server sends right behind
// its 101 answer are never lost; libsoup then runs the socket. Events
// arrive through callbacks on the main context; a closed socket reports its
// close code and reason once. Destroying the WebSocket closes it (1001) and
// silences its callbacks. Main thread only.
//
// With WsOptions::frames_off_main the open socket is read on a thread of
// its own (see there), for sockets whose bursts must not hold the main
// loop: libsoup reads until the socket is drained and emits every frame of
// the read in one go, thousands in one dispatch.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/net/http_types.h"

typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _GBytes GBytes;
typedef struct _GError GError;

namespace zevo::kit {
template <class Functions>
struct OpenedLibrary;
}  // namespace zevo::kit

namespace zevo::kit::net {

struct SoupFunctions;

struct WsFrame {
  std::string data;
  bool binary = false;
};

struct WsOptions {
  Headers headers;  // e.g. {"Authorization", "Bearer …"}
  Duration handshake_timeout = std::chrono::seconds(12);
  std::vector<std::string> protocols;
  std::string origin;
  // Set: every frame goes to this function, in order, on the socket's own
  // thread (never to on_message), from the first frame after the handshake
  // on. The close and errors still reach their callbacks on the main
  // context, each after the frames before it were handed over; sends and
  // closes are passed to the socket's thread.
  std::function<void(WsFrame)> frames_off_main;
  // As HttpClientOptions::library.
  const OpenedLibrary<SoupFunctions>* library = nullptr;
};

class WebSocket {
 public:
  // Throws HttpError: invalid_request, connect, timeout (handshake limit),
  // network (the server refused the upgrade; the message has its status).
  static Task<std::unique_ptr<WebSocket>> connect(std::string url, WsOptions options = {});

  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  bool is_open() const;
  // Each returns false when the socket is not open (nothing is queued).
  bool send_text(std::string_view text);
  bool send_binary(std::string_view bytes);

  // Starts the closing handshake; on_closed follows when it completes.
  void close(std::uint16_t code = 1000, const std::string& reason = {});
  // Closes and waits at most `limit` for the handshake; true when it ended.
  Task<bool> close_and_wait(std::uint16_t code, std::string reason, Duration limit);

  // Frames (and the close) that arrived before a handler was set are kept
  // and handed to it at once, inside the setter: a server that speaks first
  // loses nothing.
  void set_on_message(std::function<void(const WsFrame&)> fn);
  void set_on_closed(std::function<void(int code, const std::string& reason)> fn);
  void set_on_error(std::function<void(const std::string&)> fn) { on_error_ = std::move(fn); }

  bool closed() const { return closed_; }
  int close_code() const { return close_code_; }
  const std::string& close_reason() const { return close_reason_; }

 private:
  struct Reader;
  WebSocket(std::shared_ptr<const SoupFunctions> soup, SoupWebsocketConnection* c);
  explicit WebSocket(std::shared_ptr<Reader> reader);
  static void on_message(SoupWebsocketConnection*, int type, GBytes* message, void* self);
  static void on_closed(SoupWebsocketConnection*, void* self);
  static void on_error(SoupWebsocketConnection*, GError* error, void* self);
  // The end of the socket, told once; the callback may destroy this.
  void closed_with(int code, std::string reason);
  void errored(const std::string& what);

  std::shared_ptr<const SoupFunctions> soup_;
  SoupWebsocketConnection* conn_ = nullptr;  // on the main context; null with a reader
  std::shared_ptr<Reader> reader_;           // frames_off_main
  bool closed_ = false;
  int close_code_ = 0;
  std::string close_reason_;
  std::vector<Completer<void>> close_waiters_;
  std::vector<WsFrame> early_;  // frames before set_on_message
  bool close_untold_ = false;   // closed before set_on_closed
  std::function<void(const WsFrame&)> on_message_;
  std::function<void(int, const std::string&)> on_closed_;
  std::function<void(const std::string&)> on_error_;
};

}  // namespace zevo::kit::net
