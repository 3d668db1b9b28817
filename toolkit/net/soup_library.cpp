/*
 * Fills the table of libsoup function pointers and hands it to the code that makes HTTP calls.
 * soup_functions takes the caller's library or falls back to soup_library(), which opens the
 * default one on its first call. A library without functions becomes an HttpError carrying the
 * recorded failure text.
 */
#include "toolkit/net/soup_library.h"

#include "toolkit/net/http_types.h"

namespace zevo::kit::net {

SoupLibrary open_soup_library(const char* soname) {
  // Each pair ties a field to a symbol name. The name is a plain string, so the compiler cannot
  // notice one that belongs to another field. A field added to SoupFunctions needs its own line
  // here, or it keeps its null default.
  return open_library<SoupFunctions>(soname, [](auto& bind, SoupFunctions& f) {
    bind(f.session_get_type, "soup_session_get_type");
    bind(f.session_set_tls_database, "soup_session_set_tls_database");
    bind(f.session_abort, "soup_session_abort");
    bind(f.session_send_async, "soup_session_send_async");
    bind(f.session_send_finish, "soup_session_send_finish");
    bind(f.message_new_from_uri, "soup_message_new_from_uri");
    bind(f.message_get_method, "soup_message_get_method");
    bind(f.message_get_status, "soup_message_get_status");
    bind(f.message_get_reason_phrase, "soup_message_get_reason_phrase");
    bind(f.message_get_uri, "soup_message_get_uri");
    bind(f.message_add_flags, "soup_message_add_flags");
    bind(f.message_set_request_body_from_bytes, "soup_message_set_request_body_from_bytes");
    bind(f.message_get_request_headers, "soup_message_get_request_headers");
    bind(f.message_get_response_headers, "soup_message_get_response_headers");
    bind(f.message_headers_replace, "soup_message_headers_replace");
    bind(f.message_headers_set_range, "soup_message_headers_set_range");
    bind(f.message_headers_iter_init, "soup_message_headers_iter_init");
    bind(f.message_headers_iter_next, "soup_message_headers_iter_next");
    bind(f.websocket_connection_new, "soup_websocket_connection_new");
    bind(f.websocket_connection_get_state, "soup_websocket_connection_get_state");
    bind(f.websocket_connection_get_close_code, "soup_websocket_connection_get_close_code");
    bind(f.websocket_connection_get_close_data, "soup_websocket_connection_get_close_data");
    bind(f.websocket_connection_send_text, "soup_websocket_connection_send_text");
    bind(f.websocket_connection_send_binary, "soup_websocket_connection_send_binary");
    bind(f.websocket_connection_close, "soup_websocket_connection_close");
  });
}

const SoupLibrary& soup_library() {
  // The static is initialised once, even when several threads arrive together; later calls reuse
  // the result and do not open the library again.
  static const SoupLibrary* library = process_library(open_soup_library(ZEVO_SOUP_SONAME), "HTTP");
  return *library;
}

std::shared_ptr<const SoupFunctions> soup_functions(const SoupLibrary* library) {
  const SoupLibrary& l = library ? *library : soup_library();
  if (!l.functions) throw HttpError(HttpError::Kind::network, "HTTP unavailable: " + l.failure);
  // The caller gets its own share of the table, independent of the reference `l`.
  return l.functions;
}

}  // namespace zevo::kit::net
