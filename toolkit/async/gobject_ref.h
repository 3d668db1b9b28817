#pragma once
// GRef<T>: a move-only owner of one GObject reference; GErrorOwner frees a
// GError; GFree and takeGString free what g_malloc gave. Kept here because
// every GLib-based toolkit module needs them.

#include <glib-object.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zevo::kit {

template <class T>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller owns (a "transfer full" return).
  static GRef adopt(T* p) {
    GRef r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static GRef share(T* p) {
    if (p) g_object_ref(p);
    return adopt(p);
  }
  GRef(GRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GRef& operator=(GRef&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  GRef(const GRef& o) : p_(o.p_) {
    if (p_) g_object_ref(p_);
  }
  GRef& operator=(const GRef& o) {
    if (this != &o) *this = share(o.p_);
    return *this;
  }
  ~GRef() { reset(); }

  void reset() {
    if (p_) g_object_unref(std::exchange(p_, nullptr));
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

class GErrorOwner {
 public:
  GErrorOwner() = default;
  GErrorOwner(const GErrorOwner&) = delete;
  GErrorOwner& operator=(const GErrorOwner&) = delete;
  ~GErrorOwner() {
    if (e_) g_error_free(e_);
  }
  GError** out() { return &e_; }
  GError* get() const { return e_; }
  explicit operator bool() const { return e_ != nullptr; }
  std::string message() const { return e_ && e_->message ? e_->message : "unknown error"; }
  bool matches(GQuark domain, int code) const { return e_ && g_error_matches(e_, domain, code); }

 private:
  GError* e_ = nullptr;
};

// Frees memory GLib allocated, as a std::unique_ptr deleter.
struct GFree {
  void operator()(void* p) const noexcept { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

// The text of a string GLib allocated, freed here; `fallback` for null.
inline std::string takeGString(gchar* s, std::string_view fallback = {}) {
  const GCharPtr owned(s);
  return owned ? std::string(owned.get()) : std::string(fallback);
}

}  // namespace zevo::kit
