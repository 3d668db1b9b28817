#pragma once
// What the window shows when start-up cannot open the library: the file,
// its folder and the reason in plain words, with "move it aside and start
// with an empty one" and "quit" (only "quit" when nothing can be written in
// the folder, where a move cannot work); and when start-up fails otherwise.
// Built on the default theme, since the preferences live in the library.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct LibraryFailure {
  std::filesystem::path file;
  std::filesystem::path folder;
  std::string reason;  // the core's or the system's words
  // Why the folder cannot be written (the system's words); none when it can.
  std::optional<std::string> folderNotWritable;
};

// The message under the title: file, folder, reason and what moving aside
// does, or that the folder cannot be written; `moveError` (the last failed
// move) follows when not empty.
std::string startupErrorMessage(const LibraryFailure& failure, const std::string& moveError);

class StartupErrorView : public kit::StatefulView {
 public:
  LibraryFailure failure;
  // Moves the library aside; an empty answer means it moved (start-up goes
  // on and replaces this view), else the reason it could not.
  std::function<std::string()> onMoveAside;
  std::function<void()> onQuit;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr startupErrorView(LibraryFailure failure, std::function<std::string()> onMoveAside,
                              std::function<void()> onQuit);

// What the window shows when start-up ends with any other failure: that the
// program could not start, the reason in the core's or the system's words,
// and "quit". The same card on the same default theme.
kit::ViewPtr startupFailureView(std::string reason, std::function<void()> onQuit);

}  // namespace zevo::ui
