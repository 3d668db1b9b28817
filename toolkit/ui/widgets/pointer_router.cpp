/*
 * Turns each pointer event into calls on render nodes. dispatch picks a path by phase, either a
 * fresh hit test or the one saved at the press, and deliver walks it with the arena and signal
 * resolver that all events share. Recognizers meet the arena during the down delivery, so it is
 * closed only after that and swept once the up or cancel has been delivered. updateHover compares
 * the current path with the last hovered set to find exits, enters and the cursor.
 */
#include "toolkit/ui/widgets/pointer_router.h"

#include <algorithm>

#include "toolkit/ui/widgets/render_listener.h"
#include "toolkit/ui/widgets/ui_root.h"

namespace zevo::kit {

std::vector<HitTestEntry> PointerRouter::hitTest(Offset position) const {
  HitTestResult result;
  // Before the first layout the path stays empty, so an event then reaches no node.
  if (RenderNode* root = root_.renderRoot(); root && root->hasLaidOut()) root->hitTest(result, position);
  return result.path();
}

void PointerRouter::deliver(const std::vector<HitTestEntry>& path, const PointerEvent& e) {
  PointerContext ctx{arena_, signals_};
  for (const auto& entry : path) {
    PointerEvent local = e;
    // Only localPosition differs between targets, which is why each gets its own copy of the
    // event.
    local.localPosition = entry.toLocal(e.position);
    entry.target->handleEvent(local, ctx);
  }
}

bool PointerRouter::dispatch(const PointerEvent& e) {
  const bool mouse = e.kind == PointerDeviceKind::mouse;
  switch (e.phase) {
    case PointerPhase::down: {
      auto path = hitTest(e.position);
      // The map holds a copy, so a handler that calls reset during the press cannot pull the path
      // from under the delivery loop.
      downPaths_[e.pointer] = path;
      deliver(path, e);
      arena_.close(e.pointer);
      notifyTapRegions(e, path);
      if (mouse) updateHover(e, path);
      return true;
    }
    case PointerPhase::move: {
      if (auto it = downPaths_.find(e.pointer); it != downPaths_.end()) {
        auto path = it->second;  // delivery may end the gesture
        deliver(path, e);
      }
      // The saved path tells where the press began, not where the mouse is now, so hover needs its
      // own hit test even during a drag.
      if (mouse) updateHover(e, hitTest(e.position));
      return true;
    }
    case PointerPhase::up:
    case PointerPhase::cancel: {
      if (auto it = downPaths_.find(e.pointer); it != downPaths_.end()) {
        auto path = std::move(it->second);
        // Erased before delivery, so a handler that dispatches again finds this gesture already
        // over.
        downPaths_.erase(it);
        deliver(path, e);
      }
      arena_.sweep(e.pointer);
      if (mouse && e.phase == PointerPhase::up) updateHover(e, hitTest(e.position));
      return true;
    }
    case PointerPhase::hover: {
      auto path = hitTest(e.position);
      deliver(path, e);
      updateHover(e, path);
      return true;
    }
    case PointerPhase::scroll: {
      auto path = hitTest(e.position);
      deliver(path, e);
      // Claims are only collected during delivery; the winner runs here, after the whole path has
      // had its turn.
      return signals_.resolve();
    }
    case PointerPhase::exit: updateHover(e, {}); return true;
  }
  return true;
}

void PointerRouter::updateHover(const PointerEvent& e, const std::vector<HitTestEntry>& path) {
  std::vector<std::shared_ptr<RenderPointerListener>> now;
  std::vector<Offset> locals;
  for (const auto& entry : path) {
    if (auto l = std::dynamic_pointer_cast<RenderPointerListener>(entry.target); l && l->tracksHover()) {
      now.push_back(l);
      locals.push_back(entry.toLocal(e.position));
    }
  }
  auto old = std::move(hovered_);
  hovered_ = now;
  for (auto& l : old) {
    // Listeners in both sets hear nothing: going from {A, B} to {B, C} exits A and enters C.
    if (std::find(now.begin(), now.end(), l) != now.end()) continue;
    // A region whose view went away since the last hover (its node is
    // detached) hears nothing: its handlers may reach state that is gone.
    if (!l->owner()) continue;
    if (auto fn = l->handlers().onExit) {
      PointerEvent x = e;
      x.phase = PointerPhase::exit;
      fn(x);
    }
  }
  // Outermost first, like entering nested regions from outside.
  for (size_t i = now.size(); i-- > 0;) {
    if (std::find(old.begin(), old.end(), now[i]) != old.end()) continue;
    if (auto fn = now[i]->handlers().onEnter) {
      PointerEvent x = e;
      x.localPosition = locals[i];
      fn(x);
    }
  }
  cursor_ = "default";
  for (auto& l : now)
    if (!l->cursor().empty()) {
      cursor_ = l->cursor();
      break;
    }
}

void PointerRouter::addTapRegion(const std::shared_ptr<RenderTapRegion>& region) {
  std::erase_if(tapRegions_, [](auto& w) { return w.expired(); });
  tapRegions_.push_back(region);
}

void PointerRouter::notifyTapRegions(const PointerEvent& e, const std::vector<HitTestEntry>& path) {
  std::erase_if(tapRegions_, [](auto& w) { return w.expired(); });
  if (tapRegions_.empty()) return;
  std::vector<std::string> inside;
  // Groups are collected, not regions, so a press on one box of a group spares the others.
  for (const auto& entry : path)
    if (auto* r = dynamic_cast<RenderTapRegion*>(entry.target.get())) inside.push_back(r->group());
  std::vector<std::shared_ptr<RenderTapRegion>> outside;
  for (auto& w : tapRegions_) {
    auto r = w.lock();
    if (!r || !r->owner() || !r->onTapOutside()) continue;  // not in the tree now
    if (std::find(inside.begin(), inside.end(), r->group()) != inside.end()) continue;
    // One call per group.
    if (std::any_of(outside.begin(), outside.end(), [&](auto& o) { return o->group() == r->group(); })) continue;
    outside.push_back(std::move(r));
  }
  // Callbacks run from this owning list, because one of them may add a region and so change
  // tapRegions_.
  for (auto& r : outside) {
    auto fn = r->onTapOutside();
    fn(e);
  }
}

// Hovered listeners are dropped without an onExit call; tap regions and the cursor stay as they
// are.
void PointerRouter::reset() {
  downPaths_.clear();
  hovered_.clear();
  arena_.clear();
}

}  // namespace zevo::kit
