/*
 * Builds JSON answers of a chosen size, sends them from files over loopback and measures what
 * reading one costs in resident memory. Each builder subtracts its fixed text from the requested
 * size and lets append_dense fill what is left. The server's constructor starts one thread that
 * takes connections one after another, finds the file in a map shared with serve() under a mutex,
 * and sends it with sendfile. The memory figures are those of the whole process, so other work
 * running meanwhile counts too.
 */
#include "tests/support/large_answers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zevo::test {
namespace {

// `{"a":0},` repeated into an open list until `bytes` is about reached.
void append_dense(std::string& out, std::size_t bytes) {
  // An item is 7 characters and its comma makes 8, so the text ends short of `end`: 24 bytes asked
  // from an empty string give three items, 23 characters. At 8 or fewer nothing is added and the
  // list stays empty.
  const std::size_t end = out.size() + bytes;
  bool first = true;
  while (out.size() + 8 < end) {
    if (!first) out += ',';
    out += "{\"a\":0}";
    first = false;
  }
}

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    // The colon check keeps a field from matching a longer name that begins with it; stol skips
    // the blanks and stops before the unit.
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::stol(line.substr(n + 1));
  }
  return -1;
}

void write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w <= 0) return;
    done += std::size_t(w);
  }
}

}  // namespace

std::string dense_answer(std::size_t bytes) {
  std::string out = "{\"items\":[";
  // 12 is the opening (10) plus the closing (2); the subtraction is unsigned, so smaller sizes are
  // caught first.
  append_dense(out, bytes > 12 ? bytes - 12 : 0);
  out += "]}";
  return out;
}

std::string padded_playlist_answer(int tracks, std::size_t bytes) {
  std::string head = R"({"name":"Большой список","owner":"anna","tracks":[)";
  std::string out = head;
  std::vector<std::string> rows;
  std::size_t plain = 0;
  for (int i = 0; i < tracks; ++i) {
    std::ostringstream row;
    row << R"({"source":"youtube","id":"v)" << i << R"(","title":"Песня номер )" << i
        << R"(","artist":"Artist )" << (i % 300) << R"(","artwork":"https://i.ytimg.com/vi/v)" << i
        << R"(/hqdefault.jpg","duration_sec":)" << (120 + i % 200) << R"(,"meta":[)";
    rows.push_back(row.str());
    // 3 is the separating comma and the "]}" that closes each row below.
    plain += rows.back().size() + 3;
  }
  const std::size_t budget = bytes > head.size() + plain + 2 ? bytes - head.size() - plain - 2 : 0;
  const std::size_t pad = tracks > 0 ? budget / std::size_t(tracks) : 0;
  for (int i = 0; i < tracks; ++i) {
    if (i) out += ',';
    out += rows[std::size_t(i)];
    append_dense(out, pad);
    out += "]}";
  }
  out += "]}";
  return out;
}

std::string padded_sync_answer(std::size_t value_bytes, std::size_t bytes) {
  std::string out = R"({"docs":{"favorites":{"value":")";
  out.append(value_bytes, 'x');
  out += R"(","rev":7}},"pad":[)";
  if (bytes > out.size() + 2) append_dense(out, bytes - out.size() - 2);
  out += "]}";
  return out;
}

struct AnswerFileServer::State {
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::map<std::string, std::filesystem::path> files;
  std::thread thread;

  void answer(int fd) {
    std::string head;
    char buf[4096];
    // A request may arrive in pieces; reading ends at the blank line after the headers, or at
    // about 64 KiB without one.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) return;
      head.append(buf, std::size_t(n));
    }
    const std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
    std::string target = sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
    target = target.substr(0, target.find('?'));
    std::filesystem::path file;
    {
      // Held for the lookup alone, so serve() need not wait while a large file is being sent.
      std::lock_guard lock(mutex);
      if (auto it = files.find(target); it != files.end()) file = it->second;
    }
    const int in = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
      write_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      if (in >= 0) ::close(in);
      return;
    }
    write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      std::to_string(st.st_size) + "\r\nConnection: close\r\n\r\n");
    off_t offset = 0;
    // sendfile advances offset itself and may send only a part; zero or an error ends the loop.
    while (offset < st.st_size) {
      if (::sendfile(fd, in, &offset, std::size_t(st.st_size - offset)) <= 0) break;
    }
    ::close(in);
  }

  void run() {
    while (!stopping) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping) return;
        continue;
      }
      answer(fd);
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }
};

AnswerFileServer::AnswerFileServer() : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s.listener < 0) throw std::runtime_error("answer server: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, so bind takes a free one and getsockname reads back which.
  if (::bind(s.listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(s.listener, 16) != 0 ||
      ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(s.listener);
    throw std::runtime_error("answer server: cannot listen");
  }
  s.port = ntohs(addr.sin_port);
  s.thread = std::thread([state = state_] { state->run(); });
}

AnswerFileServer::~AnswerFileServer() {
  // Set before the shutdown wakes accept4, so the thread sees it and returns; the listener is
  // closed after the join, when the thread no longer uses its number.
  state_->stopping = true;
  ::shutdown(state_->listener, SHUT_RDWR);
  state_->thread.join();
  ::close(state_->listener);
}

void AnswerFileServer::serve(const std::string& path, std::filesystem::path file) {
  std::lock_guard lock(state_->mutex);
  state_->files[path] = std::move(file);
}

std::string AnswerFileServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

long resident_kb() {
  return status_kb("VmRSS");
}

AnswerMemory measure_answer(const std::function<void()>& read) {
  AnswerMemory m;
  // Without this the read could reuse freed pages that are still resident, and the rise would come
  // out too small.
  malloc_trim(0);
  m.rest_kb = resident_kb();
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // the peak starts again from what is resident now
    // The stream buffers the write, so a refusal by the kernel shows only after the flush.
    clear.flush();
    if (!clear) m.error = "cannot reset the peak resident size";
  }
  read();
  m.peak_kb = status_kb("VmHWM");
  if (m.peak_kb < 0 || m.rest_kb < 0) m.error = "no resident sizes in /proc/self/status";
  return m;
}

}  // namespace zevo::test
