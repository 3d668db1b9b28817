#pragma once
// A post function that collects replies per port, and a count of how often
// watched buffers are freed (the test binary links with --wrap=free,malloc,
// realloc; counting stops once the address is handed out again).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "toolkit/bridge/bridge_abi.h"

namespace zevo::test {

using Bytes = std::vector<uint8_t>;

class ReplyCollector {
 public:
  static ReplyCollector& instance();

  // Installs the collector as the core's post function.
  void install();
  // Further posts are refused (answered false) while set.
  void refuse(bool on);

  // Waits for the reply of `port`; empty optional on timeout.
  std::vector<Bytes> wait(int64_t port, size_t count = 1,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));
  size_t posts(int64_t port);
  size_t total_posts();
  // The buffers posted last (refused or not).
  uint8_t* last_data();

 private:
  static bool post(int64_t port, ZevoMessage* m);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int64_t, std::vector<Bytes>> replies_;
  size_t total_ = 0;
  bool refuse_ = false;
  uint8_t* last_data_ = nullptr;
};

// Starts counting frees of `p`.
void watch_free(void* p);
// How many times `p` was freed since it was watched.
int free_count(void* p);

// An argument buffer from the core's allocator holding `bytes`, watched.
uint8_t* argument_buffer(const Bytes& bytes, int32_t capacity = -1);

}  // namespace zevo::test
