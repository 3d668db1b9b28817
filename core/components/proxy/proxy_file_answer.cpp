// The stream proxy's answers from files on disk (offline downloads,
// complete cache files, files a provider holds): the body goes out with
// sendfile.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <cerrno>

#include "core/components/proxy/proxy_connection.h"

namespace zevo::core {

namespace net = boost::asio;

// ---- files (downloads, complete cache files) ----

void ProxyConnection::serve_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    return send_status(404);
  }
  fd_ = fd;
  uint64_t total = static_cast<uint64_t>(st.st_size);
  if (!choose_span(total)) return;
  char sniff[16];
  ssize_t n = ::pread(fd_, sniff, sizeof sniff, 0);
  std::string type =
      sniff_content_type(std::string_view(sniff, n > 0 ? static_cast<size_t>(n) : 0));
  uint64_t length = job_.span ? job_.span->size() : 0;
  std::string head = audio_head(job_.partial ? 206 : 200, length, type,
                                job_.partial ? job_.span : std::nullopt, total);
  job_.next = job_.span ? job_.span->first : 0;
  if (job_.head_only || !job_.span) return write_then(std::move(head), [this] { finish(); });
  // The head is sent from this thread, at once (no delay: the first byte is
  // what a player waits for), and the body follows it here: an asynchronous
  // write would hand its completion, and so the start of the body, to
  // another worker first. Only what the socket does not take at once waits
  // for room.
  ssize_t put = ::send(stream_.socket().native_handle(), head.data(), head.size(),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
  if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return close();
  const size_t sent = put > 0 ? static_cast<size_t>(put) : 0;
  auto start_body = [this] {
    last_progress_ = std::chrono::steady_clock::now();
    send_file_body();
  };
  if (sent == head.size()) return start_body();
  write_then(head.substr(sent), start_body);
}

void ProxyConnection::set_cork(bool on) {
  int v = on ? 1 : 0;
  ::setsockopt(stream_.socket().native_handle(), IPPROTO_TCP, TCP_CORK, &v, sizeof v);
  corked_ = on;
}

// The body goes from the page cache to the socket with sendfile, as long
// as the socket takes it; then the strand waits until it is writable again.
// sendfile has no MSG_NOSIGNAL: SIGPIPE is held back on this thread around
// the call and a pending one taken away, so a vanished client ends only its
// connection.
void ProxyConnection::send_file_body() {
  auto& sock = stream_.socket();
  boost::system::error_code ec;
  sock.native_non_blocking(true, ec);
  if (ec) return close();
  // Corked, the kernel sends only full segments while the body streams;
  // uncorking at the end pushes out the last one. Few bytes are left queued
  // unsent: a reader's acknowledgement that opens its window then only wakes
  // this thread, which sends the next megabyte from its own CPU while the
  // reader copies, instead of the reader's CPU sending our queue out a
  // segment or two per acknowledgement and waiting on an empty socket in
  // between (a local reader that copies a 50 MB body found it waiting on
  // nearly every read). The bounded send buffer keeps up to a megabyte in
  // flight, so the reader's next read finds its bytes there. A player that
  // reads at its playing pace still has some 300 KiB queued in the two
  // sockets: 1.7 s of CD audio, 7 s of a 320 kbit/s stream.
  if (!corked_) {
    set_cork(true);
    const int send_buffer = kFileSendBuffer;
    ::setsockopt(sock.native_handle(), SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
    const int lowat = kFileNotSentLowat;
    ::setsockopt(sock.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &lowat, sizeof lowat);
  }
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  enum { More, Wait, Done, Broken } state = More;
  uint64_t sent_now = 0;
  while (state == More) {
    uint64_t left = job_.span->last + 1 - job_.next;
    if (left == 0) {
      state = Done;
      break;
    }
    if (sent_now >= (64u << 20)) break;  // let other connections of this worker run
    off_t off = static_cast<off_t>(job_.next);
    ssize_t n = ::sendfile(sock.native_handle(), fd_, &off,
                           static_cast<size_t>(std::min<uint64_t>(left, 4u << 20)));
    if (n > 0) {
      job_.next += static_cast<uint64_t>(n);
      sent_now += static_cast<uint64_t>(n);
      last_progress_ = std::chrono::steady_clock::now();
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A reading client frees room within a moment: a short direct wait
      // costs far less than a round through the reactor for every socket
      // buffer of the track. A slow one goes to the reactor.
      struct pollfd pfd {
        sock.native_handle(), POLLOUT, 0
      };
      if (::poll(&pfd, 1, 1) == 1 && (pfd.revents & POLLOUT) != 0) continue;
      state = Wait;
    } else {
      state = Broken;  // a failure, or the file shrank: never pass a short body off as whole
    }
  }
  if (state == Broken) {
    struct timespec zero {};
    while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  switch (state) {
    case Done:
      set_cork(false);
      return finish();
    case Broken:
      return close();
    case Wait:
      if (!stall_armed_) arm_stall_check();
      return sock.async_wait(net::ip::tcp::socket::wait_write,
                             [self = shared_from_this()](boost::system::error_code e) {
                               if (e || self->closed_) return self->close();
                               self->send_file_body();
                             });
    case More:
      return net::post(stream_.get_executor(),
                       [self = shared_from_this()] { self->send_file_body(); });
  }
}

// A client that stops reading is dropped once nothing has moved for the
// write limit. One timer per connection, re-armed only when it fires, so the
// waits for a full socket cost no timer work.
void ProxyConnection::arm_stall_check() {
  stall_armed_ = true;
  stall_timer_.expires_after(kWriteTimeout);
  stall_timer_.async_wait([self = shared_from_this()](boost::system::error_code e) {
    self->stall_armed_ = false;
    if (e || self->closed_) return;
    if (std::chrono::steady_clock::now() - self->last_progress_ >= kWriteTimeout)
      return self->close();
    if (self->fd_ >= 0) self->arm_stall_check();
  });
}

}  // namespace zevo::core
