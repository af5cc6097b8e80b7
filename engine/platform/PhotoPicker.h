#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/PhotoPickerRequests.h"

namespace engine {

// The desktop's photo picker: it answers the game's PhotoPickerRequests.
//
// With the system file chooser installed (zenity) it runs the chooser as a
// child process, straight from an argument vector (no shell ever sees the
// title or the folder), on a background thread, and posts the chosen path to
// the main-thread queue. Without one (or when it cannot be started) it shows
// a small in-game list of the pictures in the user's pictures folder over the
// current screen. Automation's `pick FILE` answers the same requests; an open
// chooser or list whose request was answered that way stops counting, and
// the list closes itself.
//
// Until Install() is called nothing answers requests but automation.
class PhotoPicker {
 public:
  struct Options {
    // Use the system chooser when one is found; off: always the in-game list.
    bool useSystemChooser = true;
    // The chooser to run; empty: "zenity" found on PATH.
    std::string chooserProgram;
    // Where the chooser starts and what the list shows; empty: the user's
    // pictures folder (Paths::PicturesDir()).
    std::string folder;
  };

  // Becomes the handler of PhotoPickerRequests.
  static void Install(Options options);
  static void Install() { Install(Options{}); }
  // Stops answering: a running chooser is ended (its answer dropped), an open
  // list closes, and PhotoPickerRequests has no handler again.
  static void Uninstall();

  // Asks for one picture. `title` heads the chooser or the list; `mimeType`
  // ("image/png", "image/jpeg", "image/*") is the chooser's first file filter.
  // The answer (a path, or nothing when the player cancelled) arrives on the
  // main thread unless `owner` is gone by then.
  static void Pick(const std::string& title, const std::string& mimeType,
                   PhotoPickerRequests::Callback onPicked, LifeToken owner = {});

  // --- parts, public for tests and the makers' tools ---

  // The chooser Install() would run: `program` if it names an executable
  // (a bare name is looked up on PATH), else "" (none).
  static std::string FindChooser(const std::string& program = "zenity");
  // The chooser's argument vector, program first.
  static std::vector<std::string> ChooserArguments(const std::string& program, const std::string& title,
                                                   const std::string& mimeType, const std::string& folder);
  // The picture files (PNG and JPEG, by extension) directly in `folder`,
  // as full paths sorted by file name; empty when the folder is missing.
  static std::vector<std::string> ListPictures(const std::string& folder);
  // Whether the in-game list is on screen.
  static bool ListOpen();
  // Whether a system chooser process is running.
  static bool ChooserRunning();
};

}  // namespace engine
