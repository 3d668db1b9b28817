/*
 * Tells the HTTP toolkit which proxy a URL should take, answering from the last detected settings
 * and renewing them in the background. findProxy() may be called on another thread, so it only
 * copies the settings under mutex_ and, when they are stale, posts a refresh to the main loop
 * without waiting for it. refresh() gathers its callers behind one running detect(), which prefers
 * the environment's proxy and otherwise asks gsettings for a manual proxy or a PAC file. mutex_
 * guards current_, last_ and refresh_posted_; detecting_ and waiters_ have no lock, so refresh()
 * and detect() must stay on the main thread.
 */
#include "ui/service/system_proxy.h"

#include <algorithm>

#include "toolkit/async/main_context.h"
#include "toolkit/net/http_client.h"
#include "toolkit/net/proxy_routes.h"
#include "toolkit/plugins/process_runner.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

constexpr auto kThrottle = std::chrono::seconds(3);
// Longer than kThrottle, so that a refresh posted for stale settings is not turned away by the
// throttle, unless another detection ended in between.
constexpr auto kStale = std::chrono::seconds(4);
constexpr std::size_t kPacLimit = 262144;

}  // namespace

SystemProxy::SystemProxy() : SystemProxy(Options{}) {}
SystemProxy::SystemProxy(Options options) : options_(std::move(options)) {}

// Clearing the flag comes first: a suspended detect() or a posted refresh checks it before
// touching a member. Waiters are completed too, or whoever awaits a refresh would hang.
SystemProxy::~SystemProxy() {
  *alive_ = false;
  if (installed_) kit::net::set_proxy_finder(nullptr);
  for (auto& w : waiters_) w.complete();
}

void SystemProxy::install() {
  installed_ = true;
  // Destroyed only on the main thread after set_proxy_finder(nullptr), so
  // a finder call in progress on another thread must not outlive us: the
  // rule swap in proxy_routes is atomic with the call.
  kit::net::set_proxy_finder([this](const std::string& url) { return findProxy(url); });
}

ProxySettings SystemProxy::settings() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::string SystemProxy::describe() const {
  std::lock_guard lock(mutex_);
  return describeProxy(current_);
}

int SystemProxy::detections() const {
  return detections_;
}

std::string SystemProxy::findProxy(const std::string& url) {
  ProxySettings s;
  bool kick = false;
  {
    std::lock_guard lock(mutex_);
    s = current_;
    const auto now = std::chrono::steady_clock::now();
    // The flag limits a burst of requests to one posted task. An unset last_ counts as stale, so
    // the first lookup starts a detection but is itself answered from the initial settings.
    if ((!last_ || now - *last_ >= kStale) && !refresh_posted_) {
      refresh_posted_ = true;
      kick = true;
    }
  }
  if (kick) {
    std::weak_ptr<bool> alive = alive_;
    kit::post([this, alive] {
      auto a = alive.lock();
      if (!a || !*a) return;
      {
        std::lock_guard lock(mutex_);
        refresh_posted_ = false;
      }
      (void)refresh(false);
    });
  }
  return routeFor(s, url);
}

// An unforced call less than 3 s after the last detection completes at once. A forced call skips
// that check, yet still joins a detection in progress instead of starting a second.
kit::Future<void> SystemProxy::refresh(bool force) {
  kit::Completer<void> done;
  kit::Future<void> f = done.future();
  if (!force && !detecting_) {
    std::lock_guard lock(mutex_);
    if (last_ && std::chrono::steady_clock::now() - *last_ < kThrottle) {
      done.complete();
      return f;
    }
  }
  // Must precede the spawn: with an environment proxy detect() can finish without suspending, and
  // it completes only the waiters already listed.
  waiters_.push_back(done);
  if (!detecting_) {
    detecting_ = true;
    ++detections_;
    kit::spawn(detect());
  }
  return f;
}

kit::Task<void> SystemProxy::detect() {
  std::weak_ptr<bool> alive = alive_;
  std::optional<ProxySettings> next;
  try {
    ProxySettings env = options_.environment ? options_.environment() : ProxySettings{};
    if (env.hasProxy())
      next = std::move(env);
    else
      next = co_await fromGnome(options_.gsettings);
  } catch (...) {
    // The current settings stay.
  }
  // The object may have been destroyed during the co_await, so no member is used between resuming
  // and this check.
  auto a = alive.lock();
  if (!a || !*a) co_return;
  {
    std::lock_guard lock(mutex_);
    if (next) current_ = std::move(*next);
    // Set after a failure as well, so a detection that throws is throttled like one that succeeds.
    last_ = std::chrono::steady_clock::now();
  }
  detecting_ = false;
  // Completing a waiter may run code that calls refresh() again. With detecting_ cleared and the
  // list moved out, that call can start a new detection without disturbing this loop.
  auto waiters = std::move(waiters_);
  waiters_.clear();
  for (auto& w : waiters) w.complete();
}

