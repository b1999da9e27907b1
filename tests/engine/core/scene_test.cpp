/*
 * Drives a whole engine with a hand-moved clock and checks the order of component lifecycle calls,
 * the loading and replacing of scenes, and what becomes of references to destroyed objects. Most
 * cases register a scene under a name, load it, step some frames and compare what the probe
 * components wrote into the fixture's journal. All components of a case share that journal, so its
 * order is the call order across objects; it is cleared between phases to leave just the calls of
 * the next one. The last case does without the fixture and counts calls on engine systems instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::ManualClock;

// Records every lifecycle call into a shared journal.
struct Probe : Component {
  // Borrowed, not owned: OnDestroy still writes through it, so the vector has to outlive the
  // component.
  std::vector<std::string>* Journal;
  std::string Name;
  Probe(std::vector<std::string>* journal, std::string name) : Journal(journal), Name(std::move(name)) {}
  void Awake() override { Journal->push_back(Name + ".Awake"); }
  void OnEnable() override { Journal->push_back(Name + ".OnEnable"); }
  void OnDisable() override { Journal->push_back(Name + ".OnDisable"); }
  void Start() override { Journal->push_back(Name + ".Start"); }
  void Update() override { Journal->push_back(Name + ".Update"); }
  void FixedUpdate() override { Journal->push_back(Name + ".FixedUpdate"); }
  void LateUpdate() override { Journal->push_back(Name + ".LateUpdate"); }
  void OnDestroy() override { Journal->push_back(Name + ".OnDestroy"); }
};

struct EngineFixture : ::testing::Test {
  std::vector<std::string> Journal;  // first, so it outlives the engine's last OnDestroy calls
  ManualClock Clock;
  // Built from the clock above, so it has to stay declared after it.
  Engine Eng{Clock};

  // The clock moves before the frame runs, as the frame takes its delta from it. The default is
  // exactly one fixed step.
  void Step(double seconds = 0.02) {
    Clock.Advance(seconds);
    Eng.Frame();
  }
};

TEST_F(EngineFixture, LifecycleRunsInEngineOrder) {
  Eng.RegisterScene("S", [this](engine::Scene& s) { s.CreateObject("a")->AddComponent<Probe>(&Journal, "a"); });
  ASSERT_TRUE(Eng.LoadScene("S"));
  // Waking happens inside LoadScene, before any frame; Start waits for the first frame.
  EXPECT_EQ(Journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Journal.clear();
  Step(0.02);
  // Start comes ahead of even the first FixedUpdate, so a component is set up before any of its
  // per-frame hooks.
  EXPECT_EQ(Journal, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(EngineFixture, FixedStepsFollowGameTime) {
  Eng.RegisterScene("S", [this](engine::Scene& s) { s.CreateObject("a")->AddComponent<Probe>(&Journal, "a"); });
  Eng.LoadScene("S");
  Step(0.05);  // two whole steps of 0.02, 0.01 carried over
  EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "a.FixedUpdate"), 2);
  Journal.clear();
  Step(0.01);  // the carried 0.01 completes a third
  EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "a.FixedUpdate"), 1);
  Journal.clear();
  // A zero scale stops game time: the half second below adds nothing towards a fixed step, while
  // the unscaled delta still moves.
  Eng.Time().SetTimeScale(0.0f);
  Step(0.5);
  EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "a.FixedUpdate"), 0);
  EXPECT_FLOAT_EQ(Eng.Time().DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Eng.Time().UnscaledDeltaTime(), 1.0f / 3.0f);  // capped
}

TEST_F(EngineFixture, DestroyIsDeferredAndRefsTestEmpty) {
  Eng.RegisterScene("S", [](engine::Scene& s) { s.CreateObject("parent"); });
  Eng.LoadScene("S");
  GameObject* parent = Eng.ActiveScene()->FindObject("parent");
  // The child hangs under the parent and is never destroyed by name, so its end has to come from
  // the parent's.
  GameObject* child = Eng.CreateObject("child", &parent->GetTransform());
  Probe* probe = child->AddComponent<Probe>(&Journal, "c");
  engine::Ref<GameObject> parentRef(parent);
  engine::Ref<Probe> probeRef(probe);
  Eng.Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the end of the frame
  // Searches skip a doomed object at once, children included, although references to it still test
  // true.
  EXPECT_EQ(Eng.FindObjectOfType<Probe>(), nullptr);
  Step();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(probeRef);
  EXPECT_NE(std::find(Journal.begin(), Journal.end(), "c.OnDestroy"), Journal.end());
  // The child was made and destroyed between two frames, so it gets OnDestroy without ever having
  // been updated.
  EXPECT_EQ(std::find(Journal.begin(), Journal.end(), "c.Update"), Journal.end());
}

// Objects and components reuse the blocks of destroyed ones: a reference to the old one stays
// empty even when a new one is made in the very same place, and a transform's reference goes
// empty with its object.
TEST_F(EngineFixture, RefsToDestroyedThingsStayEmptyWhenTheirBlocksAreReused) {
  Eng.RegisterScene("S", [](engine::Scene&) {});
  Eng.LoadScene("S");
  std::vector<engine::Ref<GameObject>> old;
  std::vector<engine::Ref<Probe>> oldProbes;
  std::vector<engine::Ref<engine::Transform>> oldTransforms;
  // Addresses kept for comparison only; the objects behind them are gone after the step below.
  std::vector<const void*> places;
  for (int i = 0; i < 50; ++i) {
    GameObject* o = Eng.CreateObject("old");
    old.emplace_back(o);
    oldProbes.emplace_back(o->AddComponent<Probe>(&Journal, "old"));
    oldTransforms.emplace_back(&o->GetTransform());
    places.push_back(o);
    // Destruction waits for the step after the loop, so all 50 objects exist together and have 50
    // different addresses.
    Eng.Destroy(o);
  }
  Step();
  int reused = 0;
  std::vector<engine::Ref<GameObject>> fresh;
  for (int i = 0; i < 50; ++i) {
    GameObject* o = Eng.CreateObject("new");
    o->AddComponent<Probe>(&Journal, "new");
    fresh.emplace_back(o);
    // Counts the new objects that landed on the address of an old one.
    reused += std::find(places.begin(), places.end(), static_cast<const void*>(o)) != places.end() ? 1 : 0;
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(old[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(oldProbes[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(oldTransforms[static_cast<std::size_t>(i)]);
    // An assertion, not an expectation, because the next lines dereference the reference.
    ASSERT_TRUE(fresh[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fresh[static_cast<std::size_t>(i)]->Name(), "new");
    EXPECT_TRUE(fresh[static_cast<std::size_t>(i)]->GetComponent<Probe>());
  }
  // Under AddressSanitizer (GCC's macro, clang's feature) freed blocks are kept away, so nothing
  // is reused and the case shows nothing.
  bool freed_blocks_come_back = true;
#if defined(__SANITIZE_ADDRESS__)
  freed_blocks_come_back = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  freed_blocks_come_back = false;
#endif
#endif
  if (freed_blocks_come_back) {
    // Without a single reused block the checks above would pass without having tested reuse.
    EXPECT_GT(reused, 0);
  }
}

TEST_F(EngineFixture, InactiveObjectsDoNotWakeUntilActivated) {
  Eng.RegisterScene("S", [this](engine::Scene& s) {
    GameObject* o = s.CreateObject("a");
    // Switched off before the probe is added, so the probe has no active owner until the test
    // activates it.
    o->SetActive(false);
    o->AddComponent<Probe>(&Journal, "a");
  });
  Eng.LoadScene("S");
  Step();
  EXPECT_TRUE(Journal.empty());
  // FindObject finds inactive objects too. Activation wakes the probe inside the call, with no
  // frame in between.
  Eng.ActiveScene()->FindObject("a")->SetActive(true);
  EXPECT_EQ(Journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Journal.clear();
  Eng.ActiveScene()->FindObject("a")->SetActive(false);
  EXPECT_EQ(Journal, (std::vector<std::string>{"a.OnDisable"}));
}

TEST_F(EngineFixture, InstantiateWakesAfterTheFactory) {
  Eng.RegisterScene("S", [](engine::Scene&) {});
  Eng.LoadScene("S");
  // -1 means Awake never ran and 0 that it ran before the factory set Size, so a failure tells the
  // two apart.
  int seenSize = -1;
  struct Reader : Component {
    int* Seen;
    float Size = 0;
    explicit Reader(int* seen) : Seen(seen) {}
    void Awake() override { *Seen = static_cast<int>(Size); }
  };
  // Size is set after AddComponent returns. Were the component woken inside AddComponent, Awake
  // would store 0 instead of 7.
  engine::ObjectTemplate tmpl{"ore", [&seenSize](GameObject& o) { o.AddComponent<Reader>(&seenSize)->Size = 7; }};
  GameObject* a = Eng.Instantiate(tmpl);
  EXPECT_EQ(a->Name(), "ore");
  EXPECT_EQ(seenSize, 7);
}

TEST_F(EngineFixture, AsyncLoadKeepsOldSceneRunningAndKeepsSurvivors) {
  Eng.RegisterScene("A", [this](engine::Scene& s) {
    s.CreateObject("old")->AddComponent<Probe>(&Journal, "old");
    s.CreateObject("keeper")->AddComponent<Probe>(&Journal, "keeper");
  });
  Eng.RegisterScene("B", [this](engine::Scene& s) { s.CreateObject("new")->AddComponent<Probe>(&Journal, "new"); });
  Eng.LoadScene("A");
  // Has to be called before the switch, while the keeper still belongs to the running scene.
  Eng.DontDestroyOnLoad(Eng.ActiveScene()->FindObject("keeper"));
  Step();
  Journal.clear();
  auto load = Eng.LoadSceneAsync("B");
  ASSERT_TRUE(load);
  Step();  // builds B while A still updates
  EXPECT_FALSE(load->IsDone());
  EXPECT_NE(std::find(Journal.begin(), Journal.end(), "old.Update"), Journal.end());
  EXPECT_EQ(std::find(Journal.begin(), Journal.end(), "new.Awake"), Journal.end());
  // The second frame makes the switch: A's remaining objects are destroyed, B wakes and the load
  // reports done.
  Step();
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(Eng.ActiveScene()->Name(), "B");
  EXPECT_NE(std::find(Journal.begin(), Journal.end(), "old.OnDestroy"), Journal.end());
  EXPECT_EQ(std::find(Journal.begin(), Journal.end(), "keeper.OnDestroy"), Journal.end());
  EXPECT_NE(Eng.FindObjectOfType<Probe>(), nullptr);
  // An unregistered name gives an empty handle, not a load that never finishes.
  EXPECT_FALSE(Eng.LoadSceneAsync("Nowhere"));
}

}  // namespace

namespace {

// A system that takes another out of the loop in an early hook of the frame.
// Overrides only Update and LateUpdate.
struct Ticker : Component {
  std::vector<std::string>* Journal;
  std::string Name;
  Ticker(std::vector<std::string>* journal, std::string name) : Journal(journal), Name(std::move(name)) {}
  void Update() override { Journal->push_back(Name + ".Update"); }
  void LateUpdate() override { Journal->push_back(Name + ".LateUpdate"); }
};

// Overrides no hook. One sits beside each ticker to show that such a component does not disturb
// the calls of the others.
struct Idle : Component {};

TEST_F(EngineFixture, ComponentsWithoutAHookLeaveItsListAndTheOthersKeepTheirOrder) {
  Eng.RegisterScene("S", [](engine::Scene&) {});
  Eng.LoadScene("S");
  for (int i = 0; i < 3; ++i) {
    GameObject* o = Eng.CreateObject("o" + std::to_string(i));
    o->AddComponent<Idle>();
    o->AddComponent<Ticker>(&Journal, "t" + std::to_string(i));
  }
  GameObject* probe = Eng.CreateObject("probe");
  probe->AddComponent<Probe>(&Journal, "p");
  Step();
  Step();
  Journal.clear();
  // A destroyed ticker leaves the middle of the lists; one woken later runs last.
  Eng.Destroy(Eng.ActiveScene()->FindObject("o1"));
  // This frame completes the destruction; whatever it logs is dropped by the clear below.
  Step();
  Eng.CreateObject("late")->AddComponent<Ticker>(&Journal, "t3");
  Journal.clear();
  Step();
  // Calls go hook by hook, and within a hook in waking order: t0, t2, p, t3, with no gap where t1
  // was. The tickers have no FixedUpdate, so p stands alone there.
  EXPECT_EQ(Journal, (std::vector<std::string>{"p.FixedUpdate", "t0.Update", "t2.Update", "p.Update", "t3.Update",
                                               "t0.LateUpdate", "t2.LateUpdate", "p.LateUpdate", "t3.LateUpdate"}));
}

// Does nothing until Victim is set, so the same engine can first run an undisturbed frame.
struct Remover : engine::EngineSystem {
  engine::Engine* Eng = nullptr;
  engine::EngineSystem* Victim = nullptr;
  void BeginFrame() override {
    if (Victim) Eng->RemoveSystem(*Victim);
  }
};

// Counts in EndFrame, a later hook than the BeginFrame in which the removal happens.
struct Counter : engine::EngineSystem {
  int EndFrames = 0;
  void EndFrame() override { ++EndFrames; }
};

TEST(EngineSystems, ASystemRemovedDuringAFrameIsNotCalledAgain) {
  engine::ManualClock clock;
  engine::Engine eng(clock);
  Counter counter;
  Remover remover;
  remover.Eng = &eng;
  eng.AddSystem(remover, engine::SystemOrder::Input);
  eng.AddSystem(counter, engine::SystemOrder::Game);
  clock.Advance(0.02);
  eng.Frame();
  // The undisturbed frame proves that the counter is called at all; otherwise the final check
  // would mean nothing.
  EXPECT_EQ(counter.EndFrames, 1);
  remover.Victim = &counter;
  clock.Advance(0.02);
  eng.Frame();
  // Removal in BeginFrame already holds for the same frame's EndFrame: the count stays at 1
  // instead of reaching 2.
  EXPECT_EQ(counter.EndFrames, 1);
}

}  // namespace
