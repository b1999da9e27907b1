#pragma once
// PersistentStorage: where the data folder outlives the program only once it has been pushed
// somewhere else. In the browser the data folder lives in memory and IndexedDB keeps it across
// reloads; a desktop's files are durable when written, and nothing is installed there (every
// call below then does nothing and waits for nothing).
//
//   platform, at start-up   Install(push)          the push copies the whole data folder out
//   any writer              Changed()              a file was written; a push follows
//   the save writer         WriteScope hold;       no push starts while a save's files change
//                           ... commit ...
//                           WaitPushed(timeout)    the save has reached the browser's storage
//   main thread, often      Pump()                 starts a push when one is due
//
// What a push must do: copy the folder as it is at one moment (read in one go, with no file
// operation in between) and keep all of it or none (one IndexedDB transaction, abandoned on any
// error). A save replaces its files one after another, and any moment of that leaves a folder
// the loader reads correctly (the current set when its manifest matches, else the previous one),
// so even a copy taken mid-save could not mix two saves. The scope keeps such copies from being
// taken at all: what the browser keeps is always a folder between saves.
//
// Nothing here blocks the main thread, and nothing the main thread waits for (the save writer's
// WaitIdle) waits for a push: a push needs the main thread's event loop to finish.

#include <chrono>
#include <functional>

namespace engine {

class PersistentStorage {
public:
  // Called on the main thread; must call done exactly once, on the main thread, with whether
  // everything reached durable storage.
  using Push = std::function<void(std::function<void(bool ok)> done)>;

  // Main thread, at start-up; an empty push uninstalls. Forgets earlier changes.
  static void Install(Push push);
  static bool Installed();

  // Any thread: a file in the data folder changed.
  static void Changed();
  // Main thread: starts a push when something changed since the last successful one, none is
  // running, no writer holds the folder, and no push failed in the last RetryAfter.
  static void Pump();

  // Held by a writer while it changes files that belong together: no push starts meanwhile
  // (one already running copied the folder before). Ending the scope counts as a change.
  // Never waits.
  class WriteScope {
  public:
    WriteScope();
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
  };

  // A writer thread (never the main thread, which pushes): true once every change made before
  // the call has been pushed. False when a
  // push of them failed or the time ran out. True at once when nothing is installed.
  static bool WaitPushed(std::chrono::milliseconds timeout);

  // How long a failed push waits before the next try.
  static constexpr std::chrono::milliseconds RetryAfter{1000};
};

}  // namespace engine
