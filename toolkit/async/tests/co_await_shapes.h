#pragma once
// Finds the two shapes of co_await that g++ 12 compiles wrongly.
//
// 1. An aggregate temporary (a lambda's closure object, `T{…}`, a braced
//    `{…}` argument) anywhere in a full-expression that holds a co_await is
//    destroyed twice: the closure lives twice in the coroutine frame and both
//    copies are destroyed. A lambda capturing a weak_ptr gives back one weak
//    reference too many, and the block it counts is freed under its owner.
// 2. A co_await that is (part of) the condition of an `if` or a `switch`,
//    with any temporary that has a destructor in that condition (a
//    std::string made from a literal is enough), never resumes its caller.
//
// Neither shows in the compiler's output; both are fixed in later g++. The
// rule that keeps us clear of them: name it first. A lambda or braced value
// goes into a named local before the statement that awaits, and an awaited
// condition goes into a named bool.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::kit::test {

struct CoAwaitShape {
  int line = 0;
  std::string what;  // "lambda", "braced temporary" or "awaited condition"
};

// `text` with comments, string and character literals and preprocessor lines
// blanked out (newlines kept, so offsets and line numbers still match).
inline std::string codeOnly(std::string_view text) {
  std::string out(text);
  const size_t n = text.size();
  size_t i = 0;
  bool lineStart = true;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    const char c = text[i];
    if (lineStart && c == '#') {
      size_t e = i;
      // A preprocessor line, with its continuations.
      while (e < n && !(text[e] == '\n' && (e == 0 || text[e - 1] != '\\'))) ++e;
      blank(i, e);
      i = e;
      continue;
    }
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      size_t e = text.find('\n', i);
      if (e == std::string_view::npos) e = n;
      blank(i, e);
      i = e;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t e = text.find("*/", i + 2);
      e = e == std::string_view::npos ? n : e + 2;
      blank(i, e);
      i = e;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                            text[i - 1] == '_') ||
                text[i - 1] == 'u' || text[i - 1] == 'U' || text[i - 1] == 'L' ||
                text[i - 1] == '8')) {
      const size_t open = text.find('(', i + 2);
      if (open == std::string_view::npos) break;
      const std::string close = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
      size_t e = text.find(close, open);
      e = e == std::string_view::npos ? n : e + close.size();
      blank(i, e);
      i = e;
    } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(
                                                                  text[i - 1]))))) {
      // A quote after a hex digit is a digit separator (1'000), not a literal.
      size_t e = i + 1;
      while (e < n && text[e] != c) e += text[e] == '\\' ? 2 : 1;
      blank(i, e + 1);
      i = e + 1;
    } else {
      ++i;
    }
  }
  return out;
}

namespace detail {

inline bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The significant character before `pos` (skipping white space), or 0.
inline size_t before(const std::string& code, size_t pos) {
  while (pos > 0 && std::isspace(static_cast<unsigned char>(code[pos - 1]))) --pos;
  return pos;  // index just past the previous significant character; 0 at the start
}

inline std::string wordBefore(const std::string& code, size_t end) {
  size_t b = end;
  while (b > 0 && wordChar(code[b - 1])) --b;
  return code.substr(b, end - b);
}

// Whether the `{` at `pos` opens a block (a body or a statement block) rather
// than a braced initialiser.
inline bool opensBlock(const std::string& code, size_t pos) {
  const size_t e = before(code, pos);
  if (e == 0) return true;
  const char p = code[e - 1];
  if (p == ')' || p == ';' || p == '{' || p == '}' || p == ']' || p == ':') return true;
  if (p == ',' || p == '(' || p == '=' || p == '[' || p == '?' || p == '!' || p == '&' ||
      p == '|' || p == '+' || p == '-')
    return false;
  if (wordChar(p)) {
    static const char* const kBlockWords[] = {"else",     "do",    "try",      "mutable",
                                              "noexcept", "const", "override", "final",
                                              "extern",   "volatile"};
    static const char* const kValueWords[] = {"return", "co_return", "co_yield", "throw",
                                              "co_await"};
    const std::string w = wordBefore(code, e);
    for (const char* k : kBlockWords)
      if (w == k) return true;
    for (const char* k : kValueWords)
      if (w == k) return false;
  }
  // A type before the brace: a trailing return type or a class head opens a
  // body; anything else (`T{…}`, `std::vector<int>{…}`, `T name{…}`) is a value.
  size_t k = e;
  while (k > 0) {
    const char c = code[k - 1];
    if (c == ';' || c == '{' || c == '}' || c == '(' || c == ')' || c == '=' || c == ',') break;
    if (c == '>' && k >= 2 && code[k - 2] == '-') return true;
    --k;
  }
  const std::string head = code.substr(k, e - k);
  for (const char* w : {"namespace", "struct", "class", "enum", "union"}) {
    const size_t at = head.find(w);
    if (at != std::string::npos && (at == 0 || !wordChar(head[at - 1])) &&
        (at + std::string_view(w).size() >= head.size() ||
         !wordChar(head[at + std::string_view(w).size()])))
      return true;
  }
  return false;
}

// Whether the `[` at `pos` introduces a lambda (not a subscript or attribute).
inline bool introducesLambda(const std::string& code, size_t pos) {
  if (pos + 1 < code.size() && code[pos + 1] == '[') return false;
  if (pos > 0 && code[pos - 1] == '[') return false;
  const size_t e = before(code, pos);
  if (e == 0) return true;
  const char p = code[e - 1];
  if (p == ')' || p == ']' || p == '>') return false;
  if (wordChar(p)) {
    const std::string w = wordBefore(code, e);
    return w == "return" || w == "co_return" || w == "co_await" || w == "co_yield";
  }
  return true;
}

// The bracket that the closing one at `pos` closes, or npos.
inline size_t openerOf(const std::string& code, size_t pos) {
  int depth = 0;
  for (size_t k = pos + 1; k > 0; --k) {
    const char c = code[k - 1];
    if (c == ')' || c == ']' || c == '}') ++depth;
    if ((c == '(' || c == '[' || c == '{') && --depth == 0) return k - 1;
  }
  return std::string::npos;
}

// Whether the `(` at `pos` opens the head of an if, switch, while or for.
inline bool isStatementHead(const std::string& code, size_t pos) {
  const std::string w = wordBefore(code, before(code, pos));
  return w == "if" || w == "switch" || w == "while" || w == "for";
}

}  // namespace detail

