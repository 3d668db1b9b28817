#pragma once
// The bridge's end, when the program ends. From then on replies vanish
// silently; the pools take no more work and run what was queued within a
// bound (a body still answering then is left to the process's end); then
// the steps the core registered run. The program ends its process right
// after, without running destructors, so no late answer meets freed
// statics.

#include <chrono>

namespace zevo::kit::bridge {

// A step for the end, run on the ending thread after the pools stopped
// (files the core leaves nowhere else). Any thread, before the end.
void at_bridge_end(void (*step)());

// Runs the end once; later calls return at once. True when every pool's
// workers left within `limit`.
bool end_bridge(std::chrono::milliseconds limit);

// How long the end waits for the bodies that still run: what the UI saved
// before quitting is written in milliseconds, and a body held longer waits
// on the network or a tool, whose answer nobody reads any more.
inline constexpr std::chrono::milliseconds kBridgeEndLimit{2000};

}  // namespace zevo::kit::bridge

// The export the UI calls when the program ends: end_bridge(kBridgeEndLimit).
extern "C" __attribute__((visibility("default"))) void zevo_bridge_end(void);
