// Linked into the sanitizer build's programs: blocks a system library drops
// on purpose, marked as kept at start. LeakSanitizer cannot tell them apart
// by their stacks (the libraries keep no frame pointers, so each such stack
// is just malloc and g_malloc), and a suppression of that stack would hide
// every GLib block our code loses.
#include <glib.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The allocator's own answers (g++ 12 ships no header for them).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {

// GLib's quark table starts as a block of 2048 names, made in GLib's own
// constructor; past 2047 quarks it moves to a bigger block and leaves the
// first to readers that take no lock (GLib 2.74 says so where it moves).
constexpr std::size_t kFirstQuarkBlock = 2048 * sizeof(char*);

struct Search {
  GQuark quark;
  const char* name;
};

// The table's pointer is GLib's own static: among GLib's writable words, the
// heap block of the first block's size whose entry for a fresh quark is its
// name.
int keepInGlib(dl_phdr_info* info, size_t, void* data) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "/libglib-2.0.so")) return 0;
  const auto* s = static_cast<const Search*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W)) continue;
    std::uintptr_t at = (info->dlpi_addr + ph.p_vaddr + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
    const std::uintptr_t end = info->dlpi_addr + ph.p_vaddr + ph.p_memsz;
    for (; at + sizeof(void*) <= end; at += sizeof(void*)) {
      void* block = *reinterpret_cast<void* const*>(at);
      if (!__sanitizer_get_ownership(block) ||
          __sanitizer_get_allocated_size(block) != kFirstQuarkBlock)
        continue;
      if (static_cast<const char* const*>(block)[s->quark] != s->name) continue;
      __lsan_ignore_object(block);
      return 1;
    }
  }
  return 1;
}

// Runs after GLib's constructor (a library's run before the program's).
__attribute__((constructor)) void keepGlibFirstQuarkBlock() {
  Search s;
  s.quark = g_quark_from_static_string("zevo-lsan-roots");
  s.name = g_quark_to_string(s.quark);
  if (s.quark < 2048) dl_iterate_phdr(keepInGlib, &s);
}

}  // namespace