// Every place in `text` (a C++ source) where a co_await stands in one of the
// two shapes above.
inline std::vector<CoAwaitShape> findCoAwaitShapes(std::string_view text) {
  using namespace detail;
  const std::string code = codeOnly(text);
  const size_t n = code.size();
  std::vector<CoAwaitShape> found;
  auto lineOf = [&](size_t pos) {
    int line = 1;
    for (size_t k = 0; k < pos && k < n; ++k) line += code[k] == '\n';
    return line;
  };
  auto report = [&](size_t pos, const char* what) {
    const int line = lineOf(pos);
    for (const auto& f : found)
      if (f.line == line && f.what == what) return;
    found.push_back({line, what});
  };
  constexpr std::string_view kWord = "co_await";
  for (size_t at = code.find(kWord); at != std::string::npos; at = code.find(kWord, at + 1)) {
    if ((at > 0 && wordChar(code[at - 1])) ||
        (at + kWord.size() < n && wordChar(code[at + kWord.size()])) ||
        wordBefore(code, before(code, at)) == "operator")
      continue;
    // Back to the start of the full-expression.
    size_t start = 0;
    bool condition = false;  // the full-expression is an if's or a switch's condition
    bool bounded = false;    // it is any statement's parenthesised head
    int depth = 0;
    for (size_t k = at; k > 0; --k) {
      const char c = code[k - 1];
      if (depth == 0 && (c == ')' || c == '}')) {
        // A statement's head or a block just before: the expression starts after it.
        const size_t open = openerOf(code, k - 1);
        if (open == std::string::npos) break;
        if (c == '}' ? opensBlock(code, open) : isStatementHead(code, open)) {
          start = k;
          break;
        }
      }
      if (c == ')' || c == ']' || c == '}') {
        ++depth;
      } else if (c == '(' || c == '[' || c == '{') {
        if (depth > 0) {
          --depth;
          continue;
        }
        if (c == '{') {
          if (opensBlock(code, k - 1)) {
            start = k;
            break;
          }
          report(k - 1, "braced temporary");
        } else if (c == '(') {
          if (isStatementHead(code, k - 1)) {
            const std::string w = wordBefore(code, before(code, k - 1));
            start = k;
            condition = w == "if" || w == "switch";
            bounded = true;
            break;
          }
        }
      } else if (c == ';' && depth == 0) {
        start = k;
        // The init-statement of `if (init; cond)` is a statement of its own.
        break;
      }
    }
    // On to its end.
    size_t end = n;
    depth = 0;
    for (size_t k = at; k < n; ++k) {
      const char c = code[k];
      if (c == '(' || c == '[' || c == '{') {
        ++depth;
      } else if (c == ')' || c == ']' || c == '}') {
        if (depth > 0) {
          --depth;
          continue;
        }
        if (c == ')' && bounded) {
          end = k;
          break;
        }
        if (c == '}') {
          end = k;
          break;
        }
      } else if (c == ';' && depth == 0) {
        // In `if (init; cond)` an await in the init-statement is not the condition.
        if (bounded) condition = false;
        end = k;
        break;
      }
    }
    if (condition) report(at, "awaited condition");
    // Whatever the expression builds, before or after the co_await.
    for (size_t k = start; k < end; ++k) {
      if (code[k] == '[' && introducesLambda(code, k)) {
        report(k, "lambda");
      } else if (code[k] == '{' && !opensBlock(code, k)) {
        report(k, "braced temporary");
      } else if (code[k] == '{') {
        // A body inside the expression is a lambda's, found by its introducer;
        // what it holds is other statements.
        int d = 0;
        for (; k < end; ++k) {
          if (code[k] == '{') ++d;
          if (code[k] == '}' && --d == 0) break;
        }
      }
    }
  }
  return found;
}

}  // namespace zevo::kit::test
