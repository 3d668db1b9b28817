// libsoup is opened by the first exchange or WebSocket, not by a client's
// construction; without it each fails with the reason and sends nothing.
// Each test case runs in a process of its own, and this binary does not
// link libsoup.
#include "toolkit/net/soup_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/main_loop.h"
#include "tests/support/test_server.h"
#include "toolkit/net/http_client.h"
#include "toolkit/net/websocket.h"

namespace zevo::kit::net {
namespace {

using zevo::test::Reply;
using zevo::test::TestServer;

// RTLD_NOLOAD makes dlopen return a handle just when the library is already in the process, so
// asking does not load it. A handle found this way adds a reference, which dlclose gives back.
bool soup_loaded() {
  void* lib = dlopen(ZEVO_SOUP_SONAME, RTLD_LAZY | RTLD_NOLOAD);
  if (lib) dlclose(lib);
  return lib != nullptr;
}

TEST(SoupLibrary, OpensOnlyALibraryWithEveryFunctionTheClientsCall) {
  struct Case {
    const char* soname;
    bool available;
    // The expected start of the failure text. What follows "cannot open ...: " comes from the
    // system and is not compared.
    std::string failure;
  } cases[] = {
      {ZEVO_SOUP_SONAME, true, ""},
      {"libzevo-no-such-soup.so.1", false, "cannot open libzevo-no-such-soup.so.1: "},
      {"libglib-2.0.so.0", false, "libglib-2.0.so.0 has no soup_session_get_type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    const SoupLibrary library = open_soup_library(c.soname);
    EXPECT_EQ(library.functions != nullptr, c.available);
    // For the available case the prefix is empty and matches whatever is there, so the next check
    // is the one that proves no failure was reported.
    EXPECT_EQ(library.failure.substr(0, c.failure.size()), c.failure);
    EXPECT_EQ(library.failure.empty(), c.available) << library.failure;
  }
}

TEST(SoupLibrary, TheFirstExchangeOpensIt) {
  TestServer server;
  server.route("GET", "/x", Reply::text(200, "here"));
  // Checked before the client exists: were libsoup already in the process, the later checks would
  // say nothing about who opened it.
  ASSERT_FALSE(soup_loaded()) << "the test binary links libsoup";
  HttpClient client;
  client.abort_all();
  EXPECT_FALSE(soup_loaded()) << "a client that sent nothing opened libsoup";
  EXPECT_EQ(block_on(client.send({.url = server.url("/x")})).body, "here");
  EXPECT_TRUE(soup_loaded());
}

TEST(SoupLibrary, WithoutItExchangesAndWebSocketsFailWithTheReason) {
  TestServer server;
  server.route("GET", "/x", Reply::text(200, "here"));
  const SoupLibrary none = open_soup_library("libzevo-no-such-soup.so.1");
  ASSERT_EQ(none.functions, nullptr);
  const std::string reason = "HTTP unavailable: " + none.failure;
  {
    // The client is given a pointer to `none`, so `none` is declared outside this block and
    // outlives it.
    HttpClient client({.library = &none});
    try {
      block_on(client.send({.url = server.url("/x")}));
      ADD_FAILURE() << "sent without libsoup";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.kind(), HttpError::Kind::network);
      EXPECT_EQ(e.what(), reason);
    }
    client.abort_all();
  }
  try {
    block_on(WebSocket::connect(server.ws_url("/x"), {.library = &none}));
    ADD_FAILURE() << "connected without libsoup";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::network);
    EXPECT_EQ(e.what(), reason);
  }
  // A refused exchange and a refused WebSocket must both stop before the network, so the server's
  // log stays empty.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(soup_loaded());
}

}  // namespace
}  // namespace zevo::kit::net
