/*
 * Opens a WebSocket by doing the HTTP upgrade by hand over a GIO connection, then gives the stream
 * to libsoup, which handles the frames from there. connect() is a coroutine whose steps share one
 * cancellable and one time limit; GLib callbacks settle completers that it awaits. The resulting
 * socket works in one of two modes: libsoup's signals arrive on the main context, or a Reader runs
 * the connection on a thread of its own and posts closes and errors back. In both modes the end of
 * the connection passes through closed_with(), which releases waiters and tells the owner. Frames
 * and closes that come before their handler is set are kept for it, except frames given to a
 * frames_off_main function.
 */
#include "toolkit/net/websocket.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <thread>

#include "toolkit/async/combinators.h"
#include "toolkit/async/gobject_ref.h"
#include "toolkit/async/timer.h"
#include "toolkit/net/proxy_routes.h"
#include "toolkit/net/soup_async.h"
#include "toolkit/net/soup_library.h"
#include "toolkit/net/test_ca.h"

namespace zevo::kit::net {

using detail::CancelOnExit;
using detail::GFailure;
using detail::OnMainContext;

namespace {

// The constant RFC 6455 has both ends append to the key before hashing; see accept_for().
constexpr const char* kWsGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Upper bound on the answer's head, 16384 bytes with its closing blank line, so that a peer which
// never ends the head cannot grow the buffer without limit.
constexpr std::size_t kMaxHead = 16 * 1024;

// Runs a caller's function and turns an exception into a warning. These calls come from C code in
// GLib and libsoup, through which a C++ exception must not unwind.
template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    g_warning("ws: %s handler threw: %s", what, e.what());
  } catch (...) {
    g_warning("ws: %s handler threw", what);
  }
}

// `data` is a heap copy of the coroutine's completer. Both copies settle the same future, so this
// one can be deleted once it has completed or failed it.
void on_connected(GObject* src, GAsyncResult* res, gpointer data) {
  auto* c = static_cast<Completer<GRef<GSocketConnection>>*>(data);
  GErrorOwner err;
  GSocketConnection* conn =
      g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(src), res, err.out());
  if (conn)
    c->complete(GRef<GSocketConnection>::adopt(conn));
  else
    c->fail(GFailure(err.get()));
  delete c;
}

void on_written(GObject* src, GAsyncResult* res, gpointer data) {
  auto* c = static_cast<Completer<void>*>(data);
  GErrorOwner err;
  // Succeeds just when the whole buffer went out, so no partial count is needed.
  if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(src), res, nullptr, err.out()))
    c->complete();
  else
    c->fail(GFailure(err.get()));
  delete c;
}

// State of a one-byte read. It lives on the heap because GIO writes into `byte` at some later
// time, even if the waiting coroutine has gone by then; on_byte() frees it.
struct ByteRead {
  Completer<int> done;  // the byte, or -1 at end of stream
  unsigned char byte = 0;
};

void on_byte(GObject* src, GAsyncResult* res, gpointer data) {
  auto* r = static_cast<ByteRead*>(data);
  GErrorOwner err;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(src), res, err.out());
  // A negative count is an error and 0 is the end of the stream, told as -1. A byte is 0 to 255,
  // so -1 cannot be mistaken for data: a carriage return arrives as 13.
  if (n < 0)
    r->done.fail(GFailure(err.get()));
  else
    r->done.complete(n == 0 ? -1 : r->byte);
  delete r;
}

// Hands the test CA (the signal's data, owned by the handler) to the TLS
// connection before its handshake.
void use_test_ca(GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                 GIOStream* connection, gpointer ca) {
  // The signal fires for several stages of connecting, with streams of other types, so both the
  // stage and the type are checked before the cast.
  if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection))
    g_tls_connection_set_database(G_TLS_CONNECTION(connection), G_TLS_DATABASE(ca));
}

// Computes the Sec-WebSocket-Accept value that answers `key`: SHA-1 over key and GUID, then
// base64. The 20-byte digest becomes 28 characters.
std::string accept_for(const std::string& key) {
  std::string in = key + kWsGuid;
  guint8 digest[20];
  // Passed in as the buffer's capacity and set to the number of bytes written.
  gsize len = sizeof digest;
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(in.data()),
                    static_cast<gssize>(in.size()));
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out(b64);
  g_free(b64);
  return out;
}

