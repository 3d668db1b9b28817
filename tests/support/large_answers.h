#pragma once
// Large service answers and what reading one costs this process: answers
// are written to files and sent from them by a loopback server of its own
// (sendfile), so the serving side holds none of the text in memory and the
// process's peak is the client's alone.
//
//   zevo::test::AnswerFileServer server;
//   server.serve("/api/follows", file);        // file holds the answer
//   auto m = zevo::test::measure_answer([&] { read_through_the_client(); });

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zevo::test {

// {"items":[{"a":0},...]} of about `bytes` bytes: as many small values as
// the text can hold, the shape that costs most as a tree.
std::string dense_answer(std::size_t bytes);
// A shared playlist of `tracks` tracks ("name", "owner", "tracks" with
// their members), each padded with a dense "meta" list so the answer comes
// to about `bytes` bytes.
std::string padded_playlist_answer(int tracks, std::size_t bytes);
// The sync state {"docs":{"favorites":{"value":<text>,"rev":7}},"pad":[...]}
// whose document text is `value_bytes` long and whose dense pad brings the
// answer to about `bytes`.
std::string padded_sync_answer(std::size_t value_bytes, std::size_t bytes);

// Answers GET requests for a path with the bytes of a file (200,
// application/json), anything else with 404; 127.0.0.1, a port of its own,
// one thread.
class AnswerFileServer {
 public:
  AnswerFileServer();
  ~AnswerFileServer();
  AnswerFileServer(const AnswerFileServer&) = delete;
  AnswerFileServer& operator=(const AnswerFileServer&) = delete;

  void serve(const std::string& path, std::filesystem::path file);
  std::string base_url() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// This process's resident memory in KiB.
long resident_kb();

struct AnswerMemory {
  long rest_kb = 0;   // before the read (freed memory handed back first)
  long peak_kb = 0;   // the most it held during the read
  std::string error;  // empty when the peak could be measured
  long rise_kb() const { return peak_kb - rest_kb; }
};

// Runs `read` between a reset of the process's peak resident size and a
// reading of it.
AnswerMemory measure_answer(const std::function<void()>& read);

}  // namespace zevo::test
