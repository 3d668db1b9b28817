#include "ui/service/api_client.h"

#include <glib.h>
#include <malloc.h>

#include <vector>

#include "toolkit/async/blocking.h"
#include "toolkit/json/bounded_json.h"
#include "ui/service/client_id.h"
#include "ui/service/service_log.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using kit::net::HttpError;

bool is_failure_of_kind(std::exception_ptr e, HttpError::Kind kind) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const HttpError& x) {
    return x.kind() == kind;
  } catch (...) {
    return false;
  }
}

bool is_connect_failure(std::exception_ptr e) {
  return is_failure_of_kind(e, HttpError::Kind::connect);
}

// Whether a second attempt may be sent. A request that may have reached the
// service is not sent twice unless repeating it is harmless: reads always,
// PUT and DELETE unless a time-out on an unchanged route, POST and PATCH
// only after failures that prove nothing was sent (refused, DNS).
bool may_retry(const std::string& method, std::exception_ptr e, const std::string& cls,
               bool route_changed) {
  if (method == "GET" || method == "HEAD" || method == "OPTIONS") return true;
  if (is_connect_failure(e) || cls == "dns" || cls == "refused") return true;
  if (method == "PUT" || method == "DELETE") return !(cls == "timeout" && !route_changed);
  return false;
}

// Sign-in state and one-time tickets are never kept in (or answered from)
// the answer cache.
bool is_auth_path(const std::string& path) {
  const std::string bare = path.substr(0, path.find('?'));
  return bare == "/api/me" || bare.starts_with("/api/auth/") || bare == "/api/ws/ticket";
}

// The body as UTF-8, moved out of the answer unless it must be converted:
// a large answer is never held twice.
std::string body_as_utf8(kit::net::HttpResponse& resp) {
  const auto type = resp.header("content-type");
  if (!type) return std::move(resp.body);
  const std::string lower = text::lower(*type);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return std::move(resp.body);  // JSON without a charset is UTF-8
  std::string charset(text::trim(lower.substr(at + 8)));
  if (auto semi = charset.find(';'); semi != std::string::npos) charset = charset.substr(0, semi);
  std::erase(charset, '"');
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return std::move(resp.body);
  gsize written = 0;
  char* out = g_convert(resp.body.data(), static_cast<gssize>(resp.body.size()), "UTF-8",
                        charset.c_str(), nullptr, &written, nullptr);
  if (!out) return std::move(resp.body);
  std::string s(out, written);
  g_free(out);
  resp.body.clear();
  resp.body.shrink_to_fit();
  return s;
}

// Answers from this size on are parsed off the main loop.
constexpr std::size_t kParseOffLoopBytes = 256u << 10;

// The fields a caller named, with "maintenance", which the status monitor
// reads from every answer.
std::optional<kit::JsonFields> answerFields(const ApiRequestOptions& o) {
  if (!o.fields) return std::nullopt;
  kit::JsonFields keep = *o.fields;
  keep.fields.push_back({"maintenance", {}});
  return keep;
}

}  // namespace

struct ApiClient::Pending {
  int generation = -1;
  bool settled = false;
  std::optional<Json> value;
  std::exception_ptr error;
  std::vector<kit::Completer<Json>> waiters;
};

ApiClient::ApiClient(Options options)
    : options_(std::move(options)),
      http_(std::make_shared<kit::net::HttpClient>()),
      etag_(EtagCache::Options{options_.etagDirectory, [this] { return currentUserId(); }}),
      store_(options_.secrets, options_.sessionFallbackFile) {}

ApiClient::~ApiClient() = default;

kit::net::Headers ApiClient::authHeaders() const {
  if (!token_) return {};
  return {{"Authorization", "Bearer " + *token_}};
}

void ApiClient::resetHttpClient() {
  auto old = std::exchange(http_, std::make_shared<kit::net::HttpClient>());
  try {
    old->abort_all();  // requests still running keep the old client alive until they fail
  } catch (...) {
  }
}

kit::Task<Json> ApiClient::request(std::string method, std::string path, RequestOptions options) {
  return pipeline(std::move(method), std::move(path), std::move(options), false);
}

