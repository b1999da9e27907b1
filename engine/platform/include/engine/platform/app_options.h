#pragma once
// The window flags every desktop program of the game understands:
//   --windowed | --fullscreen    start in a window (the default) or borderless full screen
//   --width N --height N         the window's size in screen points (default 1280 x 720)
//   --data-dir DIR               the persistent data folder (saves, preferences, logs, screenshots)
//   --help                       print the flags
// Flags the window does not know are left for the program (its own flags).

#include <string>
#include <vector>

namespace engine {

struct WindowOptions {
  bool FullScreen = false;
  int Width = 1280;
  int Height = 720;
  std::string DataDir;
  bool Help = false;
};

// Reads the window flags out of argv; the rest, in order, goes to rest. False (error set) for a
// flag without its value or a size that is not a number from 64 to 16384.
bool ParseWindowOptions(int argc, char** argv, WindowOptions& options, std::vector<std::string>& rest,
                        std::string* error);
const char* WindowOptionsHelp();

}  // namespace engine
