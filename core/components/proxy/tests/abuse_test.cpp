// The loopback proxy against local abuse: heads too large get their status
// line, and idle or half-sent connections never lock a real request out.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/components/proxy/proxy_connection.h"
#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/runtime.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;

int connect_to(uint16_t port) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

void send_all(int s, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::send(s, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close before it has read it all
    off += static_cast<size_t>(n);
  }
}

// The first line of the answer, or "" when the connection closed silently.
std::string status_line_of(int s, std::chrono::milliseconds limit) {
  std::string answer;
  char buf[1024];
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end && answer.find("\r\n") == std::string::npos) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    ssize_t n = ::recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  return answer.substr(0, answer.find("\r\n"));
}

uint16_t proxy_port() {
  static uint16_t port = [] {
    auto p = start_stream_proxy(core_runtime());
    return p ? *p : uint16_t{0};
  }();
  return port;
}

TEST(ProxyAbuse, OversizedOrMalformedHeadsGetAStatusLine) {
  ASSERT_NE(proxy_port(), 0);
  std::string many_lines = "GET /nothing HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 2000; ++i) many_lines += "A: b\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"a 20 KB header", "GET /nothing HTTP/1.1\r\nX: " + std::string(20 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a 100 KB target", "GET /" + std::string(100 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"2,000 header lines", many_lines + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"not HTTP", "HELLO THERE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"a plain unknown path", "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 404 Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int s = connect_to(proxy_port());
    ASSERT_GE(s, 0);
    send_all(s, c.request);
    EXPECT_EQ(status_line_of(s, 5s), c.status);
    ::close(s);
  }
}

TEST(ProxyAbuse, HalfSentConnectionsBeyondTheCapNeverLockOutARealRequest) {
  ASSERT_NE(proxy_port(), 0);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const size_t cap = ProxyConnection::connection_cap();
  EXPECT_EQ(cap, 256u);
  // Twice the cap of idle, half-sent requests; both ends of each live in this
  // process, so the server side stays within the descriptor limit only
  // because the oldest are closed.
  std::vector<int> idle;
  for (size_t i = 0; i < 2 * cap; ++i) {
    int s = connect_to(proxy_port());
    ASSERT_GE(s, 0) << "connection " << i;
    send_all(s, "GET /t/partial");
    idle.push_back(s);
  }
  for (int round = 0; round < 20; ++round) {
    int s = connect_to(proxy_port());
    ASSERT_GE(s, 0);
    send_all(s,
             "GET /nothing HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_line_of(s, 2s), "HTTP/1.1 404 Not Found") << "round " << round;
    ::close(s);
  }
  EXPECT_LE(ProxyConnection::live_connections(), cap);
  for (int s : idle) ::close(s);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
}

}  // namespace
}  // namespace zevo::core
