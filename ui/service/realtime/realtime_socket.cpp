/*
 * Derives the WebSocket address from the service's base URL and wraps one connection so that its
 * end is reported at most once. Opening connects first and only then builds the object, whose
 * constructor installs the end handlers; text frames bypass the object and go straight to the
 * frame callback. A shared flag ties the rest together: the handlers, sending and closing check it
 * before acting, and the first end, a close or the destructor sets it.
 */
#include "ui/service/realtime/realtime_socket.h"

#include <glib.h>

#include <stdexcept>

namespace zevo::ui {

std::optional<std::string> realtimeSocketUrl(const std::string& baseUrl) {
  GUri* uri = g_uri_parse(baseUrl.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (!scheme || !host || !*host) {
    g_uri_unref(uri);
    return std::nullopt;
  }
  const bool secure = g_ascii_strcasecmp(scheme, "https") == 0;
  std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  if (!path.empty() && path.back() == '/') path.pop_back();
  std::string hostText = host;
  // GLib returns an IPv6 host without its brackets, so "::1" becomes "[::1]" again here; otherwise
  // a port added after it could not be told apart.
  if (hostText.find(':') != std::string::npos) hostText = "[" + hostText + "]";
  std::string out = std::string(secure ? "wss" : "ws") + "://" + hostText;
  if (g_uri_get_port(uri) > 0) out += ":" + std::to_string(g_uri_get_port(uri));
  // scheme and host point into uri, so this must come after hostText and path have been copied.
  g_uri_unref(uri);
  return out + path + "/api/ws";
}

RealtimeSocket::RealtimeSocket(std::unique_ptr<kit::net::WebSocket> ws, OnClose onClose)
    : ws_(std::move(ws)), onClose_(std::move(onClose)) {
  // The handlers hold the flag weakly: once the socket is gone the lock fails, and this is not
  // touched.
  std::weak_ptr<bool> flag = closed_;
  ws_->set_on_error([this, flag](const std::string& error) {
    auto f = flag.lock();
    if (!f || *f) return;
    ended(error);
  });
  ws_->set_on_closed([this, flag](int, const std::string&) {
    auto f = flag.lock();
    if (!f || *f) return;
    ended(std::nullopt);
  });
}

RealtimeSocket::~RealtimeSocket() {
  *closed_ = true;
}

void RealtimeSocket::ended(std::optional<std::string> error) {
  *closed_ = true;
  // Moved to a local because the callback may destroy this object, and with it a function that is
  // still running.
  auto fn = std::move(onClose_);
  if (fn) fn(std::move(error));  // may destroy this socket
}

kit::Task<std::unique_ptr<RealtimeSocket>> RealtimeSocket::open(std::string url, std::string token,
                                                                OnClose onClose, OnFrame onFrame) {
  if (token.empty()) throw std::logic_error("missing_token");
  kit::net::WsOptions options;
  options.headers.emplace_back("Authorization", "Bearer " + token);
  options.handshake_timeout = kRealtimeHandshakeLimit;
  options.frames_off_main = [onFrame = std::move(onFrame)](kit::net::WsFrame frame) {
    if (!frame.binary && onFrame) onFrame(std::move(frame.data));
  };
  auto ws = co_await kit::net::WebSocket::connect(std::move(url), std::move(options));
  co_return std::unique_ptr<RealtimeSocket>(new RealtimeSocket(std::move(ws), std::move(onClose)));
}

bool RealtimeSocket::send(const std::string& text) {
  if (*closed_ || !ws_->is_open()) return false;
  return ws_->send_text(text);
}

kit::Task<void> RealtimeSocket::close() {
  if (*closed_) co_return;
  *closed_ = true;
  // The flag is already set, so an end that arrives during the wait below is ignored.
  onClose_ = nullptr;
  try {
    (void)co_await ws_->close_and_wait(1000, "bye", kRealtimeCloseLimit);
  } catch (...) {
  }
}

}  // namespace zevo::ui
