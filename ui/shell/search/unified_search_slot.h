#pragma once
// Mounts the unified search field into the main shell: the shell's search
// slot made from its handles (its text, focus, navigation state, clear and
// submit), holding the QuickSearch for as long as the shell lives.

#include <memory>

#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui {

// The slot on these sources (the core's binding when none are given).
std::unique_ptr<ShellSearchSlot> makeUnifiedSearchSlot(
    ShellSearchHandles handles, QuickSearchSources sources = nativeQuickSearchSources());

// Installs the factory into the slots; the next shell built uses it.
void installUnifiedSearch(ShellSlots& slots);

}  // namespace zevo::ui
