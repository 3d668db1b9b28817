/*
 * Looks up the room a user is in and joins rooms by code: a failed lookup throws to the caller,
 * while a failed join is caught here and shown as a notice.
 */
#include "ui/social/room_entry.h"

#include "ui/base/app_ports.h"
#include "ui/base/deep_link.h"
#include "ui/service/api_client.h"

namespace zevo::ui {
namespace {

void notice(const std::string& russian) {
  if (NoticePort* n = appPorts().notices) n->showNotice(russian, 4);
}

}  // namespace

std::string joinFailureNotice(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return e.code() == "room_full" ? "Комната заполнена" : "Комната уже закрыта";
  } catch (...) {
  }
  return "Не получилось — проверь интернет";
}

kit::Task<std::optional<std::string>> getUserRoom(ApiClient& api, std::string handle) {
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  o.noCache = true;
  o.allowStale = false;
  const Json answer =
      co_await api.request("GET", "/api/rooms/of/" + encodePathSegment(handle), std::move(o));
  auto c = answer.find("code");
  if (c == answer.end() || !c->is_string() || c->empty()) co_return std::nullopt;
  co_return c->get<std::string>();
}

kit::Task<bool> joinRoomByCode(RoomSession& session, std::string code) {
  std::exception_ptr failure;
  try {
    co_await session.join(std::move(code));
  } catch (...) {
    // Only stored here, so that success and failure meet at the single notice below.
    failure = std::current_exception();
  }
  notice(failure ? joinFailureNotice(failure) : "Вы слушаете вместе");
  // The answer comes from the session and not from the failure: a join that fails while the
  // session still holds a room returns true.
  co_return session.inRoom();
}

}  // namespace zevo::ui
