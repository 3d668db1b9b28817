#pragma once
// A D-Bus client of the few calls start-up makes before the first frame,
// spoken over the session bus's Unix socket with plain system calls.
//
// It exists so that a start-up thread registers no GObject type: GDBus
// registers dozens (GTask, GSocket, GDBusConnection…) on the thread that
// first connects, and a type registered on one thread while the main thread
// runs a class_init that needs it deadlocks both (GType's class-init lock
// against the type's once-guard). Any thread; nothing here is shared.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zevo::host {

// Where the session bus listens: a socket path, or a name in the abstract
// namespace.
struct BusSocket {
  std::string path;
  bool abstract = false;
};

// The session bus's socket from a DBUS_SESSION_BUS_ADDRESS value (its first
// unix: entry with a path or an abstract name; `unix:runtime=yes` and an
// unset address mean `runtime_dir`/bus, as GLib reads them). Nothing for
// addresses only GDBus can reach (tcp, autolaunch): the caller leaves the
// call to GTK.
std::optional<BusSocket> session_bus_socket(const char* address, const char* runtime_dir);

class PlainBus {
 public:
  using Argument = std::variant<std::string, std::uint32_t>;

  struct Reply {
    bool error = false;               // an error reply (the bus's or the service's)
    std::vector<std::uint8_t> body;   // as sent, in the sender's byte order
    bool big_endian = false;
  };

  // Connects and authenticates (EXTERNAL, as our own user) and says Hello;
  // nothing when the bus cannot be reached or refuses us within `timeout`.
  static std::optional<PlainBus> connect(const BusSocket& socket,
                                         std::chrono::milliseconds timeout);

  PlainBus(PlainBus&& other) noexcept;
  PlainBus& operator=(PlainBus&&) = delete;
  ~PlainBus();

  // Calls `member` of org.freedesktop.DBus with string and uint32 arguments
  // and waits up to `timeout` for its reply; nothing when the connection
  // fails or the time runs out.
  std::optional<Reply> call_bus(std::string_view member, const std::vector<Argument>& args,
                                std::chrono::milliseconds timeout);

  // The bus's answer to NameHasOwner(name); nothing when it gave none.
  std::optional<bool> name_has_owner(std::string_view name, std::chrono::milliseconds timeout);

 private:
  explicit PlainBus(int fd) : fd_(fd) {}
  bool send_all(const std::vector<std::uint8_t>& bytes);
  std::optional<std::vector<std::uint8_t>> read_message(
      std::chrono::steady_clock::time_point deadline);
  bool read_exactly(std::uint8_t* out, std::size_t n,
                    std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  std::uint32_t serial_ = 0;
};

// The wire form of a method call to org.freedesktop.DBus (little-endian);
// for the tests of the codec.
std::vector<std::uint8_t> bus_method_call(std::uint32_t serial, std::string_view member,
                                          const std::vector<PlainBus::Argument>& args);

// A message's type (1 call, 2 return, 3 error, 4 signal), the serial it
// answers (0 for none) and where its body starts; nothing when it is not a
// well-formed message.
struct BusMessageHead {
  std::uint8_t type = 0;
  std::uint32_t reply_serial = 0;
  std::size_t body_offset = 0;
  std::size_t body_length = 0;
  bool big_endian = false;
};
std::optional<BusMessageHead> read_bus_message_head(const std::vector<std::uint8_t>& message);

// A message's whole length from its first 16 bytes; nothing when they are
// not the start of a message or it would exceed the bus's own limit.
std::optional<std::size_t> bus_message_length(const std::uint8_t* first16);

}  // namespace zevo::host
