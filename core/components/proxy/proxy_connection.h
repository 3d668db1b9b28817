#pragma once
// One client connection of the stream proxy. Owned by the shared pointers in
// its pending handlers; every handler runs on the connection's strand, and
// one request is served at a time (each step starts the next), so the job
// state needs no lock. Blocking work (upstream pieces, resolution, cache
// commits) runs on the runtime's blocking threads and posts its outcome back
// to the strand.

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/components/proxy/byte_range.h"
#include "core/components/proxy/cache_fill.h"
#include "core/components/proxy/proxy_request.h"
#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/proxy/upstream_fetch.h"
#include "core/components/shared/runtime.h"

namespace zevo::core {

class ProxyConnection : public std::enable_shared_from_this<ProxyConnection> {
 public:
  // `socket` must be bound to a strand of the proxy's io_context; `rt` runs
  // the blocking reads.
  ProxyConnection(boost::asio::ip::tcp::socket socket, Runtime& rt);
  ~ProxyConnection();
  void start();
  // Closes the connection from its own strand (any thread may call it).
  void evict();
  // True while the connection waits for a request head (idle or partial).
  bool waiting() const { return waiting_.load(); }

  // Open connections are capped (a quarter of the descriptor limit, 16 to
  // 1024); at the cap a new one closes the oldest that waits for a request,
  // so idle or half-sent connections can never lock a real request out.
  static size_t connection_cap();
  // Registers a new connection, evicting as above. Thread-safe.
  static void admit(const std::shared_ptr<ProxyConnection>& c);
  // Live connections (for tests).
  static size_t live_connections();

 private:
  enum class PieceUse { Probe, First, Next };
  // The longest a write, or a wait for socket room, may take.
  static constexpr std::chrono::seconds kWriteTimeout{60};
  // A new connection must send its first whole request head this fast.
  static constexpr std::chrono::seconds kHeadTimeout{5};
  // While a file body streams: the socket send buffer asked for (the kernel
  // doubles it for its own bookkeeping), and the most bytes left queued in
  // it unsent before sendfile stops and waits for room.
  static constexpr int kFileSendBuffer = 512 * 1024;
  static constexpr int kFileNotSentLowat = 128 * 1024;
  // The socket counts as writable again once less than half the mark is
  // unsent, and the cork holds back the tail of a segment (under 64 KiB, as
  // a TCP segment is): a smaller mark would let that tail alone hold the body
  // until the cork's 200 ms timer sent it.
  static_assert(kFileNotSentLowat / 2 > 0xffff);
  // More header lines than a player ever sends.
  static constexpr size_t kMaxHeaderFields = 100;

  // The request being served.
  struct Job {
    bool keep_alive = false;
    bool head_only = false;
    bool prewarm = false;
    bool no_cache = false;
    std::string source, id;
    ParsedRange range;
    bool partial = false;          // 206 with Content-Range
    std::optional<ByteSpan> span;  // the answer's bytes; absent for an empty body
    uint64_t next = 0;             // next byte to send
    uint64_t total = 0;            // the stream's length
    bool head_sent = false;
    bool re_resolved = false;
    std::string content_type;
    StreamPtr stream;
    std::shared_ptr<CacheFill> fill;
  };

  void read_request();
  void on_request(boost::beast::error_code ec);
  void send_status(int status, std::string extra_headers = {});
  void write_then(std::string data, std::function<void()> then);
  void finish();
  void close();
  std::string audio_head(int status, uint64_t length, const std::string& content_type,
                         std::optional<ByteSpan> span, uint64_t total);
  bool choose_span(uint64_t total);

  void serve_loudness();
  void serve_file(const std::filesystem::path& path);
  void send_file_body();
  void set_cork(bool on);
  void arm_stall_check();
  void serve_upstream();
  void start_stream();
  uint64_t piece_end(uint64_t first) const;
  void fetch_piece(uint64_t first, uint64_t last, PieceUse use);
  void on_piece(Result<UpstreamPiece> piece, PieceUse use);
  void send_head_and_piece(std::optional<std::string> body);
  void commit_fill();
  void fetch_whole();
  void serve_memory(std::shared_ptr<std::string> body, std::string content_type);

  boost::beast::tcp_stream stream_;
  boost::asio::steady_timer stall_timer_;  // bounds a wait for a full socket to drain
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  Runtime& rt_;
  Job job_;
  std::string out_;  // the bytes of the write in flight
  int fd_ = -1;      // the file being served, if any
  bool closed_ = false;
  bool first_request_ = true;
  std::atomic<bool> waiting_{true};
  bool stall_armed_ = false;
  bool corked_ = false;  // TCP_CORK is on while a file body streams
  std::chrono::steady_clock::time_point last_progress_;
};

}  // namespace zevo::core