kit::Task<Json> ApiClient::pipeline(std::string method, std::string path, RequestOptions o,
                                    bool repeated) {
  if (!isConfigured()) throw ApiException(kNotConfigured);
  if (is_auth_path(path)) o.noCache = true;
  const int generation = generation_;
  const std::string url = options_.config.base_url + path;
  {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) throw std::invalid_argument("not a valid service URL: " + redactForLog(url));
    g_uri_unref(uri);
  }

  kit::net::Headers headers;
  headers.emplace_back("Content-Type", "application/json");
  headers.emplace_back("X-Zevo-Client", clientId());
  if (token_) headers.emplace_back("Authorization", "Bearer " + *token_);
  if (o.noCache) headers.emplace_back("Cache-Control", "no-cache");

  std::optional<Json> cached;
  if (method == "GET" && !o.noCache) {
    cached = co_await etag_.readBody(path);
    if (cached) {
      const auto etag = co_await etag_.readEtag(path);
      if (etag && !etag->empty()) headers.emplace_back("If-None-Match", *etag);
    }
  }

  std::optional<kit::net::HttpResponse> resp;
  std::exception_ptr failure;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    kit::net::HttpRequest req;
    req.method = method;
    req.url = url;
    req.headers = headers;
    req.content_type = "application/json";
    if (o.body) req.body = o.body->dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    req.timeout = o.timeout;
    // The bearer token goes to the service's own address only, and an
    // answer is read into memory whole: no redirect is followed, no body
    // past 16 MiB is taken.
    req.follow_redirects = false;
    req.max_body_bytes = kMaxServiceAnswerBytes;
    auto client = http_;  // held for the exchange: a reset must not free it under us
    failure = nullptr;
    try {
      resp = co_await client->send(std::move(req));
      break;
    } catch (...) {
      failure = std::current_exception();
    }
    // The service answered, only with more than is read: asking again
    // brings the same answer.
    if (attempt == 2 || is_failure_of_kind(failure, HttpError::Kind::too_large)) break;
    const std::string before = options_.proxy ? options_.proxy->describe() : "direct";
    if (options_.proxy) co_await options_.proxy->refresh(true);
    const std::string after = options_.proxy ? options_.proxy->describe() : "direct";
    resetHttpClient();
    if (!may_retry(method, failure, classifyNetworkError(failure), before != after)) break;
  }

  if (!resp && is_failure_of_kind(failure, HttpError::Kind::too_large)) {
    serviceLog("[Api] " + method + " " + path + " answer refused: past " +
               std::to_string(kMaxServiceAnswerBytes >> 20) + " MiB");
    if (o.allowStale && cached) co_return *cached;
    throw ApiException(kAnswerTooLarge);
  }
  if (!resp) {
    const std::string cls = classifyNetworkError(failure);
    serviceLog("[Api] " + method + " " + path + " failed: " + cls + " (" +
               (options_.proxy ? options_.proxy->describe() : std::string("direct")) +
               "): " + text::failureText(failure));
    if (options_.status) options_.status->markOffline();
    if (o.allowStale && cached) co_return *cached;
    throw ApiException("network", Json{{"detail", cls}});
  }

  const int status = resp->status;
  if (status == 304) {
    if (options_.status) options_.status->markOnline();
    if (cached) co_return *cached;
    // A 304 to an unconditional request: ask once more without the cache.
    // A second 304 has nothing to answer with.
    if (repeated) throw ApiException("network");
    RequestOptions again = o;
    again.noCache = true;
    co_return co_await pipeline(method, path, std::move(again), true);
  }

  if (status >= 300 && status < 400) {
    serviceLog("[Api] " + method + " " + path + " answered a redirect (" + std::to_string(status) +
               "); not followed");
    throw ApiException("http_" + std::to_string(status));
  }

  Json object = Json::object();
  bool well_formed = true, too_large = false;
  {
    std::string text = body_as_utf8(*resp);
    if (!text::trim(text).empty()) {
      // Within the size, nesting and tree limits of outside JSON: a huge,
      // dense or deeply nested answer is a malformed one, never a stack
      // overflow or hundreds of megabytes.
      std::optional<kit::JsonFields> keep =
          status < 400 ? answerFields(o) : std::optional<kit::JsonFields>();
      const bool offLoop = text.size() >= kParseOffLoopBytes;
      auto parse = [text = std::move(text), keep = std::move(keep), offLoop]() mutable {
        kit::JsonReadLimits limits;
        limits.max_bytes = kMaxServiceAnswerBytes;
        limits.max_tree_bytes = kMaxServiceTreeBytes;
        limits.keep = keep ? &*keep : nullptr;
        auto parsed = kit::parse_bounded_json(text, limits);
        text = std::string();  // gone before the caller goes on with the tree
        // Off the loop, what reading it freed goes back to the system now:
        // kept, it stays resident beside the documents the pass reads next.
        if (offLoop) malloc_trim(0);
        return parsed;
      };
      // Reading megabytes of JSON (the sync documents of a long playlist)
      // holds the main loop for a hundred milliseconds: a large answer is
      // read on a thread of its own.
      std::expected<Json, std::string> parsed;
      if (offLoop) {
        parsed = co_await kit::run_blocking(std::move(parse));
      } else {
        parsed = parse();
      }
      if (parsed && parsed->is_object()) {
        object = std::move(*parsed);
      } else {
        well_formed = false;
        too_large = !parsed && parsed.error() == kit::kAnswerTooLargeReason;
        if (!parsed)
          serviceLog("[Api] " + method + " " + path + " answer not read: " + parsed.error());
      }
    }
  }

  if (status >= 500 && options_.status) options_.status->reportServerError(status);
  if (status == 401 && token_ && generation_ == generation) co_await logout(SignOutCause::refused);
  if (status >= 400) {
    auto err = object.find("error");
    std::string code = err != object.end() && err->is_string() ? err->get<std::string>()
                                                               : "http_" + std::to_string(status);
    throw ApiException(std::move(code), std::move(object));
  }
  if (well_formed) {
    if (options_.status) options_.status->markOnline(&object);
    if (method == "GET" && !o.noCache && generation_ == generation) {
      try {
        co_await etag_.store(path, object, resp->header("etag"));
      } catch (...) {
      }
    }
    co_return object;
  }
  if (o.allowStale && cached) co_return *cached;
  throw ApiException(too_large ? kAnswerTooLarge : "network");
}

