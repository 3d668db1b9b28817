#pragma once
// The listen-together room the user is in (at most one): created, joined
// and left through the service, its state long-polled (the newest version
// wins), the user's room actions sent, the unread chat counted, and each new
// state handed to the player so that it follows the room. While in a room
// the session is attached to the player controller as its room, so the
// user's controls become room actions.
//
// The room's queue can hold tracks that do not resolve here; the session
// keeps a map between the room's indexes and the local queue's, so jumps,
// advances and the in-step test speak the room's indexes. Tracks resolve at
// most kRoomResolveLimit at a time, the current one first; a long queue
// plays its current track as soon as that one resolves and follows the
// rest of the queue once it has resolved.
//
// One process-wide session (roomSession()); main thread only.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/player/player_room_port.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

class PlayerController;

inline constexpr int kRoomQueueLimit = 500;
inline constexpr int kRoomResolveLimit = 8;
inline constexpr long long kRoomStepToleranceMs = 2000;
inline constexpr auto kRoomDriftPeriod = std::chrono::seconds(5);

struct RoomChatMessage {
  long long id = 0, userId = 0;
  std::string name;
  std::optional<std::string> avatarUrl;
  std::string text;
  std::optional<std::chrono::system_clock::time_point> time;
};

// Pure rules of the room state.
long long roomVersionOf(const Json& state);
int roomStateIndex(const Json& state);
bool roomPlayingOf(const Json& state);
// "source:id" of each object item of "queue".
std::vector<std::string> roomQueueKeysOf(const Json& state);
long long maxRoomMessageId(const std::optional<Json>& state);
// The object messages; names fall back to the username, then "Zevo Music";
// avatars through the image rules; times clamped (a time ahead of now
// reads as now).
std::vector<RoomChatMessage> roomChatMessages(const Json& state);
// The room track form of a track.
Json roomTrackJson(const core::Track& t);
// The delay before the next long poll after `failures` failures in a row
// (2, 4, 6, 8, 10, 10 … s).
std::chrono::seconds roomRetryDelay(int failures);

// What a published queue sends: at most 500 tracks, beginning at most 50
// before the current one, local tracks left out.
struct RoomQueueWindow {
  std::vector<core::Track> tracks;
  int index = 0;
  int start = 0;  // in the list without local tracks
};
RoomQueueWindow roomQueueWindow(const std::vector<core::Track>& tracks, int index);

class RoomSession final : public PlayerRoomPort {
 public:
  struct Deps {
    ApiClient* api = nullptr;
    std::function<PlayerController*()> player;
    // A playable track from a room track; throws when it does not resolve.
    std::function<kit::Task<core::Track>(core::Track reference)> trackFromLink;
    std::function<kit::Task<std::vector<core::Track>>(core::Track)> relatedTracks;
  };

  explicit RoomSession(Deps deps);
  ~RoomSession() override;
  RoomSession(const RoomSession&) = delete;
  RoomSession& operator=(const RoomSession&) = delete;

  kit::ValueNotifier<std::optional<Json>> state;
  kit::ValueNotifier<int> unreadCount{0};
  // Run when the service reports the room gone.
  std::function<void()> onClosed;

  bool inRoom() const { return state.value().has_value(); }
  std::optional<std::string> roomCode() const;
  bool isHost() const;
  // The room's position now: "position_ms" plus, while playing, the time
  // since the state arrived; never below 0.
  kit::Duration roomPosition(const Json& s) const;

  kit::Task<void> create();
  kit::Task<void> join(std::string code);
  kit::Task<void> invite(std::string handle);
  // Leaves locally at once, then tells the service; never fails.
  kit::Task<void> leave();
  kit::Task<void> sendChat(std::string text);
  kit::Task<void> addTracksAt(std::vector<core::Track> tracks, std::string position);
  void sendAction(Json action);
  void setChatOpen(bool open);

  // Enters the room of a create or join answer. `known`: playable tracks
  // of its queue this client holds already (the creator's own queue), taken
  // as resolved, so the user's queue plays on untouched while they would
  // resolve.
  void applyJoin(Json s, const std::vector<core::Track>& known = {});
  void applyState(Json s);
  // The local side of leaving.
  void clear();