// Makes the handshake key from 16 random bytes, 24 characters in base64. The range's upper bound
// is exclusive, so a byte can take each value from 0 to 255.
std::string new_key() {
  guint8 raw[16];
  for (auto& b : raw) b = static_cast<guint8>(g_random_int_range(0, 256));
  gchar* b64 = g_base64_encode(raw, sizeof raw);
  std::string out(b64);
  g_free(b64);
  return out;
}

std::string lower(std::string s) {
  // tolower() is undefined for negative values, which a plain char above 127 may have, hence the
  // cast.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The parsed answer. Headers keep their order of arrival, and repeated names stay separate
// entries.
struct Head {
  int status = 0;
  Headers headers;
};

// "HTTP/1.1 101 Switching Protocols\r\nA: b\r\n..." (without the blank line).
std::optional<Head> parse_head(const std::string& text) {
  Head h;
  std::size_t eol = text.find("\r\n");
  // Without a line break `eol` is npos, and the whole text is taken as the status line.
  std::string status_line = text.substr(0, eol);
  // Twelve characters is the shortest line with a full code: "HTTP/1.1 101" has the status at
  // offset 9. Text that is no number there gives 0, which connect() refuses like other codes than
  // 101.
  if (status_line.rfind("HTTP/1.", 0) != 0 || status_line.size() < 12) return std::nullopt;
  h.status = std::atoi(status_line.c_str() + 9);
  std::size_t pos = eol == std::string::npos ? text.size() : eol + 2;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // On the last line this goes past the end of the text, which ends the loop.
    pos = end + 2;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    h.headers.emplace_back(line.substr(0, colon), value);
  }
  return h;
}

