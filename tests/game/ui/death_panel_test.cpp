#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "game/ui/death_panel.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/ui_animator.h"
#include "ui_fixture.h"

namespace {

using game::DeathPanel;

// The way out to the menu and a restart: the whole game.
class Death : public testsupport::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(BeginGame());
  }
  DeathPanel& Panel() { return DeathPanel::Inst(); }
  bool ButtonsLive() { return Interactable("DeathPanel/m_RespawnBtn") && Interactable("DeathPanel/m_NoBtn"); }
};

TEST_F(Death, TheCauseIsNamed) {
  Role().TakeDamage(500);
  EXPECT_EQ(TextOf("DeathPanel/m_CauseDeathTxt"), Localised("DeathHP"));
  EXPECT_TRUE(Panel().IsHPZero());
  ASSERT_TRUE(BeginGame());
  Role().SetBattery(0);
  EXPECT_EQ(TextOf("DeathPanel/m_CauseDeathTxt"), Localised("DeathBattery"));
  EXPECT_EQ(Host.Count(4), 1);
}

TEST_F(Death, TheButtonsWakeAfterTheFadeAndASecondThenTheMenuLoadsAfterFifteenMore) {
  Role().SetBattery(0);
  const double died = Game->GameTime();
  EXPECT_FALSE(ButtonsLive());
  RunFor(0.2);
  EXPECT_EQ(Widget<game::UiAnimator>("DeathPanel").CurrentState(), "DeathIdle");
  RunFor(1.05);  // 1.25 s after the death
  EXPECT_FALSE(ButtonsLive());
  EXPECT_FALSE(Panel().CountdownRunning());
  EXPECT_EQ(Widget<game::UiAnimator>("DeathPanel").CurrentState(), "Death");
  EXPECT_FALSE(Click("DeathPanel/m_NoBtn").Ok);  // pressing early does nothing
  RunFor(0.12);                                  // 1.37 s
  EXPECT_TRUE(ButtonsLive());
  EXPECT_TRUE(Panel().CountdownRunning());
  EXPECT_EQ(TextOf("DeathPanel/m_CountdownTxt"), "15");

  RunFor(14.8);  // about 16.17 s after the death
  EXPECT_EQ(SceneName(), "Digging");
  EXPECT_EQ(TextOf("DeathPanel/m_CountdownTxt"), "1");
  // The trace has the moment the menu was asked for: 0.3 s fade, 1 s wait, 15 s countdown.
  RunFor(0.4);
  double hidden = -1;
  for (const nlohmann::json& e : Of("panel"))
    if (e["name"] == "DeathPanel" && e["show"] == false) hidden = e["t"].get<double>();
  EXPECT_NEAR(hidden - died, 16.3, 0.1);  // give or take a few frames
  ASSERT_TRUE(StepUntilScene("MenuUI"));
  EXPECT_TRUE(game::GameConfig::IsInGame);  // the death's way out leaves the flag set
}

TEST_F(Death, GivingUpGoesToTheMenuAtOnce) {
  Role().TakeDamage(500);
  RunFor(1.5);
  ASSERT_TRUE(Click("DeathPanel/m_NoBtn").Ok);
  EXPECT_FALSE(Panel().IsShown());
  ASSERT_TRUE(StepUntilScene("MenuUI"));
}

// Respawning needs only the player, the ores for the bag and the interface.
class DeathRules : public testsupport::UiRules {
protected:
  Parts SceneParts() override { return {.Ores = true, .Interface = true}; }
  DeathPanel& Panel() { return DeathPanel::Inst(); }
  bool ButtonsLive() { return Interactable("DeathPanel/m_RespawnBtn") && Interactable("DeathPanel/m_NoBtn"); }
};