kit::Task<std::optional<std::string>> SystemProxy::readGsetting(std::string program,
                                                                std::string schema,
                                                                std::string key) {
  try {
    kit::ProcessOptions po;
    po.time_limit = std::chrono::milliseconds(800);
    std::vector<std::string> argv;
    argv.push_back(program);
    argv.push_back("get");
    argv.push_back(schema);
    argv.push_back(key);
    auto r = co_await kit::run_process(std::move(argv), po);
    if (r.timed_out || r.exit_code != 0) co_return std::nullopt;
    std::string out(text::trim(r.out));
    // gsettings prints strings in quotes: 'manual' becomes manual, which fromGnome() can compare
    // directly. Numbers such as a port pass unchanged.
    std::erase(out, '\'');
    co_return out;
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<std::optional<std::string>> SystemProxy::manualProxy(std::string program,
                                                               std::string schema) {
  const auto host = (co_await readGsetting(program, schema, "host")).value_or("");
  const auto port = (co_await readGsetting(program, schema, "port")).value_or("0");
  if (host.empty()) co_return std::nullopt;
  co_return normalizeProxyAddress(host + ":" + port);
}

kit::Task<ProxySettings> SystemProxy::fromGnome(std::string program) {
  try {
    const auto mode = co_await readGsetting(program, "org.gnome.system.proxy", "mode");
    if (mode == "manual") {
      const auto http = co_await manualProxy(program, "org.gnome.system.proxy.http");
      const auto https = co_await manualProxy(program, "org.gnome.system.proxy.https");
      if (!http && !https) co_return ProxySettings{};
      ProxySettings s;
      // A proxy set for one scheme serves both: with only the http entry filled in, https URLs use
      // it too.
      s.httpProxy = http ? http : https;
      s.httpsProxy = https ? https : http;
      co_return s;
    }
    if (mode == "auto") {
      const auto url = co_await readGsetting(program, "org.gnome.system.proxy", "autoconfig-url");
      if (url && !url->empty()) co_return co_await fetchPac(*url);
    }
  } catch (...) {
  }
  // An unreadable mode, any mode other than the two above and an empty PAC address all end here as
  // no proxy, which detect() then stores over the earlier settings.
  co_return ProxySettings{};
}

kit::Task<ProxySettings> SystemProxy::fetchPac(std::string url) {
  const std::string trimmed(text::trim(url));
  // Only a file on this machine: a remote one could be swapped by anyone on
  // the path, and the address is routed directly anyway.
  if (!isLoopbackPacUrl(trimmed)) co_return ProxySettings{};
  kit::net::HttpClientOptions o;
  o.connect_timeout = std::chrono::seconds(1);
  kit::net::HttpClient client(o);
  std::string body;
  bool ok = false;   // a 200 head arrived
  bool cut = false;  // reading stopped at the size limit
  try {
    kit::net::HttpRequest req;
    req.url = trimmed;
    req.head_timeout = std::chrono::seconds(1);
    req.read_timeout = std::chrono::seconds(1);
    // The status decides before any byte is kept, also for a body cut at
    // the limit: an error page never becomes a proxy rule.
    std::function<bool(const kit::net::HttpResponse&)> head =
        [&ok](const kit::net::HttpResponse& r) {
          ok = r.status == 200;
          return ok;
        };
    std::function<bool(std::string_view)> sink = [&body, &cut](std::string_view piece) {
      body.append(piece);
      // Checked after appending, so the body can exceed the limit by part of one piece; exactly
      // 262144 bytes is not a cut.
      if (body.size() > kPacLimit) {
        cut = true;
        return false;
      }
      return true;
    };
    (void)co_await client.send_streamed(req, std::move(head), std::move(sink));
  } catch (...) {
    // A body cut at the limit is used as far as it was read.
    if (!cut) body.clear();
  }
  if (!ok) body.clear();
  client.abort_all();
  // One character per byte: the pattern is ASCII.
  const auto proxy = parsePacProxy(body);
  if (!proxy) co_return ProxySettings{};
  ProxySettings s;
  s.httpProxy = proxy;
  s.httpsProxy = proxy;
  s.fromPac = true;
  co_return s;
}

}  // namespace zevo::ui