// Maps a GIO failure to the kind callers see. The time limit works by cancelling, so a timeout
// also arrives as G_IO_ERROR_CANCELLED; `timed_out` is looked at first to tell the two apart.
HttpError connect_failure(const GFailure& e, bool timed_out) {
  using K = HttpError::Kind;
  if (timed_out) return HttpError(K::timeout, "WebSocket handshake timed out");
  if (e.is(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return HttpError(K::cancelled, e.what());
  // Failures to reach the host at all become `connect`; what is left, such as a TLS error or a
  // reset, is `network`.
  if (e.domain == G_RESOLVER_ERROR || e.is(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED) ||
      e.is(G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
      e.is(G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) || e.is(G_IO_ERROR, G_IO_ERROR_PROXY_FAILED))
    return HttpError(K::connect, e.what());
  return HttpError(K::network, e.what());
}

}  // namespace

// The thread a socket with frames_off_main is read on: a context and loop
// of its own, the libsoup connection, made and used there only.
struct WebSocket::Reader {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  std::thread thread;
  std::shared_ptr<const SoupFunctions> soup;
  std::function<void(WsFrame)> frames;                     // reader thread
  SoupWebsocketConnection* conn = nullptr;                 // reader thread
  // Atomic because the main thread reads it in is_open() while the reader thread clears it when
  // the connection ends.
  std::atomic<bool> open{true};                            // false once closing or closed
  WebSocket* owner = nullptr;                              // main thread
  std::optional<std::pair<int, std::string>> early_close;  // main thread: before the owner
  // For the posts to the main thread. The reader thread holds no strong
  // reference, so the reader always dies on the main thread, which joins.
  std::weak_ptr<Reader> self;

  // The thread starts in the body, when the context and loop it uses exist. It idles until run()
  // gives it work, so connect() can fill in the other fields before queueing make().
  Reader() {
    thread = std::thread([this] {
      // Objects made on this thread attach their sources to the thread-default context. Without
      // the push, libsoup's reads would be served by the main context.
      g_main_context_push_thread_default(context);
      g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
  }
  ~Reader() {
    // The thread must be joined before the loop and context it runs on are released.
    stop();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  // Queues `fn` on the reader thread; dropped once the loop has ended.
  void run(std::function<void()> fn) {
    // Idle sources of equal priority run in the order they were attached, so the connection is
    // made before the first send, and stop() comes after sends queued earlier.
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer d) -> gboolean {
          guarded("reader", [&] { (*static_cast<std::function<void()>*>(d))(); });
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    // Attaching from another thread is allowed and wakes the loop. The context then holds its own
    // reference; when it drops the source, run or not, the function is deleted with it.
    g_source_attach(source, context);
    g_source_unref(source);
  }

  // Reader thread: the connection over `io`, its signals, its first read.
  void make(GIOStream* io, GUri* uri, const std::string& origin, const std::string& protocol) {
    // Creation and the signal connections happen in one callback on the reader thread, so no frame
    // can be dispatched before its handler is in place. The null at the end means no extensions,
    // as the request offers none.
    conn = soup->websocket_connection_new(io, uri, SOUP_WEBSOCKET_CONNECTION_CLIENT,
                                         origin.empty() ? nullptr : origin.c_str(),
                                         protocol.empty() ? nullptr : protocol.c_str(), nullptr);
    // The close and errors go to the main context behind everything the
    // frames function posted before them.
    g_signal_connect(conn, "message", G_CALLBACK(on_frame), this);
    g_signal_connect(conn, "closed", G_CALLBACK(on_end), this);
    g_signal_connect(conn, "error", G_CALLBACK(on_failure), this);
  }

  static void on_frame(SoupWebsocketConnection*, int type, GBytes* message, void* data) {
    auto* r = static_cast<Reader*>(data);
    gsize n = 0;
    auto* p = static_cast<const char*>(g_bytes_get_data(message, &n));
    // g_bytes_get_data() may return null for an empty message, and a std::string must not be built
    // from null.
    WsFrame frame{std::string(p ? p : "", n), type == SOUP_WEBSOCKET_DATA_BINARY};
    guarded("message", [&] { r->frames(std::move(frame)); });
  }

  static void on_end(SoupWebsocketConnection* c, void* data) {
    auto* reader = static_cast<Reader*>(data);
    // Cleared before the main thread hears of the close, so sends are refused from this moment.
    reader->open = false;
    const char* reason = reader->soup->websocket_connection_get_close_data(c);
    // The code and reason are read here, since the connection belongs to this thread, and travel
    // as copies. The weak reference covers a socket destroyed before the post runs. Without an
    // owner yet, the close is kept for the WebSocket constructor.
    post([weak = reader->self, code = int(reader->soup->websocket_connection_get_close_code(c)),
          why = std::string(reason ? reason : "")] {
      auto r = weak.lock();
      if (!r) return;
      if (r->owner)
        r->owner->closed_with(code, why);
      else
        r->early_close.emplace(code, why);
    });
  }

  static void on_failure(SoupWebsocketConnection*, GError* error, void* data) {
    post([weak = static_cast<Reader*>(data)->self,
          what = std::string(error && error->message ? error->message : "unknown error")] {
      // Unlike a close, an error that comes before there is an owner is dropped.
      if (auto r = weak.lock(); r && r->owner) r->owner->errored(what);
    });
  }

  // Main thread: closes and lets go of the connection on its thread, then
  // ends the thread. Once only.
  void stop() {
    // After the join the thread is no longer joinable, so the destructor's call, following one
    // from ~WebSocket, returns here.
    if (!thread.joinable()) return;
    run([this] {
      if (conn) {
        // Disconnected first, so that the close below does not reach on_end() and post to an owner
        // that is going away.
        g_signal_handlers_disconnect_by_data(conn, this);
        if (soup->websocket_connection_get_state(conn) == SOUP_WEBSOCKET_STATE_OPEN)
          soup->websocket_connection_close(conn, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
        g_object_unref(conn);
        conn = nullptr;
      }
      // Quitting from inside the loop guarantees that it is running; a quit issued before
      // g_main_loop_run() had begun would be lost.
      g_main_loop_quit(loop);
    });
    // Blocks the main thread until the reader is done, including a frames function in progress.
    // Such a function must therefore not wait for the main thread.
    thread.join();
  }
};

Task<std::unique_ptr<WebSocket>> WebSocket::connect(std::string url, WsOptions options) {
  using K = HttpError::Kind;
  // Comes first, so that a missing libsoup ends the call before a connection is opened.
  const std::shared_ptr<const SoupFunctions> soup = soup_functions(options.library);
  GUri* parsed = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!parsed) throw HttpError(K::invalid_request, "not a URL: " + url);
  // Copied, like the host and target below, because these strings belong to the parsed URI, which
  // is released before they are used.
  std::string scheme = g_uri_get_scheme(parsed);
  bool tls = scheme == "wss" || scheme == "https";
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  if ((scheme != "ws" && scheme != "wss" && scheme != "http" && scheme != "https") ||
      host.empty()) {
    g_uri_unref(parsed);
    throw HttpError(K::invalid_request, "not a WebSocket URL: " + url);
  }
  // This is -1 when the URL names no port.
  int port = g_uri_get_port(parsed);
  std::string target = g_uri_get_path(parsed);
  if (target.empty()) target = "/";
  if (const char* q = g_uri_get_query(parsed)) target += std::string("?") + q;
  g_uri_unref(parsed);
  // The request is put together as plain text, so a line break in a name or value would start a
  // header of its own. A colon is refused in names, where it would move the split, but allowed in
  // values.
  for (const auto& [k, v] : options.headers)
    if (k.empty() || k.find_first_of("\r\n:") != std::string::npos ||
        v.find_first_of("\r\n") != std::string::npos)
      throw HttpError(K::invalid_request, "bad header " + k);
  // The protocols are joined with commas into one header, so a comma inside a name would read as
  // two.
  for (const auto& p : options.protocols)
    if (p.find_first_of("\r\n,") != std::string::npos)
      throw HttpError(K::invalid_request, "bad protocol " + p);
  if (options.origin.find_first_of("\r\n") != std::string::npos)
    throw HttpError(K::invalid_request, "bad origin");

  CancelOnExit cancel;
  bool timed_out = false;
  GCancellable* raw_cancel = cancel.get();
  // One limit spans connecting, writing and reading the answer. The flag is set before the cancel,
  // so the failure that follows is reported as a timeout. The callback refers to locals declared
  // above `limit`, which are therefore destroyed after it.
  Timer limit = Timer::once(options.handshake_timeout, [&timed_out, raw_cancel] {
    timed_out = true;
    g_cancellable_cancel(raw_cancel);
  });

  // 1. The connection, routed by the process-wide rule (a proxy is tunnelled
  // through with CONNECT), with TLS for wss.
  auto client = GRef<GSocketClient>::adopt(g_socket_client_new());
  g_socket_client_set_proxy_resolver(client.get(), process_proxy_resolver());
  g_socket_client_set_tls(client.get(), tls);
  // Applies to TLS when a test CA is configured. The reference is released into the signal
  // connection, whose destroy function drops it.
  if (GRef<GTlsDatabase> ca = tls ? test_ca_database() : GRef<GTlsDatabase>())
    g_signal_connect_data(
        client.get(), "event", G_CALLBACK(use_test_ca), ca.release(),
        [](gpointer db, GClosure*) { g_object_unref(db); }, GConnectFlags{});
  Completer<GRef<GSocketConnection>> connected;
  Future<GRef<GSocketConnection>> cf = connected.future();
  {
    // GIO picks the context for the callback when an operation starts, so the guard covers just
    // that call and ends before the coroutine suspends.
    OnMainContext on_main;
    g_socket_client_connect_to_uri_async(client.get(), url.c_str(), tls ? 443 : 80, cancel.get(),
                                         on_connected,
                                         new Completer<GRef<GSocketConnection>>(connected));
  }
  GRef<GSocketConnection> conn;
  try {
    conn = co_await std::move(cf);
  } catch (const GFailure& e) {
    throw connect_failure(e, timed_out);
  }
  // Borrowed from `conn`, which has to stay alive for as long as `io` is used.
  GIOStream* io = G_IO_STREAM(conn.get());

  // 2. The upgrade request.
  const std::string key = new_key();
  std::string req = "GET " + target + " HTTP/1.1\r\nHost: " + host;
  if (port > 0 && port != (tls ? 443 : 80)) req += ":" + std::to_string(port);
  req += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
         "\r\nSec-WebSocket-Version: 13\r\n";
  if (!options.origin.empty()) req += "Origin: " + options.origin + "\r\n";
  if (!options.protocols.empty()) {
    req += "Sec-WebSocket-Protocol: ";
    for (std::size_t i = 0; i < options.protocols.size(); ++i)
      req += (i ? ", " : "") + options.protocols[i];
    req += "\r\n";
  }
  for (const auto& [k, v] : options.headers) req += k + ": " + v + "\r\n";
  req += "\r\n";
  Completer<void> wrote;
  Future<void> wf = wrote.future();
  {
    OnMainContext on_main;
    // GIO does not copy the buffer, so `req` must stay unchanged until the write has finished; it
    // lives in the coroutine's frame across the await.
    g_output_stream_write_all_async(g_io_stream_get_output_stream(io), req.data(), req.size(),
                                    G_PRIORITY_DEFAULT, cancel.get(), on_written,
                                    new Completer<void>(wrote));
  }
  try {
    co_await std::move(wf);
  } catch (const GFailure& e) {
    throw connect_failure(e, timed_out);
  }

  // 3. The answer's head, one byte at a time: nothing after it is consumed.
  std::string head;
  // The size test comes first because size() - 4 would wrap around for a shorter head.
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    if (head.size() >= kMaxHead) throw HttpError(K::network, "WebSocket handshake answer too long");
    auto* r = new ByteRead;
    Future<int> bf = r->done.future();
    {
      OnMainContext on_main;
      // The server may send frames directly behind the blank line. libsoup reads from this same
      // stream later, so bytes read too far here would be lost to it.
      g_input_stream_read_async(g_io_stream_get_input_stream(io), &r->byte, 1, G_PRIORITY_DEFAULT,
                                cancel.get(), on_byte, r);
    }
    int b;
    try {
      b = co_await std::move(bf);
    } catch (const GFailure& e) {
      throw connect_failure(e, timed_out);
    }
    if (b < 0) throw HttpError(K::network, "connection closed during the WebSocket handshake");
    head.push_back(static_cast<char>(b));
  }
  // The waiting is over: a limit that ran out later would cancel for nothing.
  limit.cancel();
  // The last four characters, "\r\n\r\n", are cut off as parse_head() expects.
  auto parsed_head = parse_head(head.substr(0, head.size() - 4));
  if (!parsed_head) throw HttpError(K::network, "malformed WebSocket handshake answer");
  // Redirects are not followed, so a 302 ends here just like a 401.
  if (parsed_head->status != 101)
    throw HttpError(K::network,
                    "WebSocket handshake refused: " + std::to_string(parsed_head->status));
  auto upgrade = find_header(parsed_head->headers, "Upgrade");
  auto accept = find_header(parsed_head->headers, "Sec-WebSocket-Accept");
  // The upgrade token is compared without regard to case, the accept value exactly. A match shows
  // that the server answered this very key and not some replayed or cached request.
  if (!upgrade || lower(*upgrade) != "websocket" || !accept || *accept != accept_for(key))
    throw HttpError(K::network, "WebSocket handshake answer does not match the request");
  auto protocol = find_header(parsed_head->headers, "Sec-WebSocket-Protocol");

  // 4. libsoup runs the socket from here, on the main context or on the
  // socket's own thread.
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (options.frames_off_main) {
    auto reader = std::make_shared<Reader>();
    // Set before work is queued, since the signal handlers copy it into their posts.
    reader->self = reader;
    reader->soup = soup;
    reader->frames = std::move(options.frames_off_main);
    Completer<void> made;
    Future<void> mf = made.future();
    std::shared_ptr<GUri> address(uri, g_uri_unref);
    // The bare pointer is enough: the reader's destructor queues its stop behind this function and
    // joins. `io` and `address` are shared, so the thread does not depend on the coroutine's
    // locals.
    reader->run([r = reader.get(), io = GRef<GIOStream>::share(io), address,
                 origin = options.origin, protocol = protocol.value_or(""), made]() mutable {
      r->make(io.get(), address.get(), origin, protocol);
      // Completed from the main context, so that the coroutine goes on there and not on the reader
      // thread.
      post([made]() mutable { made.complete(); });
    });
    co_await std::move(mf);
    co_return std::unique_ptr<WebSocket>(new WebSocket(std::move(reader)));
  }
  SoupWebsocketConnection* ws = nullptr;
  {
    // No await lies between making the connection and connecting its signals in the constructor,
    // so a frame cannot slip through unheard.
    OnMainContext on_main;
    ws = soup->websocket_connection_new(io, uri, SOUP_WEBSOCKET_CONNECTION_CLIENT,
                                       options.origin.empty() ? nullptr : options.origin.c_str(),
                                       protocol ? protocol->c_str() : nullptr, nullptr);
  }
  g_uri_unref(uri);
  co_return std::unique_ptr<WebSocket>(new WebSocket(soup, ws));
}

// Takes over the caller's reference to `c`, which the destructor drops. The signals hold `this`,
// so the object has to stay at its address.
WebSocket::WebSocket(std::shared_ptr<const SoupFunctions> soup, SoupWebsocketConnection* c)
    : soup_(std::move(soup)), conn_(c) {
  g_signal_connect(conn_, "message", G_CALLBACK(on_message), this);
  g_signal_connect(conn_, "closed", G_CALLBACK(on_closed), this);
  g_signal_connect(conn_, "error", G_CALLBACK(on_error), this);
}

WebSocket::WebSocket(std::shared_ptr<Reader> reader)
    : soup_(reader->soup), reader_(std::move(reader)) {
  // Posts that read `owner` run on the main thread as well, so no lock is needed.
  reader_->owner = this;
  // The connection may have ended between make() and this point. Its close is recorded as untold,
  // and set_on_closed() reports it later.
  if (auto early = std::exchange(reader_->early_close, std::nullopt)) {
    closed_ = true;
    close_code_ = early->first;
    close_reason_ = early->second;
    close_untold_ = true;
  }
}

WebSocket::~WebSocket() {
  if (reader_) {
    // Posts already queued on the main context then find no owner and do nothing.
    reader_->owner = nullptr;
    reader_->stop();
    return;
  }
  // Disconnected before closing, so that no signal calls into an object being destroyed.
  g_signal_handlers_disconnect_by_data(conn_, this);
  if (is_open()) soup_->websocket_connection_close(conn_, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  g_object_unref(conn_);
  // Waiters learn that the socket is gone (BrokenPromise) as the vector dies.
}

bool WebSocket::is_open() const {
  // The flag can change right after it is read, which is why queued work checks the connection's
  // state again.
  if (reader_) return reader_->open.load();
  return soup_->websocket_connection_get_state(conn_) == SOUP_WEBSOCKET_STATE_OPEN;
}

// Returns false on a socket that is not open. True means the text was handed over, not that the
// peer received it.
bool WebSocket::send_text(std::string_view text) {
  if (!is_open()) return false;
  std::string copy(text);  // soup wants a NUL-terminated UTF-8 text
  if (reader_) {
    reader_->run([r = reader_.get(), copy = std::move(copy)] {
      // The connection may have closed while this was queued; the text is then dropped without
      // notice.
      if (r->conn && r->soup->websocket_connection_get_state(r->conn) == SOUP_WEBSOCKET_STATE_OPEN)
        r->soup->websocket_connection_send_text(r->conn, copy.c_str());
    });
    return true;
  }
  soup_->websocket_connection_send_text(conn_, copy.c_str());
  return true;
}

// Works like send_text(), but passes the length, so bytes of value 0 are sent as they are.
bool WebSocket::send_binary(std::string_view bytes) {
  if (!is_open()) return false;
  if (reader_) {
    reader_->run([r = reader_.get(), copy = std::string(bytes)] {
      if (r->conn && r->soup->websocket_connection_get_state(r->conn) == SOUP_WEBSOCKET_STATE_OPEN)
        r->soup->websocket_connection_send_binary(r->conn, copy.data(), copy.size());
    });
    return true;
  }
  soup_->websocket_connection_send_binary(conn_, bytes.data(), bytes.size());
  return true;
}

void WebSocket::close(std::uint16_t code, const std::string& reason) {
  if (!is_open()) return;
  if (reader_) {
    // Cleared at once rather than when the reader gets to it, so later sends are refused and a
    // second close() does nothing.
    reader_->open = false;
    reader_->run([r = reader_.get(), code, reason] {
      if (r->conn && r->soup->websocket_connection_get_state(r->conn) == SOUP_WEBSOCKET_STATE_OPEN)
        r->soup->websocket_connection_close(r->conn, code,
                                            reason.empty() ? nullptr : reason.c_str());
    });
    return;
  }
  soup_->websocket_connection_close(conn_, code, reason.empty() ? nullptr : reason.c_str());
}

// Resolves to true once the connection has ended, and to false if `limit` runs out first; the
// socket object stays usable by its owner in that case.
Task<bool> WebSocket::close_and_wait(std::uint16_t code, std::string reason, Duration limit) {
  if (closed_) co_return true;
  Completer<void> done;
  Future<void> f = done.future();
  // Registered before closing, so an end reported during close() still finds the waiter. If a
  // close is already under way, close() does nothing and this call waits for that one.
  close_waiters_.push_back(done);
  close(code, reason);
  try {
    co_await timeout(std::move(f), limit);
    co_return true;
  } catch (const TimeoutError&) {
    co_return false;
  } catch (const BrokenPromise&) {
    co_return true;  // the socket object went away meanwhile
  }
}

void WebSocket::on_message(SoupWebsocketConnection*, int type, GBytes* message, void* data) {
  auto* self = static_cast<WebSocket*>(data);
  gsize n = 0;
  auto* p = static_cast<const char*>(g_bytes_get_data(message, &n));
  WsFrame frame{std::string(p ? p : "", n), type == SOUP_WEBSOCKET_DATA_BINARY};
  // Frames are kept in order while no handler is set, so those sent right after the handshake are
  // not lost.
  if (self->on_message_)
    guarded("message", [&] { self->on_message_(frame); });
  else
    self->early_.push_back(std::move(frame));
}

void WebSocket::set_on_message(std::function<void(const WsFrame&)> fn) {
  on_message_ = std::move(fn);
  // Moved to a local first, so the list is not changed under the loop if a handler sets another
  // one. With an empty `fn` the kept frames are discarded.
  auto early = std::move(early_);
  early_.clear();
  for (auto& f : early)
    if (on_message_) guarded("message", [&] { on_message_(f); });
}

void WebSocket::set_on_closed(std::function<void(int code, const std::string& reason)> fn) {
  on_closed_ = std::move(fn);
  if (close_untold_ && on_closed_) {
    // Cleared before the call, so the close is told once even if the handler sets another. The
    // copy keeps the running function alive in that case.
    close_untold_ = false;
    auto cb = on_closed_;
    guarded("close", [&] { cb(close_code_, close_reason_); });
  }
}

void WebSocket::on_closed(SoupWebsocketConnection* c, void* data) {
  auto* self = static_cast<WebSocket*>(data);
  const char* reason = self->soup_->websocket_connection_get_close_data(c);
  self->closed_with(self->soup_->websocket_connection_get_close_code(c), reason ? reason : "");
}

// The state is stored before anyone is told, so what runs next sees a closed socket. Waiters are
// released ahead of the callback, which may destroy the object and the list with it.
void WebSocket::closed_with(int code, std::string reason) {
  closed_ = true;
  close_code_ = code;
  close_reason_ = std::move(reason);
  auto waiters = std::move(close_waiters_);
  for (auto& w : waiters) w.complete();
  // The callback may destroy the socket: nothing touches `this` after it.
  if (auto fn = on_closed_) {
    // The callback gets a copy of the reason, because the member would be gone if it destroyed the
    // socket.
    std::string why = close_reason_;
    guarded("close", [&] { fn(code, why); });
  } else {
    close_untold_ = true;
  }
}

void WebSocket::on_error(SoupWebsocketConnection*, GError* error, void* data) {
  static_cast<WebSocket*>(data)->errored(error && error->message ? error->message
                                                                 : "unknown error");
}

// Passes the message on without touching the closed state; the end of the connection is reported
// by its own signal. With no handler set the error is dropped, not kept.
void WebSocket::errored(const std::string& what) {
  if (on_error_) guarded("error", [&] { on_error_(what); });
}

}  // namespace zevo::kit::net
