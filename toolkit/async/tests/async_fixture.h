#pragma once
// A private main context and a virtual clock for one test.

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"

namespace zevo::kit::test {

class VirtualTimeTest : public ::testing::Test {
 protected:
  VirtualTimeTest() : context_(g_main_context_new()) { set_main_context(context_); }
  ~VirtualTimeTest() override {
    drain_main_context();
    set_main_context(nullptr);
    g_main_context_unref(context_);
  }
  GMainContext* context_;
  VirtualClock clock_;
  ClockOverride use_{clock_};
};

}  // namespace zevo::kit::test
