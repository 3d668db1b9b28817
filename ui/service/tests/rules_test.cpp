// Pure rules of the service client: hashes, ids, log redaction, failure
// classes, the service address and the proxy tables.
#include <gtest/gtest.h>

#include <map>

#include "toolkit/async/combinators.h"
#include "toolkit/net/http_types.h"
#include "ui/service/api_exception.h"
#include "ui/service/client_id.h"
#include "ui/service/fnv.h"
#include "ui/service/proxy_rules.h"
#include "ui/service/service_config.h"
#include "ui/service/service_log.h"

namespace zevo::ui {
namespace {

using kit::net::HttpError;

TEST(Fnv, PublishedVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "-18e05de6fabea8b5"},
      {"", "-340d631b7bdddcdb"},
      {"0|/api/me", "-6bd27514076c943b"},
      {"5|/api/me", "637d8906c386bac2"},
      // Cyrillic and a surrogate pair: whole UTF-16 units, not bytes.
      {"Ёлка 🎵", "1851c1cce09cac7a"},
  };
  for (auto [text, hex] : cases) EXPECT_EQ(fnv1a64Hex(text), hex) << text;
  EXPECT_EQ(fnv1a64Utf16("abc"), 0xe71fa2190541574bULL);
}

TEST(ClientId, Base36Shape) {
  EXPECT_EQ(toBase36(0), "0");
  EXPECT_EQ(toBase36(35), "z");
  EXPECT_EQ(toBase36(36), "10");
  EXPECT_EQ(makeClientId(1700000000000ULL, 1073741823u), "fl-loyw3v28-hra0hr");
  const std::string& id = clientId();
  EXPECT_TRUE(id.starts_with("fl-"));
  EXPECT_EQ(&id, &clientId());  // one per run
}

TEST(Redaction, SecretsNeverReachTheLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"GET /api/ws/ticket?token=abc123&x=1", "GET /api/ws/ticket?token=<redacted>&x=1"},
      {"/a?key=K&sig=S&signature=Z&poll=P&t=9",
       "/a?key=<redacted>&sig=<redacted>&signature=<redacted>&poll=<redacted>&t=<redacted>"},
      {"Authorization: Bearer eyJhbGciOi.x.y done", "Authorization: Bearer <redacted> done"},
      {"line\nbreak\ttab", "line break tab"},
      {"/api/me?page=2", "/api/me?page=2"},
      {"/ws/1.1/macro.subtitles.get?q_track=x&usertoken=2501abc&app_id=w",
       "/ws/1.1/macro.subtitles.get?q_track=x&usertoken=<redacted>&app_id=w"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(redactForLog(in), out) << in;
}

TEST(Classification, FailureClassesInOrder) {
  auto cls = [](auto e) { return classifyNetworkError(std::make_exception_ptr(e)); };
  EXPECT_EQ(classifyNetworkError(nullptr), "network");
  EXPECT_EQ(cls(HttpError(HttpError::Kind::timeout, "request timed out")), "timeout");
  EXPECT_EQ(cls(kit::TimeoutError{}), "timeout");
  EXPECT_EQ(
      cls(HttpError(HttpError::Kind::network, "TLS handshake failed: certificate has expired")),
      "tls_clock");
  EXPECT_EQ(cls(HttpError(HttpError::Kind::network, "Unacceptable TLS certificate")), "tls");
  EXPECT_EQ(cls(HttpError(HttpError::Kind::connect,
                          "Error resolving “x.invalid”: Name or service not known")),
            "dns");
  EXPECT_EQ(
      cls(HttpError(HttpError::Kind::network, "Error receiving data: Connection reset by peer")),
      "reset");
  EXPECT_EQ(cls(std::runtime_error("Broken pipe")), "reset");
  EXPECT_EQ(cls(HttpError(HttpError::Kind::connect,
                          "Could not connect to 127.0.0.1: Connection refused")),
            "refused");
  EXPECT_EQ(cls(std::runtime_error("something odd")), "socket");
}

TEST(ApiExceptionText, CodeAndDetail) {
  ApiException e("network", Json{{"detail", "tls_clock"}});
  EXPECT_STREQ(e.what(), "ApiException(network)");
  EXPECT_EQ(e.detail(), "tls_clock");
  EXPECT_EQ(apiErrorMessage(e), "Проверьте дату и время на устройстве");
  setApiErrorMessage([](const ApiException& x) { return "custom " + x.code(); });
  EXPECT_EQ(apiErrorMessage(ApiException("conflict")), "custom conflict");
  setApiErrorMessage(nullptr);
}

