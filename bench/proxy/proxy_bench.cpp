// The stream proxy serving a 50 MB cached track over loopback, against
// nginx serving the same file from the same disk in the same run; and a
// search fan-out over three scripted providers of 50, 100 and 200 ms.
//
// The client reads the body into its buffer, as a player does. Both servers
// send the page cache with sendfile; what sets them apart for such a reader
// is how often it finds its socket empty and sleeps: nginx leaves megabytes
// queued unsent, which the reader's own acknowledgements send out a segment
// or two at a time, the proxy keeps that queue short and sends from its own
// thread. Each fetch shows the reader's reads and its waits (the times its
// thread slept). The same fetches by a client that discards the body in the
// kernel (MSG_TRUNC) are shown beside them, not judged: both servers then
// run the same sendfile path in the kernel, so the verdict would be decided
// by which CPUs the three threads were given (the same CPU for client and
// server favours the proxy, which shares the client's process; two CPUs make
// the servers even).
//
// The servers are fetched interleaved (proxy, nginx, proxy, nginx ...),
// each fetch on a new connection, and the goals are judged on medians: the
// round-by-round throughput ratio proxy / nginx (goal >= 1.0), the proxy's
// time to first byte (goal < 0.4 ms), fan-out minus the slowest provider
// (goal <= 10 ms).
//
//   bench_proxy [rounds]     (default 121: a round takes some 40 ms)
#include <arpa/inet.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/rounds.h"
#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/proxy_token.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/services/core_services.h"
#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Fetch {
  double ttfb_ms = 0;
  double total_ms = 0;
  uint64_t bytes = 0;
  uint64_t reads = 0;  // reads that returned bytes
  long waits = 0;      // times the reading thread slept
};

long thread_sleeps() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

// One GET over a fresh connection; reads the answer to the end into the
// client's buffer, or, `discarding`, counts the bytes without copying them.
Fetch fetch(uint16_t port, const std::string& path, bool discarding = false) {
  Fetch f;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return f;
  }
  std::string req =
      fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", path);
  // Made before the clock starts: zeroing and faulting in a megabyte takes
  // the client up to half a millisecond, which is no part of the answer.
  std::vector<char> buf(1 << 20);
  const long sleeps = thread_sleeps();
  auto start = Clock::now();
  (void)::send(fd, req.data(), req.size(), 0);
  bool first = true;
  for (;;) {
    ssize_t n = ::recv(fd, buf.data(), buf.size(), discarding ? MSG_TRUNC : 0);
    if (n <= 0) break;
    if (first) {
      f.ttfb_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      first = false;
    }
    f.bytes += static_cast<uint64_t>(n);
    ++f.reads;
  }
  f.total_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  f.waits = thread_sleeps() - sleeps;
  ::close(fd);
  return f;
}

uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// nginx in the foreground on 127.0.0.1:port, serving `root`; its pid.
pid_t start_nginx(const fs::path& dir, const fs::path& root, uint16_t port) {
  auto conf = dir / "nginx.conf";
  std::ofstream(conf) << fmt::format(
      "{3}worker_processes 1;\nerror_log {0}/error.log;\npid {0}/nginx.pid;\nevents {{ "
      "worker_connections 64; }}\n"
      "http {{\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n  types {{ audio/mpeg audio; "
      "}}\n"
      "  client_body_temp_path {0}/body; proxy_temp_path {0}/proxy; fastcgi_temp_path {0}/fcgi;\n"
      "  uwsgi_temp_path {0}/uwsgi; scgi_temp_path {0}/scgi;\n"
      "  server {{ listen 127.0.0.1:{1}; root {2}; }}\n}}\n",
      dir.string(), port, root.string(),
      // A root master hands its workers to another user, who could not read our private temp dir.
      ::geteuid() == 0 ? "user root;\n" : "");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/usr/sbin/nginx", "nginx", "-p", dir.c_str(), "-c", conf.c_str(), "-g", "daemon off;",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zevo;
  test::TempDir dir;
  auto offline = dir / "app/offline";
  fs::create_directories(offline);
  core::set_offline_dir_once(offline);
  auto cached = *core::cache_path("soundcloud", "bench");
  fs::create_directories(cached.parent_path());
  {
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    std::ofstream out(cached, std::ios::binary);
    for (int i = 0; i < 50; ++i) out << block;
  }
  const uint64_t size = fs::file_size(cached);

  auto sc = std::make_shared<test::FakeProvider>("soundcloud");
  core::install_providers({sc});
  uint16_t proxy = *core::start_stream_proxy(core::core_runtime());
  core::set_proxy_port(proxy);
  std::string proxy_path = core::stream_url("soundcloud", "bench");
  proxy_path = proxy_path.substr(proxy_path.find("/t/"));

  uint16_t nginx_port = free_port();
  fs::create_directories(dir / "nginx");
  pid_t nginx = start_nginx(dir / "nginx", cached.parent_path(), nginx_port);
  std::string nginx_path = "/" + cached.filename().string();
  for (int i = 0; i < 200 && fetch(nginx_port, nginx_path).bytes == 0; ++i) ::usleep(10000);

  fetch(proxy, proxy_path);  // the page cache and both servers warm
  fetch(nginx_port, nginx_path);
  bool short_answer = false;
  auto server = [&](uint16_t port, const std::string& path, bool discarding = false) {
    return [&, port, path, discarding] {
      auto f = fetch(port, path, discarding);
      if (f.bytes < size) {
        std::fprintf(stderr, "short answer from port %u: %llu of %llu bytes\n", port,
                     static_cast<unsigned long long>(f.bytes),
                     static_cast<unsigned long long>(size));
        short_answer = true;
      }
      return bench::Sample{{"MB/s", f.bytes / 1e6 / (f.total_ms / 1e3)},
                           {"first byte ms", f.ttfb_ms},
                           {"reads", static_cast<double>(f.reads)},
                           {"waits", static_cast<double>(f.waits)}};
    };
  };
  bench::RoundsOptions many;
  many.rounds = argc > 1 ? std::atoi(argv[1]) : 121;
  bench::Rounds r({{"proxy", server(proxy, proxy_path)},
                   {"nginx", server(nginx_port, nginx_path)},
                   {"proxy, discarding", server(proxy, proxy_path, true)},
                   {"nginx, discarding", server(nginx_port, nginx_path, true)}},
                  many);
  ::kill(nginx, SIGTERM);
  ::waitpid(nginx, nullptr, 0);
  if (short_answer) return 1;

  std::printf("50 MB cached track over loopback, a new connection per fetch\n");
  r.print();
  r.printRatio("proxy", "nginx", "MB/s");
  r.printRatio("proxy", "nginx", "first byte ms");
  r.printRatio("proxy, discarding", "nginx, discarding", "MB/s");
  bool ok = bench::judge("proxy >= 1.0x nginx throughput (median ratio)",
                         r.ratio("proxy", "nginx", "MB/s").median >= 1.0);
  ok = bench::judge("proxy first byte < 0.4 ms (median)",
                    r.spread("proxy", "first byte ms").median < 0.4) &&
       ok;

  // Search fan-out.
  auto a = std::make_shared<test::FakeProvider>("soundcloud");
  auto b = std::make_shared<test::FakeProvider>("bandcamp");
  auto c = std::make_shared<test::FakeProvider>("youtube");
  std::vector<core::ProviderTrack> one{test::FakeProvider::track("soundcloud", "1", "t")};
  for (auto& p : {a, b, c}) p->set_search("*", one);
  a->set_latency("search", std::chrono::milliseconds(50));
  b->set_latency("search", std::chrono::milliseconds(100));
  c->set_latency("search", std::chrono::milliseconds(200));
  core::install_providers({a, b, c});
  bool search_failed = false;
  bench::Rounds fan({{"fan-out", [&] {
                        auto start = Clock::now();
                        auto found = core::search_tracks("all", "q");
                        double ms =
                            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                        if (!found || found->size() != 3) search_failed = true;
                        return bench::Sample{{"ms over 200", ms - 200.0}};
                      }}});
  if (search_failed) {
    std::fprintf(stderr, "fan-out search failed\n");
    return 1;
  }
  std::printf("\nsearch fan-out over 50/100/200 ms providers: time past the slowest\n");
  fan.print();
  ok = bench::judge("fan-out <= slowest + 10 ms (median)",
                    fan.spread("fan-out", "ms over 200").median <= 10) &&
       ok;
  return ok ? 0 : 2;
}
