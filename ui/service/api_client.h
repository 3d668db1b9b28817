#pragma once
// The one HTTP JSON client of the service API. request() adds the client and
// authorisation headers, answers GETs from the ETag cache, bounds each
// attempt, makes a second attempt after re-detecting the system proxy,
// reports every outcome to the status monitor, ends the session on 401 and
// turns every failure into ApiException.
//
// The session generation guards against answers that cross a change of
// session: a request stores into the cache, signs out on 401 or publishes a
// user only while the generation it started with is current.
//
// Main thread only; the object outlives every request it starts.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/json/bounded_json.h"
#include "toolkit/net/http_client.h"
#include "ui/service/api_exception.h"
#include "ui/service/etag_cache.h"
#include "ui/service/service_config.h"
#include "ui/service/service_status.h"
#include "ui/service/session_store.h"
#include "ui/service/session_user.h"
#include "ui/service/system_proxy.h"

namespace zevo::ui {

inline constexpr const char* kWaveStatePath = "/api/music/wave/state";
// The largest answer body request() reads.
inline constexpr std::size_t kMaxServiceAnswerBytes = 16u << 20;
// What the parsed tree of one answer may cost: text of many small values
// takes some 25 times its size as a tree, so a dense answer near the body
// limit is refused (kAnswerTooLarge, nothing stored) instead of holding hundreds
// of megabytes while it is read.
inline constexpr std::size_t kMaxServiceTreeBytes = 48u << 20;

// Why a session ends: the user signed out (or deleted the account), or the
// service refused the token. Only a refusal keeps the changes the service
// has not confirmed yet for the same account's next sign-in.
enum class SignOutCause { asked, refused };

struct ApiRequestOptions {
  // An OrderedJson body goes out with its keys in the order they were put
  // in; a Json one converts with its keys sorted.
  std::optional<OrderedJson> body;
  bool noCache = false;  // skip the ETag cache, send "Cache-Control: no-cache"
  kit::Duration timeout = std::chrono::seconds(20);  // per attempt
  bool allowStale = true;                            // a failed GET may answer the cached body
  // The members of a successful answer the caller reads (the rest is read
  // past, never built); null keeps the whole answer. Error answers are
  // kept whole.
  std::shared_ptr<const kit::JsonFields> fields;
};

class ApiClient {
 public:
  struct Options {
    ServiceConfig config;
    std::filesystem::path etagDirectory;
    std::optional<std::filesystem::path> sessionFallbackFile;
    std::shared_ptr<SecretStore> secrets;
    ServiceStatusMonitor* status = nullptr;  // outlives the client
    SystemProxy* proxy = nullptr;            // outlives the client
  };

  using RequestOptions = ApiRequestOptions;

  explicit ApiClient(Options options);
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  bool isConfigured() const { return options_.config.configured(); }
  const ServiceConfig& config() const { return options_.config; }

  // A JSON object, or ApiException. Method in upper case; path from "/".
  kit::Task<Json> request(std::string method, std::string path, RequestOptions options = {});
  // Bypasses the cache unless told otherwise; the wave state is shared by
  // concurrent callers of one session.
  kit::Task<Json> get(std::string path, kit::Duration timeout = std::chrono::seconds(20),
                      bool noCache = true);
  kit::Task<Json> post(std::string path, OrderedJson body);
  // GET /api/me (5 s); its "user" object becomes the current user.
  kit::Task<Json> fetchMe(bool noCache = false);
  // GET /api/app/status (6 s), no cache, no stale answer.
  kit::Task<Json> fetchAppStatus();

  kit::net::Headers authHeaders() const;
  void resetHttpClient();

  // Session. setSession fails (and sets no token, publishes no user) when
  // the cache cannot be cleared, sessionChangedHook fails, or the token can
  // be kept nowhere (ApiException kSessionNotStored).
  kit::Task<void> setSession(std::string token, Json user);
  void setUser(Json user);
  // Ends the session locally. Never fails.
  kit::Task<void> logout(SignOutCause cause = SignOutCause::asked);
  // Restores a stored session at start; true when a token was restored.
  kit::Task<bool> restore();

  const std::optional<std::string>& token() const { return token_; }
  int generation() const { return generation_; }
  kit::ValueNotifier<std::optional<SessionUser>>& currentUser() { return currentUser_; }
  long long currentUserId() const { return currentUser_.value() ? currentUser_.value()->id() : 0; }

  std::function<kit::Task<void>(SignOutCause)> loggedOutHook;
  std::function<kit::Task<void>(long long)> sessionChangedHook;

  EtagCache& etagCache() { return etag_; }
  SessionStore& sessionStore() { return store_; }
  ServiceStatusMonitor* statusMonitor() const { return options_.status; }
  SystemProxy* systemProxy() const { return options_.proxy; }

 private:
  struct Pending;
  kit::Task<Json> pipeline(std::string method, std::string path, RequestOptions options,
                           bool repeated);
  kit::Task<Json> awaitShared(std::shared_ptr<Pending> pending);
  kit::Task<void> runWaveState(std::shared_ptr<Pending> pending, kit::Duration timeout,
                               bool noCache);
  kit::Task<void> refreshUserQuietly();

  Options options_;
  std::optional<std::string> token_;
  int generation_ = 0;
  kit::ValueNotifier<std::optional<SessionUser>> currentUser_;
  std::shared_ptr<Pending> pendingWaveState_;
  std::shared_ptr<kit::net::HttpClient> http_;
  EtagCache etag_;
  SessionStore store_;
  kit::TaskScope scope_;  // last: background work dies first
};

}  // namespace zevo::ui
