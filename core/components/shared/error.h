#pragma once
// The core's one error value. Every fallible core operation returns
// Result<T> = std::expected<T, BoxedError>; an API call that fails sends the
// error's report text (display text, then "Caused by:" and the causes).

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace zevo::core {

// The providers' error: three kinds, each with a text, no causes.
struct ProviderError {
  enum class Kind { Network, NotFound, ExternalTool };
  Kind kind;
  std::string text;

  static ProviderError network(std::string t) { return {Kind::Network, std::move(t)}; }
  static ProviderError not_found(std::string t) { return {Kind::NotFound, std::move(t)}; }
  static ProviderError external_tool(std::string t) { return {Kind::ExternalTool, std::move(t)}; }
  std::string display() const;
};

// The audio engine's error.
struct AudioError {
  enum class Kind { Load, Device };
  Kind kind;
  std::string text;

  static AudioError load(std::string t) { return {Kind::Load, std::move(t)}; }
  static AudioError device(std::string t) { return {Kind::Device, std::move(t)}; }
  std::string display() const;
};

// A failure of a lower layer (SQLite, the OS, the HTTP client) with its own
// text and the chain of failures behind it.
struct WrappedFailure {
  std::string text;
  std::vector<std::string> causes;
};

// The core's error enumeration. Db, Sqlite and Io show the wrapped failure's
// text and report its causes; the others show a prefix and their text.
struct CoreError {
  enum class Kind { Db, Sqlite, Io, Provider, ProviderUnavailable, Recommend, Normalize, Backup };
  Kind kind;
  WrappedFailure failure;   // Db, Sqlite, Io
  ProviderError provider{};  // Provider
  std::string text;         // ProviderUnavailable, Recommend, Normalize, Backup

  static CoreError db(WrappedFailure f) { return {Kind::Db, std::move(f), {}, {}}; }
  static CoreError sqlite(WrappedFailure f) { return {Kind::Sqlite, std::move(f), {}, {}}; }
  static CoreError io(WrappedFailure f) { return {Kind::Io, std::move(f), {}, {}}; }
  static CoreError from_provider(ProviderError p) { return {Kind::Provider, {}, std::move(p), {}}; }
  static CoreError with_text(Kind k, std::string t) { return {k, {}, {}, std::move(t)}; }

  std::string display() const;
  std::vector<std::string> causes() const;
};

// Owned, move-only error holding one inner failure: its display text and the
// display texts of its causes, outermost first.
class BoxedError {
 public:
  BoxedError(BoxedError&&) noexcept = default;
  BoxedError& operator=(BoxedError&&) noexcept = default;
  BoxedError(const BoxedError&) = delete;
  BoxedError& operator=(const BoxedError&) = delete;

  const std::string& display() const { return inner_->display; }
  const std::vector<std::string>& causes() const { return inner_->causes; }
  // The text an API call sends: the display text and, only when there are
  // causes, a blank line, "Caused by:" and one indented line per cause.
  std::string report() const;

  // Adds context: this error becomes the first cause of a new one.
  BoxedError context(std::string outer) &&;

  friend BoxedError error_from_static(const char* text);
  friend BoxedError error_from_string(std::string text);
  friend BoxedError error_with_causes(std::string text, std::vector<std::string> causes);

 private:
  struct Inner {
    std::string display;
    std::vector<std::string> causes;
  };
  explicit BoxedError(std::unique_ptr<Inner> inner) : inner_(std::move(inner)) {}
  std::unique_ptr<Inner> inner_;
};

template <class T>
using Result = std::expected<T, BoxedError>;
using Status = std::expected<void, BoxedError>;

BoxedError error_from_static(const char* text);
BoxedError error_from_string(std::string text);
BoxedError error_with_causes(std::string text, std::vector<std::string> causes);
BoxedError error_from_db(const CoreError& e);
BoxedError error_from_provider(const ProviderError& e);
BoxedError error_from_audio(const AudioError& e);
// An OS error: its description and number ("No such file or directory (os error 2)").
BoxedError error_from_io(std::error_code ec);
BoxedError error_from_io(const WrappedFailure& f);
// The failure of a task on the core runtime (a fault or a cancellation).
BoxedError error_from_task(std::string_view what);

inline std::unexpected<BoxedError> fail(BoxedError e) { return std::unexpected(std::move(e)); }
inline std::unexpected<BoxedError> fail(const char* text) { return std::unexpected(error_from_static(text)); }
inline std::unexpected<BoxedError> fail(std::string text) { return std::unexpected(error_from_string(std::move(text))); }

// The open library's absence, said by every call that needs it.
inline constexpr const char* kLibraryNotOpen = "библиотека не открыта";

}  // namespace zevo::core
