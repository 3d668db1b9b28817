/*
 * Decides whether a listener joins the hit path, and hands the events it then receives to its raw
 * handlers and gesture recognizers.
 */
#include "toolkit/ui/widgets/render_listener.h"

#include "toolkit/ui/widgets/pointer_router.h"

namespace zevo::kit {

bool RenderPointerListener::hitTest(HitTestResult& result, Offset position) {
  if (!size().contains(position)) return false;
  bool hit = hitTestChildren(result, position);
  if (!hit && behavior_ == HitBehavior::deferToChild) return false;
  // Added after the children, which puts inner nodes ahead of outer ones in the path.
  result.add(*this);
  // A translucent listener lets siblings behind it be hit as well.
  return behavior_ == HitBehavior::translucent ? hit : true;
}

void RenderPointerListener::handleEvent(const PointerEvent& e, PointerContext& ctx) {
  // Copies: a handler may replace the handlers or recognizers (rebuild).
  auto recognizers = recognizers_;
  const PointerHandlers h = handlers_;
  switch (e.phase) {
    case PointerPhase::down:
      // On a press the recognizers come before the raw handler; for later phases the handler runs
      // first.
      for (auto& r : recognizers) r->addPointer(e, ctx.arena);
      if (h.onDown) h.onDown(e);
      return;
    case PointerPhase::move:
      if (h.onMove) h.onMove(e);
      break;
    case PointerPhase::up:
      if (h.onUp) h.onUp(e);
      break;
    case PointerPhase::cancel:
      if (h.onCancel) h.onCancel(e);
      break;
    case PointerPhase::hover:
      if (h.onHover) h.onHover(e);
      return;
    case PointerPhase::scroll:
      if (h.onSignal) h.onSignal(e, ctx.signals);
      return;
    case PointerPhase::exit: return;
  }
  // Reached only by move, up and cancel, since the other phases return above.
  for (auto& r : recognizers) r->handleEvent(e);
}

}  // namespace zevo::kit
