#pragma once
// One private session bus for the whole test binary (GLib keeps its first
// session connection for the life of the process).

#include <gtest/gtest.h>

#include <memory>

#include "toolkit/plugins/tests/private_bus.h"

namespace zevo::kit::test {

class BusEnvironment : public ::testing::Environment {
 public:
  explicit BusEnvironment(PrivateBus::Options o) : options_(o) {}
  void SetUp() override { bus_ = std::make_unique<PrivateBus>(options_); }
  void TearDown() override { bus_.reset(); }
  static PrivateBus& bus() { return *instance_->bus_; }

  static void install(PrivateBus::Options o) {
    instance_ = new BusEnvironment(o);
    ::testing::AddGlobalTestEnvironment(instance_);  // gtest owns it
  }

 private:
  PrivateBus::Options options_;
  std::unique_ptr<PrivateBus> bus_;
  static inline BusEnvironment* instance_ = nullptr;
};

}  // namespace zevo::kit::test
