#pragma once
// Move-only owners of Cairo handles (GObject references: GRef in
// toolkit/async/gobject_ref.h). The constructor takes over one
// reference; the destructor drops it.

#include <cairo.h>
#include <glib-object.h>

#include <utility>

namespace zevo::kit {

template <typename T, void (*Release)(T*)>
class CHandle {
 public:
  CHandle() = default;
  explicit CHandle(T* raw) noexcept : raw_(raw) {}
  CHandle(CHandle&& o) noexcept : raw_(std::exchange(o.raw_, nullptr)) {}
  CHandle& operator=(CHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.raw_, nullptr));
    return *this;
  }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  ~CHandle() { reset(); }

  void reset(T* raw = nullptr) noexcept {
    if (raw_) Release(raw_);
    raw_ = raw;
  }
  T* get() const noexcept { return raw_; }
  T* operator*() const noexcept { return raw_; }
  explicit operator bool() const noexcept { return raw_ != nullptr; }

 private:
  T* raw_ = nullptr;
};

using CairoSurface = CHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoContext = CHandle<cairo_t, cairo_destroy>;
using CairoPattern = CHandle<cairo_pattern_t, cairo_pattern_destroy>;

// Saves the Cairo state for one scope.
class CairoSave {
 public:
  explicit CairoSave(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
  ~CairoSave() { cairo_restore(cr_); }
  CairoSave(const CairoSave&) = delete;
  CairoSave& operator=(const CairoSave&) = delete;

 private:
  cairo_t* cr_;
};

}  // namespace zevo::kit
