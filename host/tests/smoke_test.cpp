// The real executable starts on the test display, opens its window and quits.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

TEST(HostSmoke, StartsAndQuits) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  std::string cmd = std::string("ZEVO_QUIT_AFTER_MS=300 timeout 20 ") + ZEVO_BIN_DIR + "/zevo_music";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0);
}
