/*
 * Runs HTTP exchanges as coroutines over libsoup. The send variants all end in one exchange, which
 * checks the request, sends it, shows the head to the caller and then reads the body piece by
 * piece into the response or a sink. GLib callbacks complete the futures it waits on. Time limits
 * cancel through one shared cancellable and note their reason first, so that the bare "cancelled"
 * failure coming back can be turned into the right HttpError.
 */
#include "toolkit/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>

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

// Names compare without regard to case, and the first match wins when a header is repeated. The
// cast matters: tolower is undefined for a negative char.
std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (k.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(k[i])) ==
             std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return v;
  }
  return std::nullopt;
}

std::optional<std::int64_t> HttpResponse::content_length() const {
  auto v = header("Content-Length");
  if (!v) return std::nullopt;
  std::int64_t n = 0;
  // The whole value must be one number that fits: "12 ", "12, 12", "+5" and an overflowing value
  // all count as no length, and so does a negative one.
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
  if (ec != std::errc() || p != v->data() + v->size() || n < 0) return std::nullopt;
  return n;
}

namespace {

int seconds_of(Duration d) {
  // Rounds up, so 1500 ms becomes 2 and a short positive time does not turn into 0.
  auto s = std::chrono::ceil<std::chrono::seconds>(d).count();
  return s < 0 ? 0 : static_cast<int>(s);
}

// Which limit (if any) cancelled the exchange.
enum class Stop { none, connect, head, overall, read, sink, too_large };

// Lives in the exchange's frame while signal handlers and timers hold its address, so whatever
// points at it must be declared after it and thus be destroyed before it.
struct Watch {
  bool connected = false;
  bool have_head = false;
  Stop stop = Stop::none;
  GCancellable* cancellable = nullptr;
  void cancel(Stop why) {
    // The first reason sticks: if the head limit fires and the overall limit follows before the
    // failure arrives, the error is still the head's.
    if (stop == Stop::none) stop = why;
    g_cancellable_cancel(cancellable);
  }
};

void on_network_event(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data) {
  if (event == G_SOCKET_CLIENT_COMPLETE) static_cast<Watch*>(data)->connected = true;
}
// A request sent on a kept-alive connection emits no network events, so written headers are the
// sign that it is connected; without this the connect limit would cancel it.
void on_wrote_headers(SoupMessage*, gpointer data) {
  static_cast<Watch*>(data)->connected = true;
}

// libsoup sends an idempotent request again by itself when the connection
// closes before any answer, but the body it sends then is empty (PUT goes
// out with "Content-Length: 0") or missing (DELETE announces its length and
// never sends it, so both sides wait). Each send gets the body anew; a
// redirect that changed the method keeps its own (empty) body.
struct RequestBody {
  const SoupFunctions* soup = nullptr;
  GBytes* bytes = nullptr;
  std::optional<std::string> content_type;
  std::string method;
  RequestBody() = default;
  RequestBody(const RequestBody&) = delete;
  RequestBody& operator=(const RequestBody&) = delete;
  ~RequestBody() {
    if (bytes) g_bytes_unref(bytes);
  }
};
void on_restarted(SoupMessage* msg, gpointer data) {
  const auto* body = static_cast<const RequestBody*>(data);
  // A POST that a 303 turned into GET no longer matches the stored method and is left alone.
  // GBytes is immutable, so the same bytes can serve every resend.
  if (body->method == body->soup->message_get_method(msg))
    body->soup->message_set_request_body_from_bytes(
        msg, body->content_type ? body->content_type->c_str() : nullptr, body->bytes);
}

// Owned by the send's callback, which may come after the exchange is gone.
struct Sending {
  std::shared_ptr<const SoupFunctions> soup;
  Completer<GRef<GInputStream>> sent;
};

void on_sent(GObject* src, GAsyncResult* res, gpointer data) {
  auto* s = static_cast<Sending*>(data);
  GErrorOwner err;
  GInputStream* in =
      s->soup->session_send_finish(reinterpret_cast<SoupSession*>(src), res, err.out());
  if (in)
    s->sent.complete(GRef<GInputStream>::adopt(in));
  else
    s->sent.fail(GFailure(err.get()));
  delete s;
}

void on_read(GObject* src, GAsyncResult* res, gpointer data) {
  auto* c = static_cast<Completer<std::string>*>(data);
  GErrorOwner err;
  GBytes* b = g_input_stream_read_bytes_finish(G_INPUT_STREAM(src), res, err.out());
  // Null is a failure, while empty bytes are the end of the body and go on as an empty string,
  // which the read loop takes as its signal to stop.
  if (!b) {
    c->fail(GFailure(err.get()));
  } else {
    gsize n = 0;
    auto* p = static_cast<const char*>(g_bytes_get_data(b, &n));
    c->complete(std::string(p ? p : "", n));
    g_bytes_unref(b);
  }
  delete c;
}

HttpError map_failure(const GFailure& f, const Watch& w, bool aborted) {
  using K = HttpError::Kind;
  // The noted reason is looked at before the GLib error, because a limit's own cancel also arrives
  // as G_IO_ERROR_CANCELLED and would otherwise look like an outside cancellation.
  switch (w.stop) {
    case Stop::connect:
      return HttpError(K::connect, "connect timed out");
    case Stop::head:
      return HttpError(K::timeout, "no answer in time");
    case Stop::overall:
      return HttpError(K::timeout, "request timed out");
    case Stop::read:
      return HttpError(K::timeout, "body stalled");
    case Stop::sink:
      return HttpError(K::cancelled, "stopped by the reader");
    case Stop::too_large:
      return HttpError(K::too_large, "body exceeds the size limit");
    case Stop::none:
      break;
  }
  if (f.is(G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return HttpError(aborted ? K::aborted : K::cancelled, f.what());
  if (f.is(G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return HttpError(K::timeout, f.what());
  // Lookup, refused and unreachable errors count as connect failures in any state, a proxy failure
  // only while nothing had connected; after that it is a network error.
  if (f.domain == G_RESOLVER_ERROR || f.is(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED) ||
      f.is(G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
      f.is(G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) ||
      (f.is(G_IO_ERROR, G_IO_ERROR_PROXY_FAILED) && !w.connected))
    return HttpError(K::connect, f.what());
  return HttpError(K::network, f.what());
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

HttpClient::~HttpClient() {
  if (!session_) return;
  // Running exchanges hold their own reference to the session, so dropping ours alone would not
  // stop them.
  soup_->session_abort(session_);
  g_object_unref(session_);
}

void HttpClient::abort_all() {
  // Raised before the session is aborted, so an exchange that fails from it finds its generation
  // changed and reports aborted, not cancelled. The session stays in use: later exchanges start
  // from the new count.
  ++*abort_generation_;
  if (session_) soup_->session_abort(session_);
}

// Made by the first exchange, which opens libsoup if nothing did before.
SoupSession* HttpClient::session() {
  if (session_) return session_;
  // Set before session_, since the destructor and abort_all() take a non-null session_ to mean
  // that soup_ is there too.
  soup_ = soup_functions(options_.library);
  session_ = static_cast<SoupSession*>(g_object_new(
      soup_->session_get_type(), "proxy-resolver", process_proxy_resolver(), "max-conns-per-host",
      options_.max_conns_per_host, "idle-timeout", seconds_of(options_.idle_timeout), "user-agent",
      options_.user_agent.c_str(), nullptr));
  if (auto ca = test_ca_database()) soup_->session_set_tls_database(session_, ca.get());
  return session_;
}

Task<HttpResponse> HttpClient::send(HttpRequest request) {
  return exchange(std::move(request), nullptr, nullptr);
}

Task<HttpResponse> HttpClient::send_streamed(HttpRequest request,
                                             std::function<bool(std::string_view)> sink) {
  return send_streamed(std::move(request), nullptr, std::move(sink));
}

Task<HttpResponse> HttpClient::send_streamed(HttpRequest request,
                                             std::function<bool(const HttpResponse&)> head,
                                             std::function<bool(std::string_view)> sink) {
  // exchange() takes an empty sink to mean "collect into resp.body", so a streamed send without
  // one gets a sink that accepts and drops everything.
  if (!sink) sink = [](std::string_view) { return true; };
  return exchange(std::move(request), std::move(head), std::move(sink));
}

Task<HttpResponse> HttpClient::exchange(HttpRequest req,
                                        std::function<bool(const HttpResponse&)> head,
                                        std::function<bool(std::string_view)> sink) {
  using K = HttpError::Kind;
  // Held for the exchange: a chain resumed after the client is gone still
  // has its functions.
  SoupSession* const own_session = session();
  const std::shared_ptr<const SoupFunctions> functions = soup_;
  const SoupFunctions& soup = *functions;
  GUri* uri = g_uri_parse(req.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!uri) throw HttpError(K::invalid_request, "not a URL: " + req.url);
  std::string scheme = g_uri_get_scheme(uri);
  bool has_host = g_uri_get_host(uri) && *g_uri_get_host(uri);
  if ((scheme != "http" && scheme != "https") || !has_host) {
    g_uri_unref(uri);
    throw HttpError(K::invalid_request, "not an http(s) URL: " + req.url);
  }
  auto msg = GRef<SoupMessage>::adopt(soup.message_new_from_uri(req.method.c_str(), uri));
  g_uri_unref(uri);
  SoupMessageHeaders* out = soup.message_get_request_headers(msg.get());
  for (const auto& [k, v] : req.headers) {
    // A line break would start a header line of its own, and a colon would end the name early. A
    // name given twice keeps its last value, as each one replaces the one before.
    if (k.find_first_of("\r\n:") != std::string::npos ||
        v.find_first_of("\r\n") != std::string::npos)
      throw HttpError(K::invalid_request, "bad header " + k);
    soup.message_headers_replace(out, k.c_str(), v.c_str());
  }
  if (req.range) {
    // The last byte is inclusive, and -1 leaves the range open: first 100 without a last asks for
    // "bytes=100-". Set after the headers, it replaces a Range given among them.
    if (req.range->last)
      soup.message_headers_set_range(out, req.range->first, *req.range->last);
    else
      soup.message_headers_set_range(out, req.range->first, -1);
  }
  RequestBody body;
  body.soup = &soup;
  if (req.body) {
    body.bytes = g_bytes_new(req.body->data(), req.body->size());
    body.content_type = req.content_type;
    body.method = req.method;
    soup.message_set_request_body_from_bytes(
        msg.get(), req.content_type ? req.content_type->c_str() : nullptr, body.bytes);
  }
  // With the flag set, a 3xx answer is returned to the caller as the response itself.
  if (!req.follow_redirects) soup.message_add_flags(msg.get(), SOUP_MESSAGE_NO_REDIRECT);

  // The session and abort counter are shared so a chain resumed after the
  // client is gone still has what it reads.
  auto session = GRef<SoupSession>::share(own_session);
  auto live_generation = abort_generation_;
  // A snapshot to compare with the live count later: taken at 4, it tells of an abort once
  // abort_all() has made the count 5.
  const std::uint64_t generation = *live_generation;

  CancelOnExit cancel;
  Watch watch;
  watch.cancellable = cancel.get();
  gulong h1 = g_signal_connect(msg.get(), "network-event", G_CALLBACK(on_network_event), &watch);
  gulong h2 = g_signal_connect(msg.get(), "wrote-headers", G_CALLBACK(on_wrote_headers), &watch);
  gulong h3 =
      body.bytes ? g_signal_connect(msg.get(), "restarted", G_CALLBACK(on_restarted), &body) : 0;
  // libsoup can hold the message longer than this frame lives, so the handlers, which point at
  // watch and body, must be gone before those are. This runs on every way out, thrown errors
  // included.
  struct Disconnect {
    SoupMessage* m;
    gulong a, b, c;
    ~Disconnect() {
      g_signal_handler_disconnect(m, a);
      g_signal_handler_disconnect(m, b);
      if (c) g_signal_handler_disconnect(m, c);
    }
  } disconnect{msg.get(), h1, h2, h3};

  // connected is not reset, so a redirect to another host is no longer under this limit, only
  // under the head and overall ones.
  Timer connect_timer = Timer::once(options_.connect_timeout, [&watch] {
    if (!watch.connected) watch.cancel(Stop::connect);
  });
  Timer head_timer, overall_timer;
  if (req.head_timeout)
    head_timer = Timer::once(*req.head_timeout, [&watch] {
      if (!watch.have_head) watch.cancel(Stop::head);
    });
  if (req.timeout)
    overall_timer = Timer::once(*req.timeout, [&watch] { watch.cancel(Stop::overall); });

  auto aborted = [live_generation, generation] { return *live_generation != generation; };

  GRef<GInputStream> stream;
  {
    auto* sending = new Sending{functions, {}};
    // The future is taken before the send starts, because on_sent deletes the object it comes
    // from.
    Future<GRef<GInputStream>> f = sending->sent.future();
    {
      OnMainContext on_main;
      soup.session_send_async(session.get(), msg.get(), G_PRIORITY_DEFAULT, cancel.get(), on_sent,
                              sending);
    }
    try {
      stream = co_await std::move(f);
    } catch (const GFailure& e) {
      throw map_failure(e, watch, aborted());
    }
  }
  watch.connected = true;
  watch.have_head = true;
  connect_timer.cancel();
  head_timer.cancel();

  HttpResponse resp;
  resp.status = static_cast<int>(soup.message_get_status(msg.get()));
  if (const char* r = soup.message_get_reason_phrase(msg.get())) resp.reason = r;
  if (GUri* u = soup.message_get_uri(msg.get())) {
    char* s = g_uri_to_string(u);
    resp.url = s;
    g_free(s);
  }
  SoupMessageHeadersIter it;
  const char *name, *value;
  soup.message_headers_iter_init(&it, soup.message_get_response_headers(msg.get()));
  while (soup.message_headers_iter_next(&it, &name, &value)) resp.headers.emplace_back(name, value);
  if (head && !head(resp)) {
    watch.cancel(Stop::sink);
    throw HttpError(K::cancelled, "stopped by the reader");
  }

  if (req.max_body_bytes) {
    auto declared = resp.content_length();
    // Refuses early, before any of the body is read. A length equal to the limit passes; a body
    // without a length is caught by the running total in the loop.
    if (declared && static_cast<std::uint64_t>(*declared) > *req.max_body_bytes) {
      watch.cancel(Stop::too_large);
      throw HttpError(K::too_large, "body exceeds the size limit");
    }
  }

  std::size_t total = 0;
  // A declared length within the limit is taken whole at once: growing by
  // doubling would hold the old and the new buffer together near the end.
  if (!sink) {
    if (auto declared = resp.content_length(); declared && *declared > 0) {
      // Without a limit at most 64 MiB are reserved, so a declared 1 GiB does not claim that much
      // memory before the bytes arrive; the string grows past the cap as needed.
      const auto cap = req.max_body_bytes.value_or(std::size_t(64) << 20);
      resp.body.reserve(std::min<std::size_t>(static_cast<std::size_t>(*declared), cap));
    }
  }
  for (;;) {
    // A new timer for each piece, so the limit is on the wait between pieces and a slow but steady
    // body can go on.
    Timer read_timer;
    if (req.read_timeout)
      read_timer = Timer::once(*req.read_timeout, [&watch] { watch.cancel(Stop::read); });
    Completer<std::string> piece;
    Future<std::string> f = piece.future();
    {
      OnMainContext on_main;
      g_input_stream_read_bytes_async(stream.get(), 64 * 1024, G_PRIORITY_DEFAULT, cancel.get(),
                                      on_read, new Completer<std::string>(piece));
    }
    std::string chunk;
    try {
      chunk = co_await std::move(f);
    } catch (const GFailure& e) {
      throw map_failure(e, watch, aborted());
    }
    if (chunk.empty()) break;  // end of body
    total += chunk.size();
    // Checked before the piece is handed over, so the sink sees no byte past the limit: with
    // 100000 allowed, a second piece of 65536 makes 131072 and is refused whole.
    if (req.max_body_bytes && total > *req.max_body_bytes) {
      watch.cancel(Stop::too_large);
      throw HttpError(K::too_large, "body exceeds the size limit");
    }
    if (sink) {
      // The view points into this pass's chunk, so a sink that needs the bytes later must copy
      // them.
      if (!sink(chunk)) {
        watch.cancel(Stop::sink);
        throw HttpError(K::cancelled, "stopped by the reader");
      }
    } else {
      resp.body += chunk;
    }
  }
  // The status is not judged here: a 404 or 500 comes back as a normal response, and errors are
  // thrown only for exchanges that did not finish.
  co_return resp;
}

}  // namespace zevo::kit::net
