#pragma once
// A library opened at run time instead of linked, with a table of the
// functions its caller uses: a start-up that never calls it neither loads it
// nor has the loader bind its function slots (the desktop's libraries are
// built to bind them all at load).
//
// Opened through GModule, as the UI library is (engine/ui_library.cpp): a
// library whose constructor opens modules itself (libsoup's) then runs with
// GModule's lock taken before the loader's, as every other open in the
// process takes them, so two threads opening libraries never wait on each
// other. Kept loaded once opened: the GTypes such a library registers
// cannot go away.

#include <fmt/format.h>
#include <gmodule.h>

#include <memory>
#include <string>
#include <utility>

namespace zevo::kit {

// A library's function table, complete, or why there is none.
template <class Functions>
struct OpenedLibrary {
  std::shared_ptr<const Functions> functions;  // null when unavailable
  std::string failure;                         // then why
};

// Binds one function of an open library by name; the first one missing
// names the failure.
class FunctionBinder {
 public:
  FunctionBinder(GModule* module, const char* soname, std::string& failure)
      : module_(module), soname_(soname), failure_(failure) {}

  template <class Fn>
  void operator()(Fn& fn, const char* name) {
    gpointer symbol = nullptr;
    if (!g_module_symbol(module_, name, &symbol)) symbol = nullptr;
    fn = reinterpret_cast<Fn>(symbol);
    if (!fn && failure_.empty()) failure_ = fmt::format("{} has no {}", soname_, name);
  }

 private:
  GModule* module_;
  const char* soname_;
  std::string& failure_;
};

// Opens `soname` and has `bind_all(FunctionBinder&, Functions&)` fill the
// table; the library is available only when every function was found.
template <class Functions, class BindAll>
OpenedLibrary<Functions> open_library(const char* soname, BindAll&& bind_all) {
  OpenedLibrary<Functions> out;
  GModule* module = g_module_open(soname, GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
  if (!module) {
    const char* why = g_module_error();
    out.failure = fmt::format("cannot open {}: {}", soname, why ? why : "unknown");
    return out;
  }
  // Never closed, also when incomplete: it may be loaded for others too.
  g_module_make_resident(module);
  auto functions = std::make_shared<Functions>();
  FunctionBinder bind(module, soname, out.failure);
  bind_all(bind, *functions);
  if (out.failure.empty()) out.functions = std::move(functions);
  return out;
}

// The process's own `library`, with its failure logged once as "No <what>:
// <why>". Never destroyed: threads still running at exit may use it.
template <class Functions>
const OpenedLibrary<Functions>* process_library(OpenedLibrary<Functions> library,
                                                const char* what) {
  auto* kept = new OpenedLibrary<Functions>(std::move(library));
  if (!kept->functions) g_message("No %s: %s", what, kept->failure.c_str());
  return kept;
}

}  // namespace zevo::kit
