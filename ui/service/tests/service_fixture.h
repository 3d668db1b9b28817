#pragma once
// An ApiClient wired to the fake service, an in-memory secret store and
// private folders, for the service tests. Main thread only.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/task.h"
#include "ui/service/api_client.h"

namespace zevo::ui::testing {

// Keys in a map; `failing` makes every call fail like a missing keyring.
class MemorySecrets final : public SecretStore {
 public:
  kit::Task<std::optional<std::string>> read(std::string key) override {
    if (failing) throw std::runtime_error("no keyring");
    auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  kit::Task<void> write(std::string key, std::string value) override {
    if (failing) throw std::runtime_error("no keyring");
    values[key] = value;
    co_return;
  }
  kit::Task<void> remove(std::string key) override {
    if (failing) throw std::runtime_error("no keyring");
    values.erase(key);
    co_return;
  }
  std::map<std::string, std::string> values;
  bool failing = false;
};

// The keys of a request body's object in the order they went out.
inline std::vector<std::string> keysOf(const OrderedJson& o) {
  std::vector<std::string> out;
  for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
  return out;
}

inline SystemProxy::Options directProxyOptions() {
  SystemProxy::Options o;
  o.gsettings = "/nonexistent/gsettings";
  o.environment = [] { return ProxySettings{}; };
  return o;
}

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() { makeClient(fake_.base_url()); }

  void makeClient(const std::string& base_url) {
    client_.reset();
    ApiClient::Options o;
    o.config = ServiceConfig::parse(base_url);
    o.etagDirectory = dir_ / "zevo_json_cache";
    o.sessionFallbackFile = dir_ / "support" / kSessionFallbackName;
    o.secrets = secrets_;
    o.status = &monitor_;
    o.proxy = &proxy_;
    client_ = std::make_unique<ApiClient>(std::move(o));
    monitor_.setFetch([this] { return client_->fetchAppStatus(); });
  }

  template <class T>
  T run(kit::Task<T> t) {
    return kit::block_on(std::move(t));
  }
  void run(kit::Future<void> f) {
    kit::block_on(
        [](kit::Future<void> f) -> kit::Task<void> { co_await std::move(f); }(std::move(f)));
  }
  // The code of the ApiException the task fails with ("" when it succeeds).
  template <class T>
  std::string failureCode(kit::Task<T> t, std::optional<Json>* body = nullptr) {
    try {
      kit::block_on(std::move(t));
    } catch (const ApiException& e) {
      if (body) *body = e.body();
      return e.code();
    }
    return "";
  }
  // Lets the client's background disk work finish.
  void settle() {
    for (int i = 0; i < 50; ++i) kit::drain_main_context();
  }

  zevo::test::TempDir dir_;
  zevo::test::FakeService fake_;
  std::shared_ptr<MemorySecrets> secrets_ = std::make_shared<MemorySecrets>();
  ServiceStatusMonitor monitor_{ServiceStatusMonitor::Options{.under_test_harness = true}};
  SystemProxy proxy_{directProxyOptions()};
  std::unique_ptr<ApiClient> client_;
};

}  // namespace zevo::ui::testing
