// Keeps every co_await in the tree clear of the shapes g++ 12 compiles
// wrongly (co_await_shapes.h says which and why).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "toolkit/async/tests/co_await_shapes.h"

namespace zevo::kit::test {
namespace {

namespace fs = std::filesystem;

std::string shapesOf(std::string_view code) {
  std::string out;
  for (const auto& s : findCoAwaitShapes(code)) {
    if (!out.empty()) out += ", ";
    out += std::to_string(s.line) + ":" + s.what;
  }
  return out;
}

// Each row pairs a snippet with its exact expected findings, so an extra report fails as surely as
// a missing one. Lines count from 1 within the snippet.
TEST(CoAwaitShapes, FindsTheShapesTheCompilerGetsWrong) {
  struct Case {
    const char* code;
    const char* shapes;
  };
  const Case cases[] = {
      // The avatar pick: a lambda built in a co_return co_await.
      // (Each input with a lambda is split after its co_await, so that no
      // line of this file holds the shape it shows.)
      {"co_return co_await pick("
       "[weak]() -> Ctx* { return weak.lock().get(); }, kind);",
       "1:lambda"},
      {"auto r = co_await runSerially("
       "[this] { step(); });",
       "1:lambda"},
      {"co_await f("
       "[] {});",
       "1:lambda"},
      {"int r = 1 + co_await g(Options{.quiet = true});", "1:braced temporary"},
      {"co_await g({.quiet = true});", "1:braced temporary"},
      {"co_return Result{co_await a(), 2};", "1:braced temporary"},
      {"auto v = std::vector<int>{1, 2}.size() + co_await a();", "1:braced temporary"},
      {"co_await post(path,\n    Body{\n      .name = name});", "2:braced temporary"},
      {"if (co_await ask(\"x\")) go();", "1:awaited condition"},
      {"if (!co_await ask(s)) co_return;", "1:awaited condition"},
      {"switch (co_await kind()) { case 1: break; }", "1:awaited condition"},
      {"if (ready && co_await ask(s)) go();", "1:awaited condition"},
      // Named first: nothing to find.
      {"auto pickWhere = [weak] { return weak.lock(); };\n"
       "co_return co_await pick(pickWhere, kind);",
       ""},
      {"const bool ok = co_await ask(\"x\");\nif (!ok) co_return;", ""},
      {"while (co_await more()) step();", ""},
      {"for (const auto& t : co_await tracks(\"id\")) add(t);", ""},
      {"auto r = co_await f(std::string(\"x\"), items[0], Probe());", ""},
      {"co_await f(values[i], \"{braces} in a string\", '{');", ""},
      {"co_await f(x); // a comment with [a lambda] { and braces }", ""},
      {"co_await f(x); /* [x] { } */", ""},
      {"if (auto v = co_await f(); v) use(v);", ""},
      // Awaits inside a lambda's body are statements of their own.
      {"kit::spawn([s]() -> kit::Task<void> {\n  co_await s->save();\n}());", ""},
      {"auto t = [&]() -> kit::Task<int> { co_return co_await a(); };", ""},
      {"void f() {\n  if (x) {\n    y();\n  }\n  co_await z(q);\n}", ""},
      {"namespace n {\nTask<void> f() {\n  co_await g(1);\n}\n}", ""},
      {"co_await f(R\"({\"a\": [1]})\");", ""},
      {"if (late > Duration{0}) co_await delay(late);", ""},
      {"if (a) {\n  run([x] { go(x); });\n} else co_await b(1);", ""},
      {"Awaiter operator co_await() && { return Awaiter{state}; }", ""},
      {"if (auto n = next()) co_await seek(Micros{0}, *n);", "1:braced temporary"},
      {"#define AWAIT(x) co_await f("
       "[] {})\nco_await g(1);",
       ""},
      {"const int n = 1'000;\nco_await g(n);", ""},
  };
  // EXPECT_EQ carries on after a mismatch, so one run shows each failing row; the snippet is
  // printed because rows have no names.
  for (const auto& c : cases) EXPECT_EQ(shapesOf(c.code), c.shapes) << c.code;
}

// This file lies under toolkit and is scanned too. Its snippets sit in string literals, which
// codeOnly blanks before the search.
TEST(CoAwaitShapes, NoSourceOfOursHoldsThem) {
  const fs::path root = ZEVO_SOURCE_DIR;
  std::string report;
  int files = 0;
  for (const char* dir : {"core", "toolkit", "ui", "host", "bench", "tests", "contract"}) {
    // The directory iterator throws on a path that does not exist, so an absent directory is
    // skipped here.
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (!e.is_regular_file()) continue;
      const auto ext = e.path().extension();
      if (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".hpp") continue;
      // The file is read whole because one expression can span several lines.
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      ++files;
      for (const auto& s : findCoAwaitShapes(text.str()))
        report += fs::relative(e.path(), root).string() + ":" + std::to_string(s.line) + ": " +
                  s.what + "\n";
    }
  }
  // If the root were wrong, nothing would be scanned and the empty report would pass. This floor,
  // at least 101 files, turns that into a failure.
  EXPECT_GT(files, 100) << "the tree was not found under " << root;
  EXPECT_EQ(report, "") << "name each of these first (toolkit/async/tests/co_await_shapes.h)";
}

}  // namespace
}  // namespace zevo::kit::test
