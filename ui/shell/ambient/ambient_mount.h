#pragma once
// Installs the ambient layers into the main shell's slots: the app
// background behind the columns, its active flag, the snow overlay, and the
// profile theme's tint and change notifier for the root view.
// Call once before the root view is built. Main thread only.

namespace zevo::ui {

struct ShellSlots;
struct AmbientEnv;

// `env` defaults to ambientEnv(); it must outlive the shell.
void installAmbientLayers(ShellSlots& slots, AmbientEnv* env = nullptr);

// The scheme roles of the app's current accent and preset (kept between
// calls while they do not change).
struct AmbientScheme currentAmbientScheme();

}  // namespace zevo::ui