  // Whether `next` needs no synchronisation after `previous`.
  bool isInStep(const std::optional<Json>& previous, const Json& next) const;
  // One drift check (the 5 s timer runs it).
  void checkDrift();
  // The local queue's index of a room index (the nearest resolved one at or
  // after it, else the last); none without resolved tracks.
  std::optional<int> localIndexOfRoom(int roomIndex) const;

  // PlayerRoomPort
  void sendControl(const std::string& action, std::optional<int> roomIndex,
                   std::optional<long long> positionMs) override;
  void sendAdvance(int localIndex) override;
  int roomIndexOf(int localIndex) const override;
  void publishQueue(const std::vector<core::Track>& tracks, int index) override;
  kit::Task<void> addTracks(std::vector<core::Track> tracks, std::string position) override;
  bool recentlyCorrected() const override;

  // Waits for the synchronisation jobs queued so far (tests).
  kit::Task<void> idle();
  int pollGeneration() const { return pollGeneration_; }
  long long version() const { return version_; }
  int resolvesInFlightPeak() const { return resolvePeak_; }

 private:
  struct Resolved {
    std::vector<core::Track> tracks;
    std::vector<int> roomIndexes;  // of each resolved track
  };
  kit::Task<void> pollLoop(int generation);
  kit::Task<void> syncPlayer(Json s);
  static kit::Task<void> syncJob(RoomSession* self, std::weak_ptr<bool> alive, Json s);
  static kit::Task<void> sendActionJob(RoomSession* self, std::weak_ptr<bool> alive,
                                       std::string path, Json body);
  // Runs `make`'s task on the session's scope once its turn comes, unless
  // the session is gone by then; it fails (BrokenPromise) when the session
  // dies under it.
  static kit::Task<void> inScope(RoomSession* self, std::weak_ptr<bool> alive,
                                 std::function<kit::Task<void>()> make);
  // Resolves the tracks of `s` not known yet (only the current one with
  // `currentOnly`; `rest`: the background pass over a partly played queue)
  // and gives those known.
  kit::Task<Resolved> resolveQueueTracks(const Json& s, bool currentOnly, bool rest = false);
  // Whether every item of `s` has resolved or failed to.
  bool queueKnown(const Json& s) const;
  // The rest of a partly played queue: resolved, then followed.
  static kit::Task<void> resolveRestJob(RoomSession* self, std::weak_ptr<bool> alive, Json s);
  kit::Task<void> extendQueue(core::Track last);
  void countUnread(const Json& s);
  void attach(bool on);
  PlayerController* player() const { return deps_.player ? deps_.player() : nullptr; }
  long long myId() const;
  std::optional<std::string> myUsername() const;
  std::string roomPath(const std::string& code, const std::string& tail = {}) const;

  Deps deps_;
  long long version_ = 0;
  int pollGeneration_ = 0;
  std::vector<std::string> queueKeys_;
  std::vector<int> localToRoom_;  // room index of each local absolute index
  bool chatOpen_ = false;
  long long lastSeenMessageId_ = 0;
  kit::Duration stateReceivedAt_{0};
  kit::Duration suppressUntil_{0};
  kit::Timer driftTimer_;
  bool extending_ = false;
  std::map<std::string, core::Track> trackCache_;
  std::set<std::string> unresolvable_;  // items of the queue that did not resolve
  // The local queue holds only the part of the room's queue resolved so far.
  bool partial_ = false;
  kit::SerialChain syncChain_;
  kit::SerialChain restChain_;    // resolving the rest of a partly played queue
  kit::SerialChain actionChain_;  // the user's room actions, in order
  int resolveInFlight_ = 0, resolvePeak_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Last: the long poll, the sync and action jobs and the queue extension
  // die with the session, so none of them resumes into a freed session or
  // service client (a held poll otherwise outlives both).
  kit::TaskScope scope_;
};

// The process-wide session over the service client, the player and the
// native core.
RoomSession& roomSession();

}  // namespace zevo::ui
