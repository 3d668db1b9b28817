#pragma once
// Entering a room from outside the panel (a tapped invitation, the
// notifications page, a typed code) with its notices, and the process-wide
// room session. Main thread only.

#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "ui/social/room_session.h"

namespace zevo::ui {

// The notice a failed join shows: "Комната заполнена" for "room_full",
// "Комната уже закрыта" for any other service failure (a lost connection
// included), else "Не получилось — проверь интернет".
std::string joinFailureNotice(std::exception_ptr failure);

class ApiClient;

// The code of the room the user `handle` is in (none when in no room):
// GET /api/rooms/of/<handle>, 5 s, never from the cache nor a stale
// answer, so a room that closed does not come back. Throws the request's
// ApiException.
kit::Task<std::optional<std::string>> getUserRoom(ApiClient& api, std::string handle);

// Joins; "Вы слушаете вместе" on success, the failure's notice otherwise,
// each for 4 s through the root view's notices. True when in a room after.
kit::Task<bool> joinRoomByCode(RoomSession& session, std::string code);

}  // namespace zevo::ui