kit::Task<Json> ApiClient::get(std::string path, kit::Duration timeout, bool noCache) {
  if (path != kWaveStatePath) {
    ApiRequestOptions o;
    o.noCache = noCache;
    o.timeout = timeout;
    co_return co_await request("GET", std::move(path), std::move(o));
  }
  if (!pendingWaveState_ || pendingWaveState_->generation != generation_) {
    pendingWaveState_ = std::make_shared<Pending>();
    pendingWaveState_->generation = generation_;
    scope_.spawn(runWaveState(pendingWaveState_, timeout, noCache));
  }
  co_return co_await awaitShared(pendingWaveState_);
}

kit::Task<void> ApiClient::runWaveState(std::shared_ptr<Pending> p, kit::Duration timeout,
                                        bool noCache) {
  try {
    ApiRequestOptions o;
    o.noCache = noCache;
    o.timeout = timeout;
    p->value = co_await request("GET", kWaveStatePath, std::move(o));
  } catch (...) {
    p->error = std::current_exception();
  }
  p->settled = true;
  if (pendingWaveState_ == p) pendingWaveState_.reset();
  auto waiters = std::move(p->waiters);
  p->waiters.clear();
  for (auto& w : waiters) {
    if (p->error)
      w.fail(p->error);
    else
      w.complete(*p->value);
  }
}

kit::Task<Json> ApiClient::awaitShared(std::shared_ptr<Pending> p) {
  if (p->settled) {
    if (p->error) std::rethrow_exception(p->error);
    co_return *p->value;
  }
  kit::Completer<Json> mine;
  auto f = mine.future();
  p->waiters.push_back(std::move(mine));
  co_return co_await std::move(f);
}

kit::Task<Json> ApiClient::post(std::string path, OrderedJson body) {
  return request("POST", std::move(path), {std::move(body), true, std::chrono::seconds(20), true});
}

kit::Task<Json> ApiClient::fetchMe(bool noCache) {
  const int generation = generation_;
  ApiRequestOptions o;
  o.noCache = noCache;
  o.timeout = std::chrono::seconds(5);
  Json answer = co_await request("GET", "/api/me", std::move(o));
  auto user = answer.find("user");
  if (generation_ == generation && user != answer.end() && user->is_object()) setUser(*user);
  co_return answer;
}

kit::Task<Json> ApiClient::fetchAppStatus() {
  return request("GET", "/api/app/status", {std::nullopt, true, std::chrono::seconds(6), false});
}

}  // namespace zevo::ui
