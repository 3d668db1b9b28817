#pragma once
// libsoup 3, opened by the first HTTP exchange or WebSocket instead of with
// the UI: with the libraries it brings, all bound at load, it was about
// 5 ms of the UI library's load, which the first frame waits for, and
// nothing before that frame sends a request through it.
//
// Types and macros only come from libsoup's headers: every call goes
// through SoupFunctions (its cast and type macros call *_get_type()).

#include <libsoup/soup.h>

#include "toolkit/async/opened_library.h"

namespace zevo::kit::net {

struct SoupFunctions {
  decltype(&soup_session_get_type) session_get_type = nullptr;
  decltype(&soup_session_set_tls_database) session_set_tls_database = nullptr;
  decltype(&soup_session_abort) session_abort = nullptr;
  decltype(&soup_session_send_async) session_send_async = nullptr;
  decltype(&soup_session_send_finish) session_send_finish = nullptr;
  decltype(&soup_message_new_from_uri) message_new_from_uri = nullptr;
  decltype(&soup_message_get_method) message_get_method = nullptr;
  decltype(&soup_message_get_status) message_get_status = nullptr;
  decltype(&soup_message_get_reason_phrase) message_get_reason_phrase = nullptr;
  decltype(&soup_message_get_uri) message_get_uri = nullptr;
  decltype(&soup_message_add_flags) message_add_flags = nullptr;
  decltype(&soup_message_set_request_body_from_bytes) message_set_request_body_from_bytes = nullptr;
  decltype(&soup_message_get_request_headers) message_get_request_headers = nullptr;
  decltype(&soup_message_get_response_headers) message_get_response_headers = nullptr;
  decltype(&soup_message_headers_replace) message_headers_replace = nullptr;
  decltype(&soup_message_headers_set_range) message_headers_set_range = nullptr;
  decltype(&soup_message_headers_iter_init) message_headers_iter_init = nullptr;
  decltype(&soup_message_headers_iter_next) message_headers_iter_next = nullptr;
  decltype(&soup_websocket_connection_new) websocket_connection_new = nullptr;
  decltype(&soup_websocket_connection_get_state) websocket_connection_get_state = nullptr;
  decltype(&soup_websocket_connection_get_close_code) websocket_connection_get_close_code = nullptr;
  decltype(&soup_websocket_connection_get_close_data) websocket_connection_get_close_data = nullptr;
  decltype(&soup_websocket_connection_send_text) websocket_connection_send_text = nullptr;
  decltype(&soup_websocket_connection_send_binary) websocket_connection_send_binary = nullptr;
  decltype(&soup_websocket_connection_close) websocket_connection_close = nullptr;
};

using SoupLibrary = OpenedLibrary<SoupFunctions>;

// Opens `soname` and binds every function the clients call.
SoupLibrary open_soup_library(const char* soname);
// The library named at build time, opened once on first use.
const SoupLibrary& soup_library();
// The functions of `library` (null: soup_library()), or HttpError::network
// saying why there are none: the exchange that asked fails with it.
std::shared_ptr<const SoupFunctions> soup_functions(const SoupLibrary* library = nullptr);

}  // namespace zevo::kit::net
