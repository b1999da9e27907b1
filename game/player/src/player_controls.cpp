#include "game/player/player_controls.h"

#include "game/core/game_config.h"

namespace game {

void SetUpPlayerControls(engine::InputKit& kit) {
  using engine::Key;
  using engine::TouchControl;
  using Kind = TouchControl::Kind;
  // Reference layout of 1920 x 1080, origin at the bottom left: the stick under the left thumb,
  // the look pad over the right half with the buttons on top of it under the right thumb.
  kit.SetReferenceSize({1920.0f, 1080.0f});
  auto control = [&kit](const char* name, Kind kind, glm::vec2 center, glm::vec2 size) -> TouchControl& {
    TouchControl c;
    c.Name = name;
    c.Type = kind;
    c.Area = engine::Rect{center, size};
    return kit.AddControl(std::move(c));
  };
  TouchControl& stick = control("MoveStick", Kind::Stick, {270.0f, 270.0f}, {380.0f, 380.0f});
  stick.AxisX = "Horizontal";
  stick.AxisY = "Vertical";
  stick.Radius = 130.0f;
  control(GameConfig::InputTouchPad, Kind::LookPad, {1440.0f, 540.0f}, {960.0f, 1080.0f}).Stretch = true;
  auto button = [&control](const char* name, glm::vec2 center, float size) {
    control(name, Kind::Button, center, {size, size});
  };
  // The right thumb's cluster keeps clear of the HUD's buttons in the top-right corner; every
  // control's shorter side is over a tenth of the screen's height (a fingertip on a phone).
  button(GameConfig::InputShoot, {1630.0f, 300.0f}, ShootButtonSize);
  button("Jump", {1810.0f, 130.0f}, 150.0f);
  button("Sprint", {560.0f, 420.0f}, 130.0f);  // above the stick's right, clear of the tool strip
  button(GameConfig::InputInteract, {1400.0f, 520.0f}, 150.0f);
  button(GameConfig::InputDynamite, {1810.0f, 330.0f}, 130.0f);
  button(GameConfig::InputLamp, {1810.0f, 490.0f}, 130.0f);
  // The Interact button shows only while a station is aimed at.
  kit.SetVisible(GameConfig::InputInteract, false);

  kit.BindKeyAxis(Key::D, "Horizontal", 1.0f);
  kit.BindKeyAxis(Key::A, "Horizontal", -1.0f);
  kit.BindKeyAxis(Key::W, "Vertical", 1.0f);
  kit.BindKeyAxis(Key::S, "Vertical", -1.0f);
  kit.BindMouseLook("LookHor", "LookVer");
  kit.BindMouseButton(engine::MouseButton::Left, GameConfig::InputShoot);
  kit.BindKey(Key::E, GameConfig::InputInteract);
  kit.BindKey(Key::Num1, GameConfig::InputDynamite);
  kit.BindKey(Key::Num2, GameConfig::InputLamp);
  kit.BindKey(Key::Space, "Jump");
  kit.BindKey(Key::LeftShift, "Sprint");
  // The HUD's buttons (the desktop HUD presses them).
  kit.BindKey(Key::Tab, "Bag");
  kit.BindKey(Key::I, "Bag");
  kit.BindKey(Key::B, "Store");
  kit.BindKey(Key::M, "MoneyPacks");
  kit.BindKey(Key::N, "FreeMoney");
  kit.BindKey(Key::Q, "ContinuousDig");
  kit.BindKey(Key::R, "AutoDig");
  kit.BindKey(Key::F1, "SkipGuide");  // the first-run guide's skip button

  using engine::PadAxis;
  using engine::PadButton;
  kit.BindPadAxis(PadAxis::LeftX, "Horizontal");
  kit.BindPadAxis(PadAxis::LeftY, "Vertical", -1.0f);  // pad sticks read down as positive
  kit.BindPadAxis(PadAxis::RightX, "LookHor", kit.PadLookRate);
  kit.BindPadAxis(PadAxis::RightY, "LookVer", -kit.PadLookRate);
  kit.BindPadButton(PadButton::RightShoulder, GameConfig::InputShoot);
  kit.BindPadButton(PadButton::South, "Jump");
  kit.BindPadButton(PadButton::West, GameConfig::InputInteract);
  kit.BindPadButton(PadButton::LeftStick, "Sprint");
  kit.BindPadButton(PadButton::LeftShoulder, GameConfig::InputDynamite);
  kit.BindPadButton(PadButton::North, GameConfig::InputLamp);
  kit.BindPadButton(PadButton::Back, "Bag");
  kit.BindPadButton(PadButton::DPadUp, "Store");
  kit.BindPadButton(PadButton::DPadDown, "MoneyPacks");
  kit.BindPadButton(PadButton::RightStick, "FreeMoney");
  kit.BindPadButton(PadButton::DPadLeft, "ContinuousDig");
  kit.BindPadButton(PadButton::DPadRight, "AutoDig");
  kit.BindPadButton(PadButton::East, "SkipGuide");
  PlayerControls::Use(&kit);
}

}  // namespace game