TEST_F(DeathRules, RespawnStopsTheCountdownAndWaitsForTheAdvert) {
  ASSERT_TRUE(Run("pickup Gold 2").Ok);
  Role().TakeDamage(500);
  EXPECT_EQ(Role().BagCount(), 0);
  RunFor(2.0);
  ASSERT_TRUE(Click("DeathPanel/m_RespawnBtn").Ok);
  EXPECT_FALSE(Panel().CountdownRunning());
  EXPECT_EQ(Host.Count(16), 1);
  RunFor(30.0);  // no advert reported: the panel stays, long past the countdown
  EXPECT_TRUE(Panel().IsShown());
  EXPECT_EQ(Scene().Name(), "Rules");  // the menu was never asked for
  EXPECT_TRUE(ButtonsLive());

  engine::GameObject* point = Find("RespawnPoint");
  point->GetTransform().SetPosition({2, 3, 4});
  WatchAd();
  EXPECT_FALSE(Panel().IsShown());
  EXPECT_FALSE(Role().IsDeath());
  EXPECT_FLOAT_EQ(Role().HP(), 20);
  EXPECT_FLOAT_EQ(Role().Battery(), Role().MaxBattery() * 0.2f);
  const glm::vec3 at = Role().GetTransform().Position();  // a frame of falling since, at most
  EXPECT_EQ(glm::vec2(at.x, at.z), glm::vec2(2, 4));
  EXPECT_NEAR(at.y, 3.0f, 0.1f);
  EXPECT_EQ(Role().BagCount(), 0);
  // A second life, a second death: the panel plays again from the start.
  Role().SetBattery(0);
  EXPECT_TRUE(Panel().IsShown());  // fading in, and already in the way of touches
  EXPECT_FALSE(ButtonsLive());
}

class SaveQuestion : public testsupport::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(BeginGame());
  }
};

TEST_F(SaveQuestion, NoChangesNothingAndYesHidesTheQuestionBeforeSaving) {
  game::SaveGamePanel::Inst().SetActive(true);
  ASSERT_TRUE(Click("SaveGamePanel/m_NoBtn").Ok);
  EXPECT_FALSE(game::SaveGamePanel::Inst().IsShown());
  EXPECT_TRUE(Of("save").empty());
  EXPECT_FALSE(game::GameConfig::HasSave());

  game::SaveGamePanel::Inst().SetActive(true);
  Events.clear();
  ASSERT_TRUE(Click("SaveGamePanel/m_YesBtn").Ok);
  ASSERT_EQ(Events.size(), 2u);
  EXPECT_EQ(Events[0]["type"], "panel");
  EXPECT_EQ(Events[0]["show"], false);
  EXPECT_EQ(Events[1]["type"], "save");
  EXPECT_TRUE(game::GameConfig::HasSave());
}

TEST_F(SaveQuestion, TheOutcomeShowsOverTheGameWhileTheQuestionIsHidden) {
  auto drawn = [] {
    engine::ui::DrawList list;
    engine::ui::EventSystem::Find()->BuildDrawList(list);
    std::vector<std::string> texts;
    for (const engine::ui::DrawCommand& c : list.Commands)
      if (c.Type == engine::ui::DrawCommand::Kind::Text) texts.push_back(c.Text);
    return texts;
  };
  const std::string saved = game::GameConfig::GetLean("Save/Saved");
  ASSERT_TRUE(Run("save wait").Ok);
  EXPECT_FALSE(game::SaveGamePanel::Inst().IsShown());
  EXPECT_EQ(game::SaveGamePanel::Inst().StatusPhrase(), "Save/Saved");
  std::vector<std::string> texts = drawn();
  EXPECT_NE(std::find(texts.begin(), texts.end(), saved), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), game::GameConfig::GetLean("Save/Question")), texts.end());
  Game->RunFor(game::SaveGamePanel::StatusSeconds + 0.2);
  EXPECT_FALSE(game::SaveGamePanel::Inst().StatusShown());
  texts = drawn();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), saved), texts.end());
}

}  // namespace
