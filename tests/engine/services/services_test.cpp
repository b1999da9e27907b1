/*
 * Drives the engine's services through whole frames and checks timers, tweens, cross-thread
 * actions, preferences, language choice and file writing. Fixture tests step an engine with a
 * chosen number of seconds per frame, so timing is exact and nothing sleeps. Restart builds the
 * engine and services again over the same folder, which is how saved state is shown to survive.
 * The remaining tests call the parsers, tables and file functions directly, or build their own
 * engine where the start itself is under test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/services/device_locale.h"
#include "engine/services/files.h"
#include "engine/services/json_limits.h"
#include "engine/services/paths.h"
#include "engine/services/services.h"
#include "engine_services.h"
#include "temp_dir.h"

namespace {

using engine::Engine;
using engine::ManualClock;
using engine::Services;

struct ServicesFixture : testsupport::EngineServicesTest {
  void SetUp() override { Restart(); }
  // A fresh program over the same data folder.
  void Restart() {
    // The scene is registered and loaded again because a new engine knows none; tests create their
    // objects in it.
    StartEngine();
    Eng->RegisterScene("S", [](engine::Scene&) {});
    Eng->LoadScene("S");
  }
};

TEST_F(ServicesFixture, TimersFireOnTheirClockAndCanBeCancelled) {
  std::vector<std::string> fired;
  auto& timers = Svc->Timers();
  // Two steps of 0.2 with the time scale at 0 add 0.4 s of real time, past 0.35, and no game time.
  // Afterwards 0.3 + 0.06 = 0.36 s of game time fires this one.
  timers.Register(0.35f, [&] { fired.push_back("game"); });
  timers.Register(
      0.35f, [&] { fired.push_back("real"); }, engine::TimerService::Clock::Real);
  auto cancelled = timers.Register(0.1f, [&] { fired.push_back("cancelled"); });
  EXPECT_TRUE(timers.Cancel(cancelled));
  // A second cancel finds nothing to remove and reports false.
  EXPECT_FALSE(timers.Cancel(cancelled));
  Eng->Time().SetTimeScale(0.0f);  // paused: game time stands still
  Step(0.2);
  Step(0.2);
  EXPECT_EQ(fired, (std::vector<std::string>{"real"}));
  Eng->Time().SetTimeScale(1.0f);
  Step(0.3);
  EXPECT_TRUE(fired.empty() || fired.back() == "real");
  Step(0.06);
  EXPECT_EQ(fired, (std::vector<std::string>{"real", "game"}));
}

TEST_F(ServicesFixture, ATimerOfADestroyedOwnerNeverFires) {
  engine::GameObject* owner = Eng->CreateObject("owner");
  bool fired = false;
  Svc->Timers().Register(
      0.1f, [&] { fired = true; }, engine::TimerService::Clock::Game, owner);
  Eng->Destroy(owner);
  // Destruction is deferred to the end of the frame. A step of 0.016 stays well below the timer's
  // 0.1, so the timer cannot fire while its owner still exists.
  Step(0.016);  // the owner goes at the end of this frame
  Step(0.2);
  EXPECT_FALSE(fired);
  EXPECT_EQ(Svc->Timers().PendingCount(), 0u);
}

TEST_F(ServicesFixture, TweensMoveDelayCompleteAndKill) {
  engine::GameObject* o = Eng->CreateObject("o");
  engine::Transform& t = o->GetTransform();
  bool done = false;
  // Linear easing makes the midpoint easy to predict: after the 0.1 s delay, 0.075 of 0.15 s is
  // half the way, so z is -0.05. The next step overshoots the end and must land exactly on -0.1.
  Svc->Tweens().MoveLocalZ(t, -0.1f, 0.15f).SetEase(engine::Ease::Linear).SetDelay(0.1f).OnComplete([&] {
    done = true;
  });
  Step(0.1);
  EXPECT_FLOAT_EQ(t.LocalPosition().z, 0.0f);  // still in its delay
  Step(0.075);
  EXPECT_NEAR(t.LocalPosition().z, -0.05f, 1e-4f);
  Step(0.1);
  EXPECT_FLOAT_EQ(t.LocalPosition().z, -0.1f);
  EXPECT_TRUE(done);

  bool killedDone = false;
  engine::Tween killed = Svc->Tweens().MoveLocalX(t, 5.0f, 1.0f).OnComplete([&] { killedDone = true; });
  Step(0.1);
  // Remembers how far the tween came in 0.1 s; a plain Kill leaves the object there and skips the
  // completion callback.
  const float where = t.LocalPosition().x;
  killed.Kill();
  Step(1.0);
  EXPECT_FLOAT_EQ(t.LocalPosition().x, where);
  EXPECT_FALSE(killedDone);

  bool completed = false;
  // Kill(true) jumps to the end value and completes at once, with no frame in between.
  Svc->Tweens().MoveLocalY(t, 2.0f, 1.0f).OnComplete([&] { completed = true; }).Kill(true);
  EXPECT_FLOAT_EQ(t.LocalPosition().y, 2.0f);
  EXPECT_TRUE(completed);
}

TEST_F(ServicesFixture, ATweenOnADestroyedObjectIsDroppedWithoutCompleting) {
  engine::GameObject* o = Eng->CreateObject("o");
  bool done = false;
  Svc->Tweens().MoveLocalX(o->GetTransform(), 1.0f, 0.5f).OnComplete([&] { done = true; });
  Eng->Destroy(o);
  Step(0.016);
  // Together these two steps pass the tween's 0.5 s, so a surviving tween would have completed.
  Step(0.3);
  Step(0.3);
  EXPECT_FALSE(done);
  EXPECT_EQ(Svc->Tweens().ActiveCount(), 0u);
}

TEST_F(ServicesFixture, DispatcherRunsEveryActionOnTheMainThreadInOrder) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> seen;
  bool offMain = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each action captures t and i by value, since both variables are gone by the time it runs.
      // The actions share seen and offMain without a lock because they are expected to run on the
      // main thread during Step.
      for (int i = 0; i < 500; ++i)
        Svc->Dispatcher().Enqueue([&, t, i] {
          offMain |= std::this_thread::get_id() != mainThread;
          // Packs thread and position into one number: thread 2's action 37 becomes 2037, and v /
          // 1000 gives back 2. With 500 actions per thread the ranges cannot overlap.
          seen.push_back(t * 1000 + i);
        });
    });
  // Joining first ensures that all 2000 actions are queued before the single frame that must run
  // them.
  for (auto& th : threads) th.join();
  Step(0.016);
  ASSERT_EQ(seen.size(), 2000u);
  EXPECT_FALSE(offMain);
  for (int t = 0; t < 4; ++t) {  // each thread's actions keep their order
    int last = -1;
    for (int v : seen)
      if (v / 1000 == t) {
        EXPECT_GT(v, last);
        last = v;
      }
  }
}

TEST_F(ServicesFixture, PreferencesSurviveARestartAndABrokenFileGivesDefaults) {
  // Valid until Restart replaces the services; after that the test asks Svc again.
  auto& prefs = Svc->Prefs();
  prefs.SetInt("ArrowTips", 1);
  prefs.SetFloat("MasterVolume", 0.1f);
  prefs.SetString("Name", "Miner");
  Step(0.016);  // written at the end of the frame
  Restart();
  EXPECT_EQ(Svc->Prefs().GetInt("ArrowTips"), 1);
  EXPECT_EQ(Svc->Prefs().GetFloat("MasterVolume", 1.0f), 0.1f);  // exact, not approximately
  EXPECT_EQ(Svc->Prefs().GetString("Name"), "Miner");
  EXPECT_EQ(Svc->Prefs().GetFloat("ArrowTips", 7.0f), 7.0f);  // another type reads as the default

  const auto file = Dir.Path() / "prefs.json";
  // Overwrites the saved file with JSON that breaks off, as an interrupted write might leave it.
  std::ofstream(file) << "{\"int\": {\"ArrowTips\": ";  // truncated
  Restart();
  EXPECT_EQ(Svc->Prefs().GetInt("ArrowTips", 0), 0);
  EXPECT_EQ(engine::ReadFile(file).value(), "{\"int\": {\"ArrowTips\": ");  // left alone until a change
}

TEST(JsonLimits, DepthIsMeasuredOutsideStringsAndDeepTextIsRefused) {
  // The object, the array and the inner object make 3; brackets inside the string do not count. In
  // the next case the escaped quote keeps the string open, so its bracket does not count either.
  EXPECT_EQ(engine::JsonNestingDepth(R"({"a":[1,{"b":"[[[["}]})"), 3);
  EXPECT_EQ(engine::JsonNestingDepth(R"("\"[")"), 0);
  // The brackets balance, so this is well-formed JSON and depth is the one reason to refuse it.
  std::string deep(1000000, '[');
  deep += std::string(1000000, ']');
  std::string error;
  EXPECT_FALSE(engine::ParseJsonLimited(deep, &error));
  EXPECT_NE(error.find("deeper"), std::string::npos);
  EXPECT_FALSE(engine::ParseJsonLimited("{not json", &error));
  EXPECT_TRUE(engine::ParseJsonLimited(R"({"a":[1,2]})", &error));
}

TEST(Localisation, FallsBackToTheNameAndReplacesTokens) {
  engine::Localisation lang;
  ASSERT_TRUE(lang.LoadTable("en", R"({"Hello":"Hi{br}there"})"));
  EXPECT_EQ(lang.Get("Hello"), "Hi\nthere");
  // A missing entry shows its own key instead of an empty text.
  EXPECT_EQ(lang.Get("Missing"), "Missing");
  EXPECT_FALSE(lang.LoadTable("xx", "[1,2"));
  // A table that failed to parse is not kept, so its language cannot be chosen.
  EXPECT_FALSE(lang.SetLanguage("xx"));
}

TEST(Files, AtomicWriteReplacesWholeAndFailsCleanly) {
  testsupport::TempDir dir;
  const auto path = dir.Path() / "f.txt";
  ASSERT_TRUE(engine::WriteFileAtomic(path, "first"));
  ASSERT_TRUE(engine::WriteFileAtomic(path, "second"));
  EXPECT_EQ(engine::ReadFile(path).value(), "second");
  EXPECT_FALSE(engine::WriteFileAtomic(dir.Path() / "no" / "such" / "f.txt", "x"));
  int files = 0;
  // Counts regular files in the folder: f.txt alone should remain after two writes and one failed
  // write into a folder that does not exist.
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporaries left behind
}

}  // namespace

namespace {

// The device's locales, most wanted first, and the table the game picks for them.
TEST(DeviceLanguage, LocalesMapToTheGamesTables) {
  struct Case {
    std::vector<std::string> Locales;
    const char* Table;
  };
  // The list is walked in order and a locale without a table is skipped: "de" has none, so "en-US"
  // decides before "zh-CN" is reached. An empty list falls back to English.
  const Case cases[] = {
      {{"zh"}, "zh-Hans"},
      {{"zh-CN"}, "zh-Hans"},
      {{"zh_CN.UTF-8"}, "zh-Hans"},
      {{"zh-Hans"}, "zh-Hans"},
      {{"zh-Hans-HK"}, "zh-Hans"},  // the script outranks the region
      {{"zh-SG"}, "zh-Hans"},
      {{"ZH-cn"}, "zh-Hans"},
      {{"zh-TW"}, "en"},  // Traditional Chinese: no table of its own, so English
      {{"zh-Hant-CN"}, "en"},
      {{"zh-HK"}, "en"},
      {{"en-GB"}, "en"},
      {{"fr-FR"}, "en"},
      {{}, "en"},
      {{"fr-FR", "zh-CN"}, "zh-Hans"},  // the first language the game has decides
      {{"de", "en-US", "zh-CN"}, "en"},
      {{"zh-TW", "zh-CN"}, "zh-Hans"},
  };
  for (const Case& c : cases) {
    std::string list;
    for (const std::string& l : c.Locales) list += l + " ";
    EXPECT_EQ(engine::TableForLocales(c.Locales), c.Table) << list;
  }
}

TEST(DeviceLanguage, TheOverrideBeatsTheStoredChoiceWhichBeatsTheDevice) {
  const std::vector<std::string> chinese{"zh-CN"};
  // The arguments are the override, the stored choice and the device's locales. Both an empty
  // stored choice and "System" leave the decision to the device.
  EXPECT_EQ(engine::ChooseLanguage("", "", chinese), "zh-Hans");
  EXPECT_EQ(engine::ChooseLanguage("", "System", chinese), "zh-Hans");
  EXPECT_EQ(engine::ChooseLanguage("", "en", chinese), "en");
  EXPECT_EQ(engine::ChooseLanguage("en", "zh-Hans", chinese), "en");
  EXPECT_EQ(engine::ChooseLanguage("zh-Hans", "en", {"en-US"}), "zh-Hans");
  // Names that are no table are passed over.
  EXPECT_EQ(engine::ChooseLanguage("klingon", "fr", chinese), "zh-Hans");
}

struct FakeLocales final : engine::LocaleSource {
  std::vector<std::string> Locales;
  std::vector<std::string> PreferredLocales() const override { return Locales; }
};

// Services pick the language when they are made: the device's unless the player chose one.
TEST(DeviceLanguage, ServicesStartInTheDevicesLanguageOrTheStoredChoice) {
  testsupport::TempDir dir;
  engine::Paths::SetPersistentDataPath(dir.Path().string());
  ::unsetenv("BURRAK_LANG");
  FakeLocales device;
  device.Locales = {"zh-SG"};
  // Installs a pointer to a local object, so it has to be taken out again before the test returns.
  engine::LocaleSource::Install(&device);
  {
    ManualClock clock;
    Engine engine(clock);
    Services services(engine);
    EXPECT_EQ(services.Lang().Language(), "zh-Hans");
    services.Prefs().SetString(Services::LanguageKey, "en");
    // Saved explicitly because no frame runs here to write the preferences at its end.
    services.Prefs().Save();
  }
  {
    ManualClock clock;
    Engine engine(clock);
    // The device still reports "zh-SG", so English can only come from the stored choice.
    Services services(engine);
    EXPECT_EQ(services.Lang().Language(), "en");
  }
  engine::LocaleSource::Install(nullptr);
}

TEST(Localisation, AChangeOfLanguageIsAnnouncedOnce) {
  engine::Localisation lang;
  ASSERT_TRUE(lang.LoadTable("en", R"({"A":"a"})"));
  ASSERT_TRUE(lang.LoadTable("zh-Hans", R"({"A":"甲"})"));
  std::vector<std::string> heard;
  lang.OnLanguageChanged.Subscribe([&heard](const std::string& l) { heard.push_back(l); });
  EXPECT_TRUE(lang.SetLanguage("zh-Hans"));
  // Choosing the current language succeeds without notifying, and the unknown one fails without
  // notifying, which leaves one entry in heard.
  EXPECT_TRUE(lang.SetLanguage("zh-Hans"));  // no change, no news
  EXPECT_FALSE(lang.SetLanguage("xx"));
  EXPECT_EQ(heard, std::vector<std::string>{"zh-Hans"});
  // HasIn asks the named table, although the current language is now "zh-Hans".
  EXPECT_TRUE(lang.HasIn("en", "A"));
  EXPECT_FALSE(lang.HasIn("en", "B"));
}

}  // namespace
