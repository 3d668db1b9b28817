/*
 * Encodes D-Bus method calls, decodes message headers and exchanges both over a non-blocking Unix
 * socket. An address is first resolved to a socket; connect then authenticates line by line,
 * switches to binary messages and waits for the Hello reply before it hands out the object. After
 * that a call takes the next serial, is sent whole, and messages are read one at a time until one
 * answers that serial. Reads share one deadline per call, so unrelated traffic can't prolong the
 * wait. A failed read or a malformed message gives an empty result.
 */
#include "host/plain_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zevo::host {

namespace {

using Clock = std::chrono::steady_clock;

// Serves as both the destination and the interface of a call, because the bus itself answers under
// this name.
constexpr std::string_view kBusName = "org.freedesktop.DBus";
constexpr std::string_view kBusPath = "/org/freedesktop/DBus";
// Far above any answer the bus gives these calls; a longer message ends the
// connection instead of being read.
constexpr std::size_t kMaxMessage = 1 << 20;

int from_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A D-Bus address value with its %XX escapes undone; nothing when one is
// malformed.
std::optional<std::string> unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '%') {
      out += v[i];
      continue;
    }
    // Both digits must lie inside the value: in "%41" at index 0 the last one is index 2 of size
    // 3, while "%4" is refused.
    if (i + 2 >= v.size()) return std::nullopt;
    const int hi = from_hex(v[i + 1]), lo = from_hex(v[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Gives nothing for an unset or empty directory, and also when "bus" in it is missing or isn't a
// socket, so a result names a socket that existed a moment ago.
std::optional<BusSocket> runtime_bus(const char* runtime_dir) {
  if (!runtime_dir || !*runtime_dir) return std::nullopt;
  std::string path = std::string(runtime_dir) + "/bus";
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return BusSocket{std::move(path), false};
}

// Least significant byte first whatever the host's order: 0x01020304 becomes 04 03 02 01. This
// matches the 'l' mark that bus_method_call writes.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void set_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Padding is counted from the start of the vector, so the vector must begin where the message does
// or at a multiple of 8 within it.
void align(std::vector<std::uint8_t>& out, std::size_t to) {
  while (out.size() % to) out.push_back(0);
}

// The length leaves out the closing zero byte: "Hello" becomes 05 00 00 00, its five letters and
// 00.
void put_string(std::vector<std::uint8_t>& out, std::string_view s) {
  align(out, 4);
  put_u32(out, std::uint32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

void put_signature(std::vector<std::uint8_t>& out, std::string_view s) {
  out.push_back(std::uint8_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// One header field: its code, a variant of the one-letter type, the value.
void put_field(std::vector<std::uint8_t>& out, std::uint8_t code, char type, std::string_view v) {
  // Each header field starts on an 8-byte boundary. The code and the one-letter signature then
  // take exactly 4 bytes, so a string's length that follows needs no padding.
  align(out, 8);
  out.push_back(code);
  put_signature(out, std::string_view(&type, 1));
  if (type == 'g')
    put_signature(out, v);
  else
    put_string(out, v);
}

// Does no bounds check: the caller must know that four bytes exist at `at`.
std::uint32_t get_u32(const std::vector<std::uint8_t>& m, std::size_t at, bool big) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t b = m[at + std::size_t(i)];
    v |= big ? b << (8 * (3 - i)) : b << (8 * i);
  }
  return v;
}

// Rounds up to a multiple of `to`: with 8, 17 becomes 24 and 16 stays 16.
std::size_t aligned(std::size_t at, std::size_t to) { return (at + to - 1) / to * to; }

}  // namespace

std::optional<BusSocket> session_bus_socket(const char* address, const char* runtime_dir) {
  if (!address || !*address) return runtime_bus(runtime_dir);
  std::string_view rest(address);
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    std::string_view entry = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    // Entries are tried in order, and other transports are passed over. For
    // "tcp:host=a;unix:path=/run/b" the result is /run/b.
    if (!entry.starts_with("unix:")) continue;
    entry.remove_prefix(5);
    std::optional<BusSocket> found;
    while (!entry.empty()) {
      const std::size_t comma = entry.find(',');
      const std::string_view pair = entry.substr(0, comma);
      entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
      const std::size_t eq = pair.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string_view key = pair.substr(0, eq);
      auto value = unescape(pair.substr(eq + 1));
      if (!value) break;
      // Keys such as guid match neither branch and leave `found` as it is.
      if ((key == "path" || key == "abstract") && !value->empty())
        found = BusSocket{*value, key == "abstract"};
      else if (key == "runtime" && *value == "yes")
        found = runtime_bus(runtime_dir);
    }
    // An entry that gave no socket, such as runtime=yes without a bus there, lets the next entry
    // have its turn.
    if (found) return found;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> bus_method_call(std::uint32_t serial, std::string_view member,
                                          const std::vector<PlainBus::Argument>& args) {
  std::string signature;
  // Built apart from the header because its length and signature go into the header. Its own
  // alignment stays right since it is appended at a multiple of 8.
  std::vector<std::uint8_t> body;
  for (const auto& a : args) {
    if (const auto* s = std::get_if<std::string>(&a)) {
      signature += 's';
      put_string(body, *s);
    } else {
      signature += 'u';
      align(body, 4);
      put_u32(body, std::get<std::uint32_t>(a));
    }
  }
  // Little-endian, method call, no flags, protocol version 1.
  std::vector<std::uint8_t> out = {'l', 1, 0, 1};
  put_u32(out, std::uint32_t(body.size()));
  put_u32(out, serial);
  put_u32(out, 0);  // the header fields' length, set below
  const std::size_t fields = out.size();
  // The field codes are the protocol's: 1 path, 2 interface, 3 member, 6 destination, 8 signature.
  // The signature is left out when there are no arguments.
  put_field(out, 1, 'o', kBusPath);
  put_field(out, 2, 's', kBusName);
  put_field(out, 3, 's', member);
  put_field(out, 6, 's', kBusName);
  if (!signature.empty()) put_field(out, 8, 'g', signature);
  // `fields` is 16, so this fills the length at offset 12. It must come before the padding below,
  // which the protocol doesn't count in that length.
  set_u32(out, fields - 4, std::uint32_t(out.size() - fields));
  align(out, 8);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<std::size_t> bus_message_length(const std::uint8_t* h) {
  if ((h[0] != 'l' && h[0] != 'B') || h[3] != 1) return std::nullopt;
  const std::vector<std::uint8_t> head(h, h + 16);
  const bool big = h[0] == 'B';
  const std::size_t body = get_u32(head, 4, big);
  const std::size_t fields = get_u32(head, 12, big);
  // Each part is bounded before they are added, so the sum can't wrap. With 109 bytes of fields
  // and 8 of body the total is aligned(125, 8) + 8 = 136.
  if (body > kMaxMessage || fields > kMaxMessage) return std::nullopt;
  const std::size_t total = aligned(16 + fields, 8) + body;
  if (total > kMaxMessage) return std::nullopt;
  return total;
}

std::optional<BusMessageHead> read_bus_message_head(const std::vector<std::uint8_t>& m) {
  if (m.size() < 16) return std::nullopt;
  const auto total = bus_message_length(m.data());
  // The exact match guarantees that the header fields and their padding lie inside `m`, so the
  // checks against `end` below suffice for every read.
  if (!total || *total != m.size()) return std::nullopt;
  BusMessageHead head;
  head.big_endian = m[0] == 'B';
  head.type = m[1];
  const std::size_t end = 16 + get_u32(m, 12, head.big_endian);
  std::size_t at = 16;
  while (at < end) {
    at = aligned(at, 8);
    if (at + 3 > end) return std::nullopt;
    const std::uint8_t code = m[at];
    const std::size_t sig_len = m[at + 1];
    if (at + 2 + sig_len + 1 > end) return std::nullopt;
    const std::string_view sig(reinterpret_cast<const char*>(&m[at + 2]), sig_len);
    at += 2 + sig_len + 1;
    if (sig == "u" || sig == "h") {
      at = aligned(at, 4);
      if (at + 4 > end) return std::nullopt;
      // Only the reply serial (code 5) is kept; the other fields are walked just to find where the
      // next one starts.
      if (code == 5 && sig == "u") head.reply_serial = get_u32(m, at, head.big_endian);
      at += 4;
    } else if (sig == "s" || sig == "o") {
      at = aligned(at, 4);
      if (at + 4 > end) return std::nullopt;
      const std::size_t len = get_u32(m, at, head.big_endian);
      // Testing `len` alone first keeps the sum after it from wrapping where size_t has 32 bits.
      if (len > end || at + 4 + len + 1 > end) return std::nullopt;
      at += 4 + len + 1;
    } else if (sig == "g") {
      if (at + 1 > end) return std::nullopt;
      const std::size_t len = m[at];
      if (at + 1 + len + 1 > end) return std::nullopt;
      at += 1 + len + 1;
    } else {
      return std::nullopt;  // no header field of another type exists
    }
  }
  head.body_offset = aligned(end, 8);
  head.body_length = m.size() - head.body_offset;
  return head;
}

std::optional<PlainBus> PlainBus::connect(const BusSocket& socket,
                                          std::chrono::milliseconds timeout) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::size_t room = sizeof(addr.sun_path) - (socket.abstract ? 1 : 0) - 1;
  if (socket.path.empty() || socket.path.size() > room) return std::nullopt;
  std::memcpy(addr.sun_path + (socket.abstract ? 1 : 0), socket.path.data(), socket.path.size());
  // An abstract name starts with a zero byte and is exactly as long as this length says, so no
  // terminator is counted; a path counts its own. An 8-character name gives 11 either way where
  // sun_path is at offset 2.
  const socklen_t len =
      socklen_t(offsetof(sockaddr_un, sun_path) + (socket.abstract ? 1 : 0) + socket.path.size() +
                (socket.abstract ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::nullopt;
  // Owns the descriptor from here on, so every early return below closes it.
  PlainBus bus(fd);
  const auto deadline = Clock::now() + timeout;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) return std::nullopt;
    pollfd p{fd, POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    int err = 0;
    socklen_t err_len = sizeof err;
    if (poll(&p, 1, int(std::max<long>(0, left.count()))) != 1 ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &err_len) != 0 || err != 0)
      return std::nullopt;
  }
  // EXTERNAL: the bus checks our credentials on the socket against the uid
  // we name, in hex of its decimal digits.
  std::string auth(1, '\0');
  // The zero byte already in the string must precede the first command. For uid 1000 the line ends
  // in 31303030, the hex codes of its four digits.
  auth += "AUTH EXTERNAL ";
  for (char c : std::to_string(getuid())) {
    static const char kHex[] = "0123456789abcdef";
    auth += kHex[(unsigned char)c >> 4];
    auth += kHex[(unsigned char)c & 15];
  }
  auth += "\r\n";
  if (!bus.send_all({auth.begin(), auth.end()})) return std::nullopt;
  std::string line;
  while (!line.ends_with("\r\n")) {
    std::uint8_t c = 0;
    // Read byte by byte so that nothing after the line end is swallowed; a line that grows past
    // 512 bytes is given up.
    if (line.size() > 512 || !bus.read_exactly(&c, 1, deadline)) return std::nullopt;
    line += char(c);
  }
  if (!line.starts_with("OK ")) return std::nullopt;
  // BEGIN gets no answer and messages follow it directly, so Hello can go in the same send. The
  // bus requires Hello before any other call.
  std::vector<std::uint8_t> begin = {'B', 'E', 'G', 'I', 'N', '\r', '\n'};
  const auto hello = bus_method_call(++bus.serial_, "Hello", {});
  begin.insert(begin.end(), hello.begin(), hello.end());
  if (!bus.send_all(begin)) return std::nullopt;
  for (;;) {
    auto m = bus.read_message(deadline);
    if (!m) return std::nullopt;
    auto head = read_bus_message_head(*m);
    if (!head) return std::nullopt;
    if (head->reply_serial == bus.serial_) {
      if (head->type != 2) return std::nullopt;
      break;
    }
  }
  return bus;
}

// The source is left with -1, so only one object closes the descriptor. Returning from connect
// relies on this.
PlainBus::PlainBus(PlainBus&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), serial_(other.serial_) {}

PlainBus::~PlainBus() {
  if (fd_ >= 0) close(fd_);
}

bool PlainBus::send_all(const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would end the
    // process.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += std::size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 5000) != 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool PlainBus::read_exactly(std::uint8_t* out, std::size_t n, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = recv(fd_, out + got, n - got, 0);
    if (r > 0) {
      got += std::size_t(r);
      continue;
    }
    // Zero means the peer closed the connection, so the remaining bytes will not come.
    if (r == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return false;
    // The deadline is looked at only when no data is waiting; bytes that have already arrived are
    // still read after it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) < 0 && errno != EINTR) return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> PlainBus::read_message(Clock::time_point deadline) {
  std::vector<std::uint8_t> m(16);
  if (!read_exactly(m.data(), 16, deadline)) return std::nullopt;
  const auto total = bus_message_length(m.data());
  if (!total) return std::nullopt;
  m.resize(*total);
  // The total is at least 16, as it includes the fixed header, so the subtraction can't wrap.
  if (!read_exactly(m.data() + 16, *total - 16, deadline)) return std::nullopt;
  return m;
}

std::optional<PlainBus::Reply> PlainBus::call_bus(std::string_view member,
                                                  const std::vector<Argument>& args,
                                                  std::chrono::milliseconds timeout) {
  if (fd_ < 0) return std::nullopt;
  const std::uint32_t serial = ++serial_;
  if (!send_all(bus_method_call(serial, member, args))) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    auto m = read_message(deadline);
    if (!m) return std::nullopt;
    auto head = read_bus_message_head(*m);
    if (!head) return std::nullopt;
    // Signals (NameAcquired) and anything else are passed over.
    if (head->reply_serial != serial || (head->type != 2 && head->type != 3)) continue;
    Reply r;
    r.error = head->type == 3;
    r.big_endian = head->big_endian;
    r.body.assign(m->begin() + long(head->body_offset), m->end());
    return r;
  }
}

std::optional<bool> PlainBus::name_has_owner(std::string_view name,
                                             std::chrono::milliseconds timeout) {
  auto r = call_bus("NameHasOwner", {std::string(name)}, timeout);
  // A D-Bus boolean is a 32-bit value at the start of the body. An error reply gives nothing
  // rather than false, so callers can tell the two apart.
  if (!r || r->error || r->body.size() < 4) return std::nullopt;
  return get_u32(r->body, 0, r->big_endian) != 0;
}

}  // namespace zevo::host
