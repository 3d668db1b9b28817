#pragma once
// Gesture disambiguation per pointer. Every recognizer that saw the pointer go
// down joins that pointer's arena; the arena closes after the down event has
// reached the whole hit path. A member may accept or reject at any time; the
// last one standing wins; on pointer up a still-undecided arena is swept and
// its first member (the innermost) wins. An arena may be held open (double
// tap waits for a second tap) and released later.

#include <map>
#include <memory>
#include <vector>

namespace zevo::kit {

class GestureArenaMember {
 public:
  virtual ~GestureArenaMember() = default;
  virtual void acceptGesture(int pointer) = 0;
  virtual void rejectGesture(int pointer) = 0;
};

enum class GestureDisposition { accepted, rejected };

class GestureArena {
 public:
  void add(int pointer, std::shared_ptr<GestureArenaMember> member);
  void close(int pointer);
  void sweep(int pointer);
  void hold(int pointer);
  void release(int pointer);
  void resolve(int pointer, GestureArenaMember* member, GestureDisposition d);
  bool has(int pointer) const { return arenas_.count(pointer) != 0; }
  void clear() { arenas_.clear(); }

 private:
  struct Arena {
    std::vector<std::shared_ptr<GestureArenaMember>> members;
    bool open = true;
    bool held = false;
    bool sweepPending = false;
    GestureArenaMember* eagerWinner = nullptr;
  };
  void tryResolve(int pointer);
  void win(int pointer, GestureArenaMember* winner);
  std::map<int, Arena> arenas_;
};

}  // namespace zevo::kit
