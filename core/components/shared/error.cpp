/*
 * Turns the error types of the core's layers into one BoxedError, a display text plus a flat list
 * of causes. The converting functions render a typed error with its display() and pass the text,
 * along with causes where the type has them, to error_with_causes, which builds the box. From
 * there on the kind is gone: a caller can add outer context or print the report, but can tell
 * errors apart only by their text.
 */
#include "core/components/shared/error.h"

#include <cstring>

namespace zevo::core {

std::string ProviderError::display() const {
  switch (kind) {
    case Kind::Network: return "network error: " + text;
    case Kind::NotFound: return "not found: " + text;
    case Kind::ExternalTool: return "external tool failed: " + text;
  }
  // Reached only when kind holds a value outside the enumerators, since each case above returns.
  return text;
}

std::string AudioError::display() const {
  return (kind == Kind::Load ? "failed to load track: " : "device error: ") + text;
}

std::string CoreError::display() const {
  switch (kind) {
    case Kind::Db:
    case Kind::Sqlite:
    case Kind::Io: return failure.text;
    case Kind::Provider: return provider.display();
    case Kind::ProviderUnavailable:
      return "источники поиска недоступны: " + text +
             ". Проверьте подключение к API или запустите scripts/fetch-tools";
    case Kind::Recommend: return "рекомендации: " + text;
    case Kind::Normalize: return "выравнивание громкости: " + text;
    case Kind::Backup: return "резервная копия: " + text;
  }
  return text;
}

// Only the three kinds that wrap a failure have a chain; the list is copied, so the error stays
// usable.
std::vector<std::string> CoreError::causes() const {
  if (kind == Kind::Db || kind == Kind::Sqlite || kind == Kind::Io) return failure.causes;
  return {};
}

std::string BoxedError::report() const {
  std::string out = inner_->display;
  if (inner_->causes.empty()) return out;
  out += "\n\nCaused by:";
  // Further lines of a cause line up under its text.
  auto append_cause = [&out](std::string_view cause, std::string_view continuation) {
    for (char c : cause) {
      out += c;
      if (c == '\n') out += continuation;
    }
  };
  if (inner_->causes.size() == 1) {
    out += "\n    ";
    append_cause(inner_->causes.front(), "    ");
  } else {
    for (size_t i = 0; i < inner_->causes.size(); ++i) {
      std::string number = std::to_string(i);
      // Pads the index to five columns: 0 gives four spaces, "0" and ": ", seven characters in
      // all, the width of the continuation passed below.
      out += "\n" + std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number + ": ";
      append_cause(inner_->causes[i], "       ");
    }
  }
  return out;
}

// With display "a" and cause "b", context("c") gives display "c" and causes "a", "b". The old
// strings are moved out, so this error must not be used afterwards.
BoxedError BoxedError::context(std::string outer) && {
  auto inner = std::make_unique<Inner>();
  inner->display = std::move(outer);
  inner->causes.push_back(std::move(inner_->display));
  for (auto& c : inner_->causes) inner->causes.push_back(std::move(c));
  return BoxedError(std::move(inner));
}

BoxedError error_with_causes(std::string text, std::vector<std::string> causes) {
  auto inner = std::make_unique<BoxedError::Inner>();
  inner->display = std::move(text);
  inner->causes = std::move(causes);
  return BoxedError(std::move(inner));
}

BoxedError error_from_static(const char* text) { return error_with_causes(text, {}); }
BoxedError error_from_string(std::string text) { return error_with_causes(std::move(text), {}); }
BoxedError error_from_db(const CoreError& e) { return error_with_causes(e.display(), e.causes()); }
BoxedError error_from_provider(const ProviderError& e) { return error_from_string(e.display()); }
BoxedError error_from_audio(const AudioError& e) { return error_from_string(e.display()); }

BoxedError error_from_io(std::error_code ec) {
  return error_from_string(ec.message() + " (os error " + std::to_string(ec.value()) + ")");
}
BoxedError error_from_io(const WrappedFailure& f) { return error_with_causes(f.text, f.causes); }

BoxedError error_from_task(std::string_view what) { return error_from_string(std::string(what)); }

}  // namespace zevo::core
