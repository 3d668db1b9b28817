#pragma once
// The XDG desktop portal's "open with" part on a test's session bus: owns
// org.freedesktop.portal.Desktop, answers
// org.freedesktop.portal.OpenURI.OpenFile(parent, fd, options) with the
// request's object path, reads the file behind the descriptor it was
// given, and sends the request's Response signal as a real portal does
// once the user has chosen. Served on a thread of its own; every method
// may be called from any thread.

#include <gio/gio.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/plugins/tests/fake_service.h"

namespace zevo::test {

class FakePortal {
 public:
  struct Opened {
    std::string parentWindow;
    std::string fdTarget;  // what the descriptor names (readlink of it)
    std::vector<std::uint8_t> bytes;
    std::optional<bool> ask, writable;
    std::string handleToken;
    std::string requestPath;  // the path answered
  };
  // What the user does in the chooser: 0 picks a program, 1 closes it, 2 the
  // portal fails; none never answers.
  struct Options {
    std::optional<std::uint32_t> response = 0;
  };

  // Throws std::runtime_error when the name can't be had on `address`.
  FakePortal(const std::string& address, Options options);
  explicit FakePortal(const std::string& address) : FakePortal(address, Options{}) {}
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  std::vector<Opened> opened() const;

 private:
  GVariant* openFile(GVariant* params, GDBusMethodInvocation* call);

  Options options_;
  mutable std::mutex mutex_;
  std::vector<Opened> opened_;      // guarded by mutex_
  kit::test::FakeService service_;  // last: it answers on its thread until it goes
};

}  // namespace zevo::test
