// The UI's clients against the loopback TLS server, whose CA only
// ZEVO_TEST_CA_FILE makes trusted.
#include "toolkit/net/test_ca.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/net/http_client.h"
#include "toolkit/net/websocket.h"

namespace zevo::kit::net {
namespace {

using zevo::test::EnvGuard;
using zevo::test::Reply;
using zevo::test::TestServer;
using zevo::test::WsMessage;
using zevo::test::WsScript;

// A server of its own for each case: TLS sessions resumed from an earlier
// case's trusted handshake would skip the check under test.
class TlsServer {
 public:
  TlsServer() {
    server_.route("GET", "/ping", Reply::text(200, "pong"));
    WsScript script;
    script.on_connect.send = {WsMessage{"hello"}};
    server_.websocket("/ws", script);
  }
  // "ok" with the answer, or "failed" and the failure's kind.
  std::string http_get() {
    HttpClient client;  // the trust store is fixed when the client is made
    try {
      return "ok " + block_on(client.send({.url = server_.url("/ping")})).body;
    } catch (const HttpError& e) {
      return "failed " + std::to_string(static_cast<int>(e.kind()));
    }
  }
  std::string ws_hello() {
    try {
      auto ws = block_on(WebSocket::connect(server_.ws_url("/ws")));
      std::string got;
      ws->set_on_message([&](const WsFrame& f) { got = f.data; });
      if (!zevo::test::pump_until([&] { return !got.empty(); })) return "no message";
      return "ok " + got;
    } catch (const HttpError& e) {
      return "failed " + std::to_string(static_cast<int>(e.kind()));
    }
  }
  const std::filesystem::path& ca_file() const { return server_.ca_file(); }

 private:
  TestServer server_{TestServer::Options{.tls = true}};
};

TEST(TestCaTest, TheNamedBundleIsTrustedInsteadOfTheSystemStore) {
  const std::string failed_tls =
      "failed " + std::to_string(static_cast<int>(HttpError::Kind::network));
  zevo::test::TempDir dir;
  zevo::test::write_file(dir / "empty.pem", "");
  TlsServer other;  // its CA trusts no other server
  enum class Ca { unset, own, other, empty, missing };
  struct Case {
    const char* what;
    Ca ca;
    bool reaches;
  } cases[] = {
      {"unset: the system's store, which knows no test CA", Ca::unset, false},
      {"the server's CA", Ca::own, true},
      {"another server's CA", Ca::other, false},
      {"a file that is no bundle: still the system's store", Ca::empty, false},
      {"a missing file", Ca::missing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TlsServer server;
    std::optional<std::string> path;
    if (c.ca == Ca::own) path = server.ca_file().string();
    if (c.ca == Ca::other) path = other.ca_file().string();
    if (c.ca == Ca::empty) path = (dir / "empty.pem").string();
    if (c.ca == Ca::missing) path = (dir / "none.pem").string();
    EnvGuard env("ZEVO_TEST_CA_FILE", path);
    EXPECT_EQ(static_cast<bool>(test_ca_database()), c.ca == Ca::own || c.ca == Ca::other);
    EXPECT_EQ(server.http_get(), c.reaches ? "ok pong" : failed_tls);
    EXPECT_EQ(server.ws_hello(), c.reaches ? "ok hello" : failed_tls);
  }
}

}  // namespace
}  // namespace zevo::kit::net
