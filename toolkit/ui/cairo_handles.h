/*
 * Ties C reference counts and Cairo's saved state to C++ scopes. Moving a handle empties its
 * source, so one reference is dropped exactly once, and an empty handle drops nothing.
 */
#pragma once
// Move-only owners of Cairo and GObject handles. The constructor takes over one
// reference; the destructor drops it.

#include <cairo.h>
#include <glib-object.h>

#include <utility>

namespace zevo::kit {

// Release is a template argument, so a handle is no larger than the pointer it holds.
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

  // Drops the old reference and adopts the new one without adding to its count, so raw must bring
  // a reference of its own.
  void reset(T* raw = nullptr) noexcept {
    if (raw_) Release(raw_);
    raw_ = raw;
  }
  T* get() const noexcept { return raw_; }
  // Yields the raw pointer, not the object; ownership stays with the handle.
  T* operator*() const noexcept { return raw_; }
  explicit operator bool() const noexcept { return raw_ != nullptr; }

 private:
  T* raw_ = nullptr;
};

using CairoSurface = CHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoContext = CHandle<cairo_t, cairo_destroy>;
using CairoPattern = CHandle<cairo_pattern_t, cairo_pattern_destroy>;

inline void releaseGObject(void* o) { g_object_unref(o); }

// Holder of one GObject reference.
template <typename T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* raw) noexcept : raw_(raw) {}
  GRef(GRef&& o) noexcept : raw_(std::exchange(o.raw_, nullptr)) {}
  GRef& operator=(GRef&& o) noexcept {
    // Without this test a self-move would drop the reference and then keep the dead pointer.
    if (this != &o) {
      if (raw_) g_object_unref(raw_);
      raw_ = std::exchange(o.raw_, nullptr);
    }
    return *this;
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() {
    if (raw_) g_object_unref(raw_);
  }
  T* get() const noexcept { return raw_; }
  explicit operator bool() const noexcept { return raw_ != nullptr; }

 private:
  T* raw_ = nullptr;
};

// Saves the Cairo state for one scope.
class CairoSave {
 public:
  // Borrows the context, which must outlive this object. Nested saves unwind in reverse order, as
  // Cairo's state stack requires.
  explicit CairoSave(cairo_t* cr) : cr_(cr) { cairo_save(cr_); }
  ~CairoSave() { cairo_restore(cr_); }
  CairoSave(const CairoSave&) = delete;
  CairoSave& operator=(const CairoSave&) = delete;

 private:
  cairo_t* cr_;
};

}  // namespace zevo::kit
