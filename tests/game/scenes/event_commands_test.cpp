// The script's input commands: what each line asks the platform's event queue for, and the
// lines it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_events.h"
#include "game/core/debug_console.h"
#include "game/scenes/game_assembly.h"
#include "game/scenes/game_run.h"

namespace {

// Writes down every event asked for, one line each.
class RecordedEvents final : public engine::InputEvents {
public:
  // Filled in call order, one entry per call, so comparing the whole vector also catches an extra
  // or repeated event.
  std::vector<std::string> Log;
  void Key(engine::Key key, bool down) override {
    Add("key " + std::to_string(static_cast<int>(key)) + (down ? " down" : " up"));
  }
  void KeyTap(engine::Key key) override { Add("tap " + std::to_string(static_cast<int>(key))); }
  // Xy drops fractions toward zero: a move of (30, -12) logs as "move 30,-12", and 30.7 would log
  // as 30 too.
  void MouseMove(glm::vec2 d) override { Add("move " + Xy(d)); }
  void MouseButton(engine::MouseButton b, bool down) override {
    Add("button " + std::to_string(static_cast<int>(b)) + (down ? " down" : " up"));
  }
  void MouseClick(glm::vec2 at) override { Add("click " + Xy(at)); }
  void PadButton(engine::PadButton b, bool down) override {
    Add("pad " + std::to_string(static_cast<int>(b)) + (down ? " down" : " up"));
  }
  void Touch(engine::TouchPhase phase, long long finger, glm::vec2 at) override {
    Add("touch " + std::to_string(static_cast<int>(phase)) + " " + std::to_string(finger) + " " + Xy(at));
  }
  void WindowSize(glm::ivec2 size) override { Add("window " + Xy(glm::vec2(size))); }
  void WindowFocus(bool focused) override { Add(focused ? "focus gained" : "focus lost"); }
  // A scale of one on both axes leaves a position multiplied by it unchanged, so the numbers in a
  // script line can be compared directly with those logged.
  glm::vec2 ScreenPixelsPerWindowPixel() const override { return {1.0f, 1.0f}; }

private:
  void Add(std::string s) { Log.push_back(std::move(s)); }
  static std::string Xy(glm::vec2 v) {
    return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
  }
};

// Makes the same cast to int as the recorder, so the expected texts follow the enums' values and
// need no edit when an enumerator is renumbered.
std::string N(auto e) { return std::to_string(static_cast<int>(e)); }

struct Case {
  const char* Line;
  std::string Expected;  // empty: the line is refused and asks for nothing
};

TEST(EventCommands, EachLineAsksForItsEventOrIsRefused) {
  using engine::Key;
  using engine::MouseButton;
  using engine::PadButton;
  // Both "key w" and "key W" must give Key::W, and "mouse down" with no button named means the
  // left one. The refused lines cover unknown names, a missing or unknown action, too few numbers,
  // text where a number belongs and a window side of zero.
  const Case cases[] = {
      {"key w down", "key " + N(Key::W) + " down"},
      {"key W up", "key " + N(Key::W) + " up"},
      {"key space tap", "tap " + N(Key::Space)},
      {"key enter tap", "tap " + N(Key::Enter)},
      {"key esc tap", "tap " + N(Key::Escape)},
      {"key 2 down", "key " + N(Key::Num2) + " down"},
      {"key f3 tap", "tap " + N(Key::F3)},
      {"key shift down", "key " + N(Key::LeftShift) + " down"},
      {"key f13 tap", ""},
      {"key nokey tap", ""},
      {"key w press", ""},
      {"key w", ""},
      {"mouse move 30 -12", "move 30,-12"},
      {"mouse move 30", ""},
      {"mouse move a b", ""},
      {"mouse down", "button " + N(MouseButton::Left) + " down"},
      {"mouse up right", "button " + N(MouseButton::Right) + " up"},
      {"mouse down middle", "button " + N(MouseButton::Middle) + " down"},
      {"mouse down thumb", ""},
      {"mouse click 100 50", "click 100,50"},
      {"mouse click NoSuchPanel/NoButton", ""},
      {"mouse", ""},
      {"pad a down", "pad " + N(PadButton::South) + " down"},
      {"pad start up", "pad " + N(PadButton::Start) + " up"},
      {"pad dpleft down", "pad " + N(PadButton::DPadLeft) + " down"},
      {"pad z down", ""},
      {"pad a", ""},
      {"touch down 3 400 300", "touch " + N(engine::TouchPhase::Down) + " 3 400,300"},
      {"touch move 3 410 290", "touch " + N(engine::TouchPhase::Move) + " 3 410,290"},
      {"touch up 3 410 290", "touch " + N(engine::TouchPhase::Up) + " 3 410,290"},
      {"touch tap 3 1 1", ""},
      {"touch down x 1 1", ""},
      {"touch down 3 1", ""},
      {"window size 800 600", "window 800,600"},
      {"window focus lost", "focus lost"},
      {"window focus gained", "focus gained"},
      {"window size 0 600", ""},
      {"window size 800", ""},
      {"window focus away", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    // A new recorder and console for each line keep one case's events out of the next. The
    // recorder is declared first, so it outlives the console whose commands were registered with
    // it.
    RecordedEvents events;
    game::DebugConsole console;
    game::RegisterEventCommands(console, events);
    const game::ConsoleResult result = console.Execute(c.Line);
    // A refusal has two halves: the result is not Ok, and nothing was sent. A line such as "touch
    // down 3 1", which goes wrong only at its end, must not leave an event behind.
    if (c.Expected.empty()) {
      EXPECT_FALSE(result.Ok);
      EXPECT_TRUE(events.Log.empty());
    } else {
      EXPECT_TRUE(result.Ok) << result.Text;
      // Equality with a one-element vector demands exactly one event, with its name, numbers and
      // action all matching.
      EXPECT_EQ(events.Log, std::vector<std::string>{c.Expected});
    }
  }
}

TEST(RunOptions, FlagsOfBothProgramsParseOrAreRefused) {
  struct Flag {
    std::vector<const char*> Args;
    // Otherwise the number of arguments taken: 2 for a flag and its separate value, 1 for a flag
    // alone or with its value joined by "=", 0 for a flag this parser does not know, as with
    // "--new".
    int Used;  // -1: refused
  };
  const Flag flags[] = {
      {{"--seed", "7"}, 2},
      {{"--seed", "-1"}, -1},
      {{"--seed", "1.5"}, -1},
      {{"--seed"}, -1},
      {{"--seconds", "2.5"}, 2},
      {{"--seconds", "nan"}, -1},
      {{"--seconds", "-3"}, -1},
      {{"--script", "a.script"}, 2},
      {{"--trace"}, -1},
      {{"--bot"}, 1},
      {{"--log"}, 1},
      {{"--leave-out", "physics"}, 2},
      {{"--leave-out", "audio"}, -1},
      {{"--ads=decline"}, 1},
      {{"--ads=maybe"}, -1},
      {{"--host=none"}, 1},
      {{"--new"}, 0},
  };
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.Args[0] + std::string(f.Args.size() > 1 ? std::string(" ") + f.Args[1] : ""));
    game::RunOptions options;
    std::string error;
    // A flag that ends the list is passed with a null value, so {"--seed"} must come back as -1,
    // while {"--bot"} still gives 1.
    EXPECT_EQ(game::ParseRunOption(f.Args[0], f.Args.size() > 1 ? f.Args[1] : nullptr, options, &error), f.Used);
    // Only a refusal has to explain itself; an unknown flag returns 0 and its error text is not
    // checked.
    if (f.Used < 0) {
      EXPECT_FALSE(error.empty());
    }
  }
  // One options object goes through all three calls, so each must keep what the earlier ones set.
  // The error pointer is null here, and zero seconds is accepted although -3 is refused above.
  game::RunOptions options;
  ASSERT_EQ(game::ParseRunOption("--seed", "42", options, nullptr), 2);
  ASSERT_EQ(game::ParseRunOption("--seconds", "0", options, nullptr), 2);
  ASSERT_EQ(game::ParseRunOption("--leave-out", "host", options, nullptr), 2);
  EXPECT_EQ(options.Seed, 42u);
  EXPECT_EQ(options.Seconds, 0.0);
  EXPECT_EQ(options.Without, game::LeftOut::Host);
}

}  // namespace
