/*
 * Stands in for the portal's OpenFile: it unpacks the call, reads the file behind the passed
 * descriptor, records all of it for opened(), and answers with a request path. If a response is
 * configured, it also schedules a Response signal on that same path, which is how the caller
 * matches the outcome to its request. Calls arrive on the service's thread, and mutex_ guards the
 * records shared with the test.
 */
#include "tests/support/fake_portal.h"

#include <gio/gunixfdlist.h>
#include <limits.h>
#include <unistd.h>

namespace zevo::test {
namespace {

constexpr const char* kXml = R"(<node>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="h" name="fd" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

// Rewinds first, since a passed descriptor shares its file offset with the sender's and may stand
// anywhere in the file. A read error ends the loop like the end of the file, leaving what was read
// so far.
std::vector<std::uint8_t> readAll(int fd) {
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

std::string fdTarget(int fd) {
  char link[PATH_MAX] = {};
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  // readlink does not terminate the string, so the result is built from the returned length.
  const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
  return n > 0 ? std::string(link, std::size_t(n)) : "";
}

// The path a portal gives a request: the sender's unique name without ":"
// and with "_" for ".", and the caller's token.
std::string requestPath(std::string sender, const std::string& token) {
  // Sender ":1.42" with token "t7" gives a path ending in "request/1_42/t7".
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

}  // namespace

FakePortal::FakePortal(const std::string& address, Options options)
    : options_(options),
      service_(address, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", kXml,
               [this](const std::string& method, GVariant* params, GDBusMethodInvocation* call) {
                 return method == "OpenFile" ? openFile(params, call) : nullptr;
               }) {}

GVariant* FakePortal::openFile(GVariant* params, GDBusMethodInvocation* call) {
  Opened o;
  const gchar* parent = nullptr;
  gint32 handle = -1;
  GVariant* options = nullptr;
  g_variant_get(params, "(&sh@a{sv})", &parent, &handle, &options);
  o.parentWindow = parent ? parent : "";
  gboolean flag = FALSE;
  // The optional stays unset when the option is absent or not a boolean, so a test can tell
  // "false" from "not sent".
  if (g_variant_lookup(options, "ask", "b", &flag)) o.ask = flag != FALSE;
  if (g_variant_lookup(options, "writable", "b", &flag)) o.writable = flag != FALSE;
  const gchar* token = nullptr;
  if (g_variant_lookup(options, "handle_token", "&s", &token)) o.handleToken = token;
  g_variant_unref(options);
  GUnixFDList* fds = g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(call));
  // The handle is an index into the message's descriptor list, not a descriptor itself, so it is
  // checked against the list's length. A call that fails here is not recorded.
  if (!fds || handle < 0 || handle >= g_unix_fd_list_get_length(fds)) return nullptr;
  const int fd = g_unix_fd_list_get(fds, handle, nullptr);  // a duplicate of the one sent
  // If no duplicate could be made, the call is still recorded, with an empty target and no bytes.
  if (fd >= 0) {
    o.fdTarget = fdTarget(fd);
    o.bytes = readAll(fd);
    ::close(fd);
  }
  const std::string sender = g_dbus_method_invocation_get_sender(call);
  // Without a token the path ends in "t", while the recorded handleToken stays empty.
  o.requestPath = requestPath(sender, o.handleToken.empty() ? "t" : o.handleToken);
  // Copied because the record is moved away before the path is used for the signal and the answer.
  const std::string path = o.requestPath;
  {
    // Locked for the push alone, so reading a large file does not hold up opened().
    std::lock_guard lock(mutex_);
    opened_.push_back(std::move(o));
  }
  // The user's choice comes after the call has been answered.
  if (options_.response) {
    // The results dictionary is left empty; g_variant_new ends the builder.
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    service_.emit_later(sender, path, "org.freedesktop.portal.Request", "Response",
                        g_variant_new("(ua{sv})", *options_.response, &results), 20);
  }
  return g_variant_new("(o)", path.c_str());
}

std::vector<FakePortal::Opened> FakePortal::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace zevo::test