TEST(ServiceAddress, OnlySafeAddressesAreConfigured) {
  using S = ServiceConfig::State;
  struct Case {
    std::optional<std::string_view> url;
    bool insecure;
    S state;
    std::string base;
  } cases[] = {
      {std::nullopt, false, S::missing, ""},
      {"  ", false, S::missing, ""},
      {"https://music.example/", false, S::configured, "https://music.example"},
      {"http://127.0.0.1:8080", false, S::configured, "http://127.0.0.1:8080"},
      {"http://localhost:1", false, S::configured, "http://localhost:1"},
      {"http://music.example", false, S::insecure, ""},
      {"http://127.example.com", false, S::insecure, ""},
      {"http://music.example", true, S::configured, "http://music.example"},
      {"ftp://music.example", false, S::invalid, ""},
      {"https://user:pw@music.example", false, S::invalid, ""},
      {"not a url", false, S::invalid, ""},
  };
  for (const auto& c : cases) {
    auto cfg = ServiceConfig::parse(c.url, c.insecure);
    EXPECT_EQ(cfg.state, c.state) << (c.url ? *c.url : "<none>");
    EXPECT_EQ(cfg.base_url, c.base);
  }
}

TEST(ProxyRules, NormalisedAddresses) {
  const std::pair<std::optional<std::string_view>, std::optional<std::string>> cases[] = {
      {"http://user:secret@proxy.corp:3128/path/x", "proxy.corp:3128"},
      {"HTTPS://proxy.corp:8443", "proxy.corp:8443"},
      {" proxy.corp:80 ", "proxy.corp:80"},
      {"socks5://proxy.corp:1080", std::nullopt},
      {"SOCKS://proxy.corp:1080", std::nullopt},
      {"ftp://proxy.corp:21", std::nullopt},
      {"proxy.corp", std::nullopt},
      {"proxy.corp:0", std::nullopt},
      {"proxy.corp:65536", std::nullopt},
      {":3128", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(normalizeProxyAddress(in), out) << (in ? *in : "<none>");
}

TEST(ProxyRules, LocalDestinations) {
  const std::pair<const char*, bool> cases[] = {
      {"localhost", true},
      {"127.0.0.1", true},
      {"::1", true},
      {"[::1]", true},
      {"0.0.0.0", true},
      {"printer.local", true},
      {"app.localhost", true},
      {"127.3.4.5", true},
      {"10.1.2.3", true},
      {"192.168.0.7", true},
      {"172.20.0.5", true},
      {"172.16.0.1", true},
      {"172.31.255.1", true},
      {"172.32.0.5", false},
      {"172.15.0.1", false},
      {"10.example.com", false},
      {"192.168.example.com", false},
      {"172.20.example.com", false},
      {"music.example", false},
  };
  for (auto [host, local] : cases) EXPECT_EQ(isLocalDestination(host), local) << host;
}

TEST(ProxyRules, BypassList) {
  const std::vector<std::string> list = {" .corp.example ",   "exact.example", "*.wild.example",
                                         "host.example:8080", "10.0.0.0/8",    ""};
  const std::pair<const char*, bool> cases[] = {
      {"a.corp.example", true},     {"corp.example", true},   {"exact.example", true},
      {"sub.exact.example", false}, {"x.wild.example", true}, {"wild.example", true},
      {"host.example", false},      {"10.1.1.1", false},      {"other.example", false},
  };
  for (auto [host, hit] : cases) EXPECT_EQ(matchesNoProxy(host, list), hit) << host;
  EXPECT_TRUE(matchesNoProxy("anything", {"*"}));
  EXPECT_TRUE(matchesNoProxy("intranet", {"<local>"}));
  EXPECT_FALSE(matchesNoProxy("a.b", {"<local>"}));
}

TEST(ProxyRules, EnvironmentTable) {
  using Env = std::map<std::string, std::string>;
  auto from = [](const Env& env) {
    return proxyFromEnvironment(
        [](const char* name, void* ctx) -> std::optional<std::string> {
          auto& e = *static_cast<const Env*>(ctx);
          auto it = e.find(name);
          return it == e.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        const_cast<Env*>(&env));
  };
  auto s = from({{"HTTPS_PROXY", "http://u:p@proxy.corp:3128/x"},
                 {"NO_PROXY", "a.example, .b.example;c  d"}});
  EXPECT_EQ(s.httpsProxy, "proxy.corp:3128");
  EXPECT_EQ(s.httpProxy, "proxy.corp:3128");
  EXPECT_EQ(s.noProxy, (std::vector<std::string>{"a.example", ".b.example", "c", "d"}));
  EXPECT_FALSE(s.fromPac);

  EXPECT_FALSE(from({{"ALL_PROXY", "socks5://proxy.corp:1080"}}).hasProxy());
  EXPECT_FALSE(from({{"HTTP_PROXY", "proxy.corp"}}).hasProxy());
  // A blank variable is skipped; a first candidate that does not normalise
  // stops the list.
  EXPECT_EQ(from({{"HTTP_PROXY", "  "}, {"http_proxy", "p:1"}}).httpProxy, "p:1");
  EXPECT_FALSE(
      from({{"HTTP_PROXY", "bad"}, {"HTTPS_PROXY", "bad"}, {"ALL_PROXY", "p:1"}}).hasProxy());
  auto split = from({{"HTTP_PROXY", "h:1"}, {"HTTPS_PROXY", "s:2"}});
  EXPECT_EQ(split.httpProxy, "h:1");
  EXPECT_EQ(split.httpsProxy, "s:2");
}

TEST(ProxyRules, RoutesAndDescriptions) {
  ProxySettings s{.httpProxy = "h:1", .httpsProxy = "s:2", .noProxy = {".corp.example"}};
  EXPECT_EQ(routeFor(s, "https://music.example/a"), "PROXY s:2; DIRECT");
  EXPECT_EQ(routeFor(s, "wss://music.example/ws"), "PROXY s:2; DIRECT");
  EXPECT_EQ(routeFor(s, "http://music.example/a"), "PROXY h:1; DIRECT");
  EXPECT_EQ(routeFor(s, "http://127.0.0.1:9/x"), "DIRECT");
  EXPECT_EQ(routeFor(s, "http://nas.local/x"), "DIRECT");
  EXPECT_EQ(routeFor(s, "http://172.20.0.5/x"), "DIRECT");
  EXPECT_EQ(routeFor(s, "http://172.32.0.5/x"), "PROXY h:1; DIRECT");
  EXPECT_EQ(routeFor(s, "https://x.corp.example/"), "DIRECT");
  EXPECT_EQ(routeFor(ProxySettings{}, "https://music.example/"), "DIRECT");
  EXPECT_EQ(describeProxy(s), "proxy:s:2");
  ProxySettings pac{.httpProxy = "127.0.0.1:8080", .httpsProxy = "127.0.0.1:8080", .fromPac = true};
  EXPECT_EQ(routeFor(pac, "https://music.example/"), "DIRECT; PROXY 127.0.0.1:8080");
  EXPECT_EQ(describeProxy(pac), "direct+pac:127.0.0.1:8080");
  EXPECT_EQ(describeProxy({}), "direct");
}

TEST(ProxyRules, PacScanTakesTheFirstUsableEntry) {
  EXPECT_EQ(
      parsePacProxy(R"(function FindProxyForURL(u,h){ return "PROXY 127.0.0.1:8080; DIRECT"; })"),
      "127.0.0.1:8080");
  EXPECT_EQ(parsePacProxy("return 'PROXY bad:0; HTTPS good.example:443';"), "good.example:443");
  EXPECT_EQ(parsePacProxy("return 'proxy lower:1; SOCKS s:1080; DIRECT';"), std::nullopt);
  EXPECT_TRUE(isLoopbackPacUrl(" http://127.0.0.1:9/proxy.pac"));
  EXPECT_TRUE(isLoopbackPacUrl("https://LOCALHOST/p.pac"));
  EXPECT_FALSE(isLoopbackPacUrl("http://wpad.corp.example/wpad.dat"));
  EXPECT_FALSE(isLoopbackPacUrl("file:///etc/proxy.pac"));
}

}  // namespace
}  // namespace zevo::ui
