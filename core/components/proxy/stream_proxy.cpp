#include "core/components/proxy/stream_proxy.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <thread>

#include "core/components/proxy/proxy_connection.h"
#include "core/components/shared/runtime.h"

namespace zevo::core {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// The proxy's own reactor, run by one thread for the life of the process.
// One thread, as a web server's worker is: a ready socket's handler runs on
// the thread that saw it, where the runtime's shared reactor first wakes
// another of its threads to take over the waiting (some 20 us before the
// first byte, and more when that thread's CPU sleeps). Bodies that block
// still go to the runtime's blocking threads.
net::io_context& proxy_context() {
  static auto* ioc = [] {
    auto* c = new net::io_context(1);
    std::thread([c] {
      auto work = net::make_work_guard(*c);
      for (;;) {
        try {
          c->run();
          return;
        } catch (...) {
          // A handler let an exception escape: keep serving.
        }
      }
    }).detach();
    return c;
  }();
  return *ioc;
}

// Accepts for the life of the process; each connection on its own strand.
void accept_loop(std::shared_ptr<tcp::acceptor> acceptor, Runtime& rt) {
  auto& ioc = proxy_context();
  acceptor->async_accept(net::make_strand(ioc), [acceptor, &rt](boost::system::error_code ec, tcp::socket socket) {
    if (!ec) {
      boost::system::error_code peer_ec;
      auto peer = socket.remote_endpoint(peer_ec);
      if (!peer_ec && peer.address().is_loopback()) {
        // Heads and short answers go out at once rather than waiting on Nagle.
        socket.set_option(tcp::no_delay(true), peer_ec);
        auto c = std::make_shared<ProxyConnection>(std::move(socket), rt);
        ProxyConnection::admit(c);
        c->start();
      }
    }
    if (ec == net::error::operation_aborted) return;
    if (!ec) return accept_loop(acceptor, rt);
    // Out of descriptors or memory: the pending connection stays queued and
    // the listener stays readable, so accepting at once again would spin.
    auto pause = std::make_shared<net::steady_timer>(acceptor->get_executor(), std::chrono::milliseconds(50));
    pause->async_wait([pause, acceptor, &rt](boost::system::error_code) { accept_loop(acceptor, rt); });
  });
}

}  // namespace

Result<uint16_t> start_stream_proxy(Runtime& rt) {
  auto& ioc = proxy_context();
  auto acceptor = std::make_shared<tcp::acceptor>(ioc);
  boost::system::error_code ec;
  tcp::endpoint ep(net::ip::address_v4::loopback(), 0);
  acceptor->open(ep.protocol(), ec);
  if (!ec) acceptor->bind(ep, ec);
  if (!ec) acceptor->listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail(error_from_io(std::error_code(ec.value(), std::generic_category())));
  auto local = acceptor->local_endpoint(ec);
  if (ec) return fail(error_from_io(std::error_code(ec.value(), std::generic_category())));
  net::post(ioc, [acceptor, &rt] { accept_loop(acceptor, rt); });
  return local.port();
}

}  // namespace zevo::core
