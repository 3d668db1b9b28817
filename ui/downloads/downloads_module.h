#pragma once
// Wires the offline downloads into the program: the player bars' download
// button, the offline store's start (after the first frame) and its reset
// on sign-out. The store itself is made at its first use. Main thread only.

#include <functional>

namespace zevo::ui {

using AfterFirstFrame = std::function<void(std::function<void()>)>;
void installDownloadsModules(AfterFirstFrame afterFirstFrame);

}  // namespace zevo::ui
