#pragma once
// Internals of TestServer shared by its source files.

#include <utility>  // before Asio: its awaitable uses std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "core/components/shared/text_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::test {

struct WsSession;

struct Route {
  std::string method;
  std::string path;
  bool prefix = false;
  std::optional<Reply> reply;
  Handler handler;
};

struct TestServer::Impl {
  explicit Impl(Options o);
  ~Impl();

  // Picks the answer for a request (routes, then 404). Takes routes_mutex.
  Reply answer(const RecordedRequest& req);
  // Takes routes_mutex.
  std::optional<WsScript> ws_script(std::string_view path);
  // Takes log_mutex.
  void log(RecordedRequest req);
  void log_ws(std::string path, WsMessage msg);
  void log_ws_close(uint16_t code);
  // Takes ws_mutex.
  void add_session(const std::shared_ptr<WsSession>& s);
  void remove_session(const WsSession* s);

  void start_accepting();

  Options opts;
  std::unique_ptr<TempDir> cert_dir;
  std::filesystem::path ca_path;
  std::unique_ptr<boost::asio::ssl::context> ssl;

  mutable std::mutex routes_mutex;
  std::vector<Route> routes;                 // guarded by routes_mutex
  std::map<std::string, WsScript> ws_routes; // guarded by routes_mutex

  mutable std::mutex log_mutex;
  mutable std::condition_variable log_cv;
  std::vector<RecordedRequest> log_entries;   // guarded by log_mutex
  std::vector<ReceivedWsMessage> ws_messages;  // guarded by log_mutex
  std::vector<uint16_t> ws_close_codes;       // guarded by log_mutex
  size_t connections = 0;                      // guarded by log_mutex

  mutable std::mutex ws_mutex;
  mutable std::condition_variable ws_cv;
  std::vector<std::pair<std::string, std::weak_ptr<WsSession>>> sessions;  // guarded by ws_mutex

  // Destroyed first (declared last), so that coroutine frames dropped by its
  // shutdown still see the state above.
  std::unique_ptr<boost::asio::io_context> io;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor;
  uint16_t port = 0;
  std::vector<std::thread> threads;
};

// The standard reason phrase for a status, or "Unknown".
std::string_view reason_phrase(int status);
// Content-Type for a file name's extension.
std::string content_type_for(const std::filesystem::path& p);

}  // namespace zevo::test
