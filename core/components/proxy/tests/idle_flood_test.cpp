// Another local process holds 2,000 connections to the proxy, each with a
// request head it never finishes, and opens a new one whenever one is
// closed; the proxy's process may have only 1,024 descriptors. Real ranged
// requests with the token, each on a new connection, are still answered at
// once.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/components/proxy/proxy_connection.h"
#include "core/components/proxy/tests/proxy_env.h"
#include "tests/support/sanitizer_build.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ProxyEnv;

constexpr int kIdle = 2000;

int connect_to(uint16_t port) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    ::close(s);
    return -1;
  }
  return s;
}

// The flooding process: no allocation after the fork, only system calls.
// It holds kIdle half-sent requests, replaces each one the proxy closes, and
// ends when `control` closes.
[[noreturn]] void flood(uint16_t port, int ready, int control) {
  static pollfd fds[kIdle + 1];
  static const char kPartial[] = "GET /t/unfinished HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Wait: ";
  rlimit room{};
  ::getrlimit(RLIMIT_NOFILE, &room);
  room.rlim_cur = std::min<rlim_t>(room.rlim_max, 4096);
  ::setrlimit(RLIMIT_NOFILE, &room);
  auto open_one = [&](pollfd& p) {
    p.fd = connect_to(port);
    p.events = POLLIN | POLLOUT;
    p.revents = 0;
  };
  for (int i = 0; i < kIdle; ++i) open_one(fds[i]);
  fds[kIdle] = {control, POLLIN, 0};
  (void)!::write(ready, "r", 1);
  for (;;) {
    if (::poll(fds, kIdle + 1, 100) < 0 && errno != EINTR) ::_exit(1);
    if (fds[kIdle].revents) ::_exit(0);
    for (int i = 0; i < kIdle; ++i) {
      pollfd& p = fds[i];
      if (p.fd < 0) {
        open_one(p);
        continue;
      }
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        ::close(p.fd);
        open_one(p);
      } else if (p.revents & POLLOUT) {
        // Connected: the unfinished head goes out once, then the wait.
        (void)!::send(p.fd, kPartial, sizeof kPartial - 1, MSG_NOSIGNAL);
        p.events = POLLIN;
      }
    }
  }
}

TEST(ProxyIdleFlood, RangedRequestsAreAnsweredAtOnceWhileTwoThousandHalfSentOnesWait) {
  ProxyEnv& env = ProxyEnv::get();
  const std::string body = testing::pattern(200000, 29);
  {
    const auto file = *download_file_path("soundcloud", "flooded");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << body;
  }

  // The client's own first-use costs are not the proxy's.
  ASSERT_TRUE(testing::get(env.url("flooded"), {{"Range", "bytes=0-0"}}));

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  ASSERT_EQ(ProxyConnection::connection_cap(), 256u);

  int ready[2], control[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(control, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(control[1]);
    flood(env.port, ready[1], control[0]);
  }
  ::close(ready[1]);
  ::close(control[0]);
  pollfd wait_ready{ready[0], POLLIN, 0};
  ASSERT_EQ(::poll(&wait_ready, 1, 20000), 1) << "the flood did not start";

  // Give the flood time to fill the proxy up to its cap.
  ASSERT_TRUE([&] {
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
      if (ProxyConnection::live_connections() >= ProxyConnection::connection_cap() - 8) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }()) << "only "
       << ProxyConnection::live_connections() << " connections";

  std::vector<double> took;
  for (int i = 0; i < 20; ++i) {
    const size_t first = size_t(i) * 9000, last = first + 4095;
    const auto t = Clock::now();
    auto res =
        testing::get(env.url("flooded"),
                     {{"Range", "bytes=" + std::to_string(first) + "-" + std::to_string(last)},
                      {"Connection", "close"}});
    took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    ASSERT_TRUE(res) << "request " << i;
    EXPECT_EQ(res->status, 206);
    EXPECT_TRUE(res->body == body.substr(first, 4096)) << "request " << i;
  }
  EXPECT_LE(ProxyConnection::live_connections(), ProxyConnection::connection_cap());

  ::close(control[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  // Each on a connection of its own, queued behind the flood's. Before the
  // cap and the head deadline they waited for the idle ones to time out
  // (60 s). The bounds tell that apart with room for a loaded test machine;
  // speed goals belong in bench/, not in a test.
  std::sort(took.begin(), took.end());
  EXPECT_LT(took[took.size() / 2], zevo::test::time_bound_ms(1000)) << "median ms of a ranged GET";
  EXPECT_LT(took.back(), zevo::test::time_bound_ms(10000)) << "slowest ms of a ranged GET";
  std::printf("ranged GET under the flood: median %.1f ms, slowest %.1f ms\n",
              took[took.size() / 2], took.back());
}

}  // namespace
}  // namespace zevo::core
