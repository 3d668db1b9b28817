// The proxy's listener when the process runs out of file descriptors.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/runtime.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;

int highest_open_fd() {
  int high = -1;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) high = std::max(high, std::atoi(e->d_name));
    ::closedir(d);
  }
  return high;
}

double process_cpu_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

TEST(StreamProxyListener, NoDescriptorsLeftDoesNotSpinAndTheQueuedClientIsServedLater) {
#ifdef __SANITIZE_ADDRESS__
  // UBSan's vptr check probes memory through a pipe; with no descriptors left
  // every probe fails and each virtual call on the proxy's threads is reported.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  // A proxy of its own: no other server of the test shares the process.
  auto port = start_stream_proxy(core_runtime());
  ASSERT_TRUE(port);
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(*port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(highest_open_fd() + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;  // take every free number below the limit
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);

  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::this_thread::sleep_for(50ms);
  double before = process_cpu_ms();
  std::this_thread::sleep_for(500ms);
  double spent = process_cpu_ms() - before;

  for (int fd : fillers) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  // Retrying every accept at once would keep a thread busy the whole time.
  EXPECT_LT(spent, 150.0);

  std::string request = "GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buf[512];
  auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(client);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << answer;
}

}  // namespace
}  // namespace zevo::core
