#pragma once
// One stream proxy per test process, with an offline folder (and so a cache
// folder) in a private temp dir and a scripted SoundCloud provider whose
// upstream is a loopback test server. The offline folder and the port are
// set-once cells, so the environment is shared by every test of a process;
// each test uses track ids of its own.

#include <filesystem>
#include <memory>
#include <string>

#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/proxy_token.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"
#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::testing {

struct ProxyEnv {
  test::TempDir dir;
  test::TestServer upstream;
  std::shared_ptr<test::FakeProvider> soundcloud = std::make_shared<test::FakeProvider>("soundcloud", "SoundCloud");
  uint16_t port = 0;

  static ProxyEnv& get() {
    static ProxyEnv* env = new ProxyEnv;  // lives until the process ends
    return *env;
  }

  std::filesystem::path offline() const { return dir / "support/offline"; }
  std::filesystem::path cache() const { return dir / "support/cache"; }

  // A track whose upstream bytes are `body` at /audio/ID, Range honoured.
  void add_track(const std::string& id, std::string body, std::optional<double> gain = std::nullopt) {
    upstream.route("GET", "/audio/" + id, test::Reply::bytes(std::move(body), "audio/mpeg").with_ranges());
    soundcloud->set_stream(id, test::FakeProvider::ranged(upstream.url("/audio/" + id), gain));
  }

  std::string url(const std::string& id) const { return stream_url("soundcloud", id); }

  // Upstream requests for one track so far.
  size_t upstream_hits(const std::string& id) const {
    size_t n = 0;
    for (const auto& r : upstream.requests()) n += r.path == "/audio/" + id;
    return n;
  }

 private:
  ProxyEnv() {
    std::filesystem::create_directories(offline());
    set_offline_dir_once(offline());
    install_providers({soundcloud});
    port = *start_stream_proxy(core_runtime());
    set_proxy_port(port);
  }
};

// `n` bytes that differ at every offset worth checking.
inline std::string pattern(size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

inline HttpResult<HttpResponse> get(const std::string& url, HttpHeaders headers = {}) {
  return http_client().get(url, std::move(headers));
}

}  // namespace zevo::core::testing
