// Every host test process gets a session bus of its own, so tests that own
// the application id or the MPRIS2 name can run in parallel.
#include <gtest/gtest.h>

#include <memory>

#include "host/tests/private_bus.h"

namespace {

class BusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { bus_ = std::make_unique<zevo::host::test::PrivateBus>(); }
  void TearDown() override { bus_.reset(); }

 private:
  std::unique_ptr<zevo::host::test::PrivateBus> bus_;
};

[[maybe_unused]] ::testing::Environment* const kBus =
    ::testing::AddGlobalTestEnvironment(new BusEnvironment);

}  // namespace
