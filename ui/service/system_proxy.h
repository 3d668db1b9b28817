#pragma once
// The system's HTTP proxy: from the environment, else the GNOME settings
// (through the "gsettings" program), else a proxy auto-configuration file
// served on this machine. Its route rule is installed as the process-wide
// finder of every UI connection (toolkit/net/proxy_routes.h).
//
// Threads: refresh(), the detection and the destructor run on the main
// thread; findProxy() and describe() may be called from any thread (the
// HTTP stack routes connections from its resolver threads) and never block.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/service/proxy_rules.h"

namespace zevo::ui {

class SystemProxy {
 public:
  struct Options {
    std::string gsettings = "gsettings";  // looked up in PATH
    std::function<ProxySettings()> environment = proxyFromProcessEnvironment;
  };

  SystemProxy();
  explicit SystemProxy(Options options);
  ~SystemProxy();
  SystemProxy(const SystemProxy&) = delete;
  SystemProxy& operator=(const SystemProxy&) = delete;

  // Joins the detection in flight, or starts one. Without force nothing
  // happens within 3 s of the last detection. Never fails.
  kit::Future<void> refresh(bool force = false);

  // The route list for one URL from the current settings; starts a
  // background refresh when the last detection is 4 s old or older.
  std::string findProxy(const std::string& url);
  std::string describe() const;
  ProxySettings settings() const;
  // Detections started so far (a shared detection counts once).
  int detections() const;

  // Makes findProxy the process-wide rule until this object is destroyed.
  void install();

  // The GNOME settings read with `program`; empty settings on any failure.
  // Static: a detection in flight never reaches back into the object.
  static kit::Task<ProxySettings> fromGnome(std::string program);
  // A loopback auto-configuration file's first proxy; empty otherwise.
  static kit::Task<ProxySettings> fetchPac(std::string url);
  // "gsettings get schema key", trimmed and without "'"; none on failure.
  static kit::Task<std::optional<std::string>> readGsetting(std::string program, std::string schema,
                                                            std::string key);

 private:
  using SteadyTime = std::chrono::steady_clock::time_point;
  kit::Task<void> detect();
  // host:port of one scheme's manual GNOME settings.
  static kit::Task<std::optional<std::string>> manualProxy(std::string program, std::string schema);

  Options options_;
  mutable std::mutex mutex_;
  ProxySettings current_;           // guarded by mutex_
  std::optional<SteadyTime> last_;  // guarded by mutex_; none: never detected
  bool refresh_posted_ = false;     // guarded by mutex_
  // Main thread only.
  bool detecting_ = false;
  int detections_ = 0;
  std::vector<kit::Completer<void>> waiters_;
  bool installed_ = false;
  // Posted work checks this before touching a destroyed object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zevo::ui
