/*
 * Keeps one arena per pointer and decides which member gets the gesture. After close(), a lone
 * member or an early claimant wins through win(); otherwise members drop out, one claims the
 * arena, or sweep() picks the first. Each decision removes the arena from the map before telling
 * the members, so a callback that calls back in for that pointer finds no half-finished state.
 */
#include "toolkit/ui/gestures/gesture_arena.h"

#include <algorithm>

namespace zevo::kit {

void GestureArena::add(int pointer, std::shared_ptr<GestureArenaMember> member) {
  auto& a = arenas_[pointer];
  if (std::find(a.members.begin(), a.members.end(), member) == a.members.end()) a.members.push_back(std::move(member));
}

void GestureArena::close(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.open = false;
  tryResolve(pointer);
}

void GestureArena::sweep(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  // A held arena only notes the sweep; release() carries it out later. A hold does not stop a
  // member from winning by resolve() or by being the last one left.
  if (it->second.held) {
    it->second.sweepPending = true;
    return;
  }
  auto members = std::move(it->second.members);
  arenas_.erase(it);
  if (members.empty()) return;
  members.front()->acceptGesture(pointer);
  for (size_t i = 1; i < members.size(); ++i) members[i]->rejectGesture(pointer);
}

void GestureArena::hold(int pointer) {
  if (auto it = arenas_.find(pointer); it != arenas_.end()) it->second.held = true;
}

void GestureArena::release(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.held = false;
  if (it->second.sweepPending) sweep(pointer);
}

void GestureArena::resolve(int pointer, GestureArenaMember* member, GestureDisposition d) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& a = it->second;
  auto m = std::find_if(a.members.begin(), a.members.end(), [member](auto& p) { return p.get() == member; });
  if (m == a.members.end()) return;
  if (d == GestureDisposition::rejected) {
    // The arena may hold the last reference to this member, so it is kept alive through its own
    // callback.
    auto keep = *m;
    a.members.erase(m);
    const bool closed = !a.open;
    // The callback may resolve, sweep or release this arena: `a` is not
    // used after it.
    keep->rejectGesture(pointer);
    if (closed) tryResolve(pointer);
    return;
  }
  // While the down event is still travelling, more members may join, so a claim is only recorded.
  // The first claim counts and close() acts on it.
  if (a.open) {
    if (!a.eagerWinner) a.eagerWinner = member;
    return;
  }
  win(pointer, member);
}

void GestureArena::tryResolve(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& a = it->second;
  if (a.members.empty()) {
    arenas_.erase(it);
  } else if (a.members.size() == 1) {
    win(pointer, a.members.front().get());
  } else if (a.eagerWinner) {
    win(pointer, a.eagerWinner);
  }
}

void GestureArena::win(int pointer, GestureArenaMember* winner) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  auto members = std::move(it->second.members);
  arenas_.erase(it);
  // Losers are told first, so they have cleaned up by the time the winner's callbacks run.
  std::shared_ptr<GestureArenaMember> keep;
  for (auto& m : members) {
    if (m.get() == winner)
      keep = m;
    else
      m->rejectGesture(pointer);
  }
  if (keep) keep->acceptGesture(pointer);
}

}  // namespace zevo::kit
