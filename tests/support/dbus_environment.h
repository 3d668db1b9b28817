#pragma once
// One private session bus for the whole test binary: GLib keeps its first
// session connection for the life of the process, so a binary whose code
// reaches the bus through it keeps one bus throughout. Register it once,
// at namespace scope:
//
//   [[maybe_unused]] auto* const kBus = zevo::test::installSessionBus();
//   ... zevo::test::sessionBus().address() ...

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/dbus_session.h"

namespace zevo::test {

class SessionBusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { session_ = std::make_unique<DbusSession>(); }
  void TearDown() override { session_.reset(); }
  DbusSession& session() { return *session_; }

 private:
  std::unique_ptr<DbusSession> session_;
};

inline SessionBusEnvironment*& sessionBusEnvironment() {
  static SessionBusEnvironment* env = nullptr;
  return env;
}
// Registers the environment with gtest (which owns it).
inline SessionBusEnvironment* installSessionBus() {
  auto* env = new SessionBusEnvironment;
  sessionBusEnvironment() = env;
  ::testing::AddGlobalTestEnvironment(env);
  return env;
}
// The bus, once the environment is set up.
inline DbusSession& sessionBus() {
  return sessionBusEnvironment()->session();
}

}  // namespace zevo::test
