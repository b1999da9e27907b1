/*
 * Measures the game's screens at a chosen size and language and reports layout faults as JSON.
 * CheckLayouts puts a Checker on a running game; Run fills the game with long contents, brings up
 * one view after another and hands each to CheckView, which gathers what can be pressed and
 * compares rectangles in screen pixels. Text checks measure with the checker's own fonts and are
 * skipped when none could be read. The seen sets last for the whole run, so a finding that passes
 * through them is listed once, under the first view that showed it. LayoutReportText turns the
 * JSON into lines.
 */
#include "game/scenes/layout_check.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/font_atlas.h"
#include "engine/render/ui_draw.h"
#include "engine/services/services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/debug_console.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_type.h"
#include "game/core/scene_names.h"
#include "game/frontend/language_setting.h"
#include "game/frontend/settings_panel.h"
#include "game/player/tool_controller.h"
#include "game/scenes/headless_game.h"
#include "game/ui/death_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/station_name_tags.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {

using Json = nlohmann::json;

// Half a pixel of slack: rectangles that only touch, or rounding, are not faults.
constexpr float Slack = 0.5f;
// Pixels that must part the letters of two texts.
constexpr float TextGap = 2.0f;

// An axis-aligned rectangle. Min is the top left corner and Max the bottom right, since y grows
// downwards.
struct Box {
  glm::vec2 Min{0.0f}, Max{0.0f};  // screen pixels, y down
  glm::vec2 Size() const { return Max - Min; }
  // Boxes must cut into each other by more than Slack on both axes. If one ends at x = 100, a
  // neighbour starting at 99.5 only touches it, and one starting at 99.4 overlaps.
  bool Overlaps(const Box& o) const {
    return Min.x < o.Max.x - Slack && o.Min.x < Max.x - Slack && Min.y < o.Max.y - Slack && o.Min.y < Max.y - Slack;
  }
  // Up to half a pixel outside still passes: on a screen 1280 wide a right edge at 1280.5 is
  // inside, and one at 1281 is not.
  bool Inside(glm::vec2 screen) const {
    return Min.x >= -Slack && Min.y >= -Slack && Max.x <= screen.x + Slack && Max.y <= screen.y + Slack;
  }
};

// Writes position and size, not two corners, rounded to tenths. A box from (10, 20) to (110, 60)
// becomes [10, 20, 100, 40].
Json BoxJson(const Box& b) {
  auto r = [](float v) { return std::round(v * 10.0f) / 10.0f; };
  return Json::array({r(b.Min.x), r(b.Min.y), r(b.Size().x), r(b.Size().y)});
}

// A touch target or a widget on one view.
struct Target {
  // Either the widget's path or "touch:" and the control's name. It also serves as the key in the
  // seen sets, so two targets with the same name count as one there.
  std::string Name;
  Box Area;
  const engine::GameObject* Object = nullptr;  // null for a touch control
};

// Holds the state of a single check. The game is kept by reference and must outlive the checker,
// while the options are copied.
class Checker {
public:
  Checker(HeadlessGame& game, const LayoutCheckOptions& options) : m_Game(game), m_Options(options) {
    m_Fonts.LoadSystemFonts();
    // Every list is created up front, so a clean result shows empty lists and the push_back calls
    // below always find an array.
    m_Report = Json{{"screen", {options.Screen.x, options.Screen.y}},
                    {"language", options.Language},
                    {"touch", options.Touch},
                    {"views", Json::array()},
                    {"overlaps", Json::array()},
                    {"offscreen", Json::array()},
                    {"too_small", Json::array()},
                    {"clipped_texts", Json::array()},
                    {"texts_under_buttons", Json::array()},
                    {"texts_over_texts", Json::array()},
                    {"parts_over_buttons", Json::array()},
                    {"missing_phrases", Json::array()}};
    // The run goes on without fonts, because overlaps between targets, places off the screen and
    // small sizes need only rectangles.
    if (!m_Fonts.HasFonts()) m_Report["error"] = "no font could be read: texts cannot be measured";
  }

  Json Run();

private:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_Game.Step();
  }
  // The event system and the input kit each need the size: widgets and touch controls are placed
  // through different objects but compared in the same pixels. Run calls this again once the menu
  // has loaded, so the event system current by then is told as well.
  void ApplyScreen() {
    engine::ui::EventSystem::Current().SetScreenSize(m_Options.Screen);
    m_Game.Input().SetScreenSize(m_Options.Screen);
    m_Game.Input().SetTouchControlsShown(m_Options.Touch);
  }
  void CheckView(const std::string& view, engine::GameObject* scope, bool withTouchControls);
  void CheckTexts(engine::GameObject& root);
  void CheckTextsUnderButtons(const std::string& view, engine::GameObject& scope, const std::vector<Target>& targets);
  void CheckWorldLabels(const std::string& view, const std::vector<Target>& targets);
  void ReportLabel(const std::string& view, const std::string& label, const Box& area,
                   const std::vector<Target>& targets);
  void CheckPhrases();
  Box ScreenBox(const engine::ui::RectTransform& rect) const;

  HeadlessGame& m_Game;
  LayoutCheckOptions m_Options;
  engine::FontAtlas m_Fonts;
  engine::UiImageRegistry m_Images;
  Json m_Report;
  // Keyed by widget path and text, so a widget that later shows another text can be reported
  // again.
  std::set<std::string> m_ClippedSeen;
  // Keyed by name alone and shared by the target and the picture checks, so a button found by both
  // is listed once.
  std::set<std::string> m_OffscreenSeen;
  std::set<std::string> m_SmallSeen;
  // Shared by the checks on labels, on texts and on parts over buttons. The key is two names
  // joined by a line break, and their order matters.
  std::set<std::string> m_UnderSeen;
};

// Canvas rectangles have y pointing up, so the top edge is measured from the screen's height. On a
// screen 720 high with scale 2, a rect at (10, 20) of size (100, 50) becomes 200 by 100 pixels
// with its top at 720 - 70 * 2 = 580. Without a canvas the scale is 1.
Box Checker::ScreenBox(const engine::ui::RectTransform& rect) const {
  const engine::ui::Canvas* canvas = rect.RootCanvas();
  const float scale = canvas ? canvas->ScaleFactor(m_Options.Screen) : 1.0f;
  const engine::ui::Rect r = rect.CanvasRect();
  const glm::vec2 size = r.Size * scale;
  const glm::vec2 min(r.Min.x * scale, m_Options.Screen.y - (r.Min.y + r.Size.y) * scale);
  return {min, min + size};
}

// Drawn now: active, and no canvas group above it at opacity 0.
bool Shown(const engine::GameObject& object) {
  return object.ActiveInHierarchy() && engine::ui::CanvasGroup::EffectiveAlpha(object) > 0.0f;
}

void Checker::CheckView(const std::string& view, engine::GameObject* scope, bool withTouchControls) {
  // A null scope leaves the view out of "views", so a panel that could not be shown can be told
  // from one without faults.
  if (!scope) return;
  m_Report["views"].push_back(view);
  // The boxes are read right after this. The HUD is measured without a frame in between, so its
  // layouts must be brought up to date here.
  engine::ui::EventSystem::Current().RefreshLayouts();
  std::vector<Target> targets;
  std::vector<engine::ui::Selectable*> selectables;
  // The list keeps what the loop below drops as targets, because the check of button parts further
  // down goes through all of it with its own conditions.
  scope->GetComponentsInChildren<engine::ui::Selectable>(selectables, true);
  for (engine::ui::Selectable* s : selectables) {
    const engine::GameObject& object = s->GetGameObject();
    const auto* rect = object.GetComponent<engine::ui::RectTransform>();
    // What a finger can press: shown and taking input (display-only bars are no targets), and
    // not wholly under something else: a cover over a locked item or a panel over the HUD hides
    // it on purpose, while a button half under another is a fault to report.
    if (!rect || !s->Enabled() || !Shown(object) || !s->IsInteractable()) continue;
    engine::ui::Hit blocker;
    if (!engine::ui::EventSystem::Current().IsReachable(*s, &blocker)) {
      const auto* over =
          blocker.Target ? blocker.Target->GetGameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
      // Unreachable with no blocking rectangle to compare against: nothing can be measured, so it
      // is no target.
      if (!over) continue;
      const Box mine = ScreenBox(*rect), theirs = ScreenBox(*over);
      // Slack lets a cover be slightly short: a cover starting at x = 100.4 still hides a button
      // starting at 100. A button only partly covered stays in the list, so the pair can show up
      // as an overlap below.
      const bool covered = theirs.Min.x <= mine.Min.x + Slack && theirs.Min.y <= mine.Min.y + Slack &&
                           theirs.Max.x >= mine.Max.x - Slack && theirs.Max.y >= mine.Max.y - Slack;
      if (covered) continue;
    }
    targets.push_back({engine::ui::WidgetPath(object), ScreenBox(*rect), &object});
  }
  if (withTouchControls && m_Options.Touch) {
    const engine::InputKit& kit = m_Game.Input();
    for (const engine::TouchControl& c : kit.Controls()) {
      // With the look pad left out, widgets lying within its area are not reported as overlapping
      // it.
      if (!c.Visible || c.Type == engine::TouchControl::Kind::LookPad) continue;
      const engine::InputKit::ScreenArea a = kit.AreaOnScreen(c);
      // The area comes as centre and size: centre (100, 100) and size (80, 80) give the corners
      // (60, 60) and (140, 140). The null object keeps touch controls out of the parent test
      // below, so they are compared with every other target.
      targets.push_back({"touch:" + c.Name, {a.Center - a.Size * 0.5f, a.Center + a.Size * 0.5f}, nullptr});
    }
  }

  // Overlaps: two things a finger could mean at one spot (a widget inside another is one target).
  for (std::size_t i = 0; i < targets.size(); ++i)
    for (std::size_t j = i + 1; j < targets.size(); ++j) {
      const Target& a = targets[i];
      const Target& b = targets[j];
      // Nesting is tested both ways, since the list order does not say which of the two is the
      // parent.
      if (a.Object && b.Object &&
          (a.Object->GetTransform().IsChildOf(b.Object->GetTransform()) ||
           b.Object->GetTransform().IsChildOf(a.Object->GetTransform())))
        continue;
      // No seen set here: a pair that overlaps in several views is listed for each of them.
      if (a.Area.Overlaps(b.Area))
        m_Report["overlaps"].push_back(
            {{"view", view}, {"a", a.Name}, {"b", b.Name}, {"a_rect", BoxJson(a.Area)}, {"b_rect", BoxJson(b.Area)}});
    }

  // A tenth of the screen's shorter side: 72 pixels on 1280 by 720. With Slack, a side of 71.5
  // passes and one of 71.4 is too small.
  const float minSide = 0.1f * std::min(m_Options.Screen.x, m_Options.Screen.y);
  for (const Target& t : targets) {
    // The name is inserted only after the fault is found, so a widget that fits in one view can
    // still be reported in a later one.
    if (!t.Area.Inside(m_Options.Screen) && m_OffscreenSeen.insert(t.Name).second)
      m_Report["offscreen"].push_back({{"view", view}, {"widget", t.Name}, {"rect", BoxJson(t.Area)}});
    const glm::vec2 size = t.Area.Size();
    if (m_Options.Touch && std::min(size.x, size.y) < minSide - Slack && m_SmallSeen.insert(t.Name).second)
      m_Report["too_small"].push_back(
          {{"view", view}, {"widget", t.Name}, {"rect", BoxJson(t.Area)}, {"min_side", std::round(minSide)}});
  }

  // Pictures and texts on screen must be on the screen as well.
  std::vector<engine::ui::Graphic*> graphics;
  scope->GetComponentsInChildren<engine::ui::Graphic>(graphics, true);
  for (engine::ui::Graphic* g : graphics) {
    const engine::GameObject& object = g->GetGameObject();
    const auto* rect = object.GetComponent<engine::ui::RectTransform>();
    if (!rect || !g->Enabled() || !Shown(object) || g->Colour.a <= 0.0f) continue;
    // An empty text has a box but no letters, so its place does not matter.
    if (const auto* text = dynamic_cast<const engine::ui::Text*>(g); text && text->Value().empty()) continue;
    const Box box = ScreenBox(*rect);
    const std::string name = engine::ui::WidgetPath(object);
    if (!box.Inside(m_Options.Screen) && m_OffscreenSeen.insert(name).second)
      m_Report["offscreen"].push_back({{"view", view}, {"widget", name}, {"rect", BoxJson(box)}});
    // A part of one button (its icon, its label) over another button it does not wholly cover:
    // an unlock cover's advert mark half on the buy button under it reads as a part of that one.
    const engine::ui::Selectable* owner = nullptr;
    // Climbs from the parent to the nearest button above this picture or text; that button owns
    // the part.
    for (const engine::Transform* t = object.GetTransform().Parent(); t && !owner; t = t->Parent())
      owner = t->Owner().GetComponent<engine::ui::Selectable>();
    // Parts without an owner belong to no button, and a graphic that is itself a button is left to
    // the target checks above.
    if (!owner || object.GetComponent<engine::ui::Selectable>()) continue;
    for (const engine::ui::Selectable* other : selectables) {
      const engine::GameObject& otherObject = other->GetGameObject();
      const auto* otherRect = otherObject.GetComponent<engine::ui::RectTransform>();
      // Related buttons are skipped, since a part may well lie over a button nested with its
      // owner. Whether the other one is enabled is not asked: a disabled button that is shown
      // still counts.
      if (other == owner || !otherRect || !Shown(otherObject) ||
          otherObject.GetTransform().IsChildOf(owner->GetTransform()) ||
          owner->GetTransform().IsChildOf(otherObject.GetTransform()))
        continue;
      // A button wholly under the other one (a slider under an unlock cover) is hidden on purpose.
      const Box theirs = ScreenBox(*otherRect);
      const auto* ownerRect = owner->GetGameObject().GetComponent<engine::ui::RectTransform>();
      if (ownerRect) {
        const Box mine = ScreenBox(*ownerRect);
        if (theirs.Min.x <= mine.Min.x + Slack && theirs.Min.y <= mine.Min.y + Slack &&
            theirs.Max.x >= mine.Max.x - Slack && theirs.Max.y >= mine.Max.y - Slack)
          continue;
      }
      // A part that covers the other button completely is let through; only a partial cover is
      // reported.
      const bool hides = box.Min.x <= theirs.Min.x + Slack && box.Min.y <= theirs.Min.y + Slack &&
                         box.Max.x >= theirs.Max.x - Slack && box.Max.y >= theirs.Max.y - Slack;
      const std::string otherName = engine::ui::WidgetPath(otherObject);
      // The insert stands last, so a pair is remembered only when it is really reported.
      if (!box.Overlaps(theirs) || hides || !m_UnderSeen.insert(name + "\n" + otherName).second) continue;
      m_Report["parts_over_buttons"].push_back({{"view", view},
                                                {"part", name},
                                                {"button", otherName},
                                                {"part_rect", BoxJson(box)},
                                                {"button_rect", BoxJson(theirs)}});
    }
  }
  CheckTextsUnderButtons(view, *scope, targets);
  CheckTexts(*scope);
  // Run must pass exactly "HUD" for its first view, or the world labels go unchecked.
  if (view == "HUD") CheckWorldLabels(view, targets);
}

// A world label (a station's name plate, the HUD's target marker) over a button or a touch
// control is an overlap like any other: the label hides the button or reads as a part of it.
void Checker::ReportLabel(const std::string& view, const std::string& label, const Box& area,
                          const std::vector<Target>& targets) {
  // Unlike pairs of widgets, labels pass through m_UnderSeen. The marker is tried at many places,
  // and without this each of them could add an entry; the report keeps the rectangles of the first
  // hit.
  for (const Target& t : targets) {
    if (!area.Overlaps(t.Area) || !m_UnderSeen.insert(label + "\n" + t.Name).second) continue;
    m_Report["overlaps"].push_back(
        {{"view", view}, {"a", label}, {"b", t.Name}, {"a_rect", BoxJson(area)}, {"b_rect", BoxJson(t.Area)}});
  }
}

void Checker::CheckWorldLabels(const std::string& view, const std::vector<Target>& targets) {
  engine::Engine& engine = m_Game.Engine();
  engine::Scene* scene = engine.ActiveScene();
  // Without fonts the marker check is skipped along with the name plates.
  if (!scene || !m_Fonts.HasFonts()) return;
  // The name plates as the player meets them at the spawn, the stations in view.
  engine::GameObject* player = scene->FindObject(names::Player);
  // Each step of this chain may yield null. The plates are then skipped, but the marker is still
  // checked.
  ToolController* tools = player ? player->GetComponent<ToolController>() : nullptr;
  engine::Camera* camera = tools ? tools->m_Camera.Get() : nullptr;
  StationNameTags* tags = nullptr;
  for (const auto& object : scene->Objects())
    if (auto* t = object->GetComponent<StationNameTags>()) tags = t;
  if (camera && tags) {
    // The camera must use the same pixel size as the targets, or the plates would be placed for
    // another screen.
    camera->SetPixelSize(static_cast<int>(m_Options.Screen.x), static_cast<int>(m_Options.Screen.y));
    // Serves for placing the plates; their areas are read back from tags afterwards and nothing is
    // drawn here.
    engine::UiDrawList plates(m_Fonts, m_Images);
    plates.Begin(static_cast<int>(m_Options.Screen.x), static_cast<int>(m_Options.Screen.y));
    tags->Place(plates);
    for (const StationNameTags::Plate& p : tags->Plates())
      ReportLabel(view, "label:" + p.Station, {{p.Area.X, p.Area.Y}, {p.Area.Right(), p.Area.Bottom()}}, targets);
  }
  // The target marker wherever it can stand: round the border, and over the screen.
  if (!HudPanel::Exists()) return;
  HudPanel& hud = HudPanel::Inst();
  engine::GameObject* marker = engine::ui::FindWidgetObject(engine, "HudPanel/m_CG");
  if (!marker) return;
  // Moves the marker, then joins the boxes of all its parts into one, so an arrow or a text
  // sticking out counts too.
  auto place = [&](glm::vec3 viewport) {
    hud.PlaceMarker(viewport);
    std::vector<engine::ui::RectTransform*> parts;
    marker->GetComponentsInChildren<engine::ui::RectTransform>(parts, true);
    // Starts inside out, so the first part sets both corners. With no parts it stays that way and
    // overlaps nothing.
    Box all{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const engine::ui::RectTransform* part : parts) {
      const Box b = ScreenBox(*part);
      all = {glm::min(all.Min, b.Min), glm::max(all.Max, b.Max)};
    }
    ReportLabel(view, "label:marker", all, targets);
  };
  // 72 directions on a circle of radius 1 round the view's centre. Each point is outside the 0 to
  // 1 range: 0 degrees gives x = 1.5, and 45 degrees gives about 1.21 on both axes.
  for (int degrees = 0; degrees < 360; degrees += 5) {
    const engine::DetMath::SineCosine a = engine::DetMath::SinCos(glm::radians(static_cast<float>(degrees)));
    place({0.5f + a.Cos, 0.5f + a.Sin, 1.0f});
  }
  // An 11 by 11 grid in steps of a tenth, edges included: 121 more places, this time within the
  // view.
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) place({static_cast<float>(i) / 10.0f, static_cast<float>(j) / 10.0f, 1.0f});
}

// A text of its own (not a button's label) that a button partly covers: the button hides some of
// it (a price half under its buy button). One wholly under a button is covered on purpose (a
// locked line under its unlock cover). And any text whose letters run into another's.
void Checker::CheckTextsUnderButtons(const std::string& view, engine::GameObject& scope,
                                     const std::vector<Target>& targets) {
  if (!m_Fonts.HasFonts()) return;
  engine::UiDrawList measure(m_Fonts, m_Images);
  std::vector<engine::ui::Text*> texts;
  scope.GetComponentsInChildren<engine::ui::Text>(texts, true);
  // The letter boxes of the texts visited so far. Each new text is compared with the earlier ones
  // only, so a pair meets once per view.
  std::vector<std::pair<std::string, Box>> inks;
  for (engine::ui::Text* text : texts) {
    const engine::GameObject& object = text->GetGameObject();
    const auto* rect = object.GetComponent<engine::ui::RectTransform>();
    if (!rect || text->Value().empty() || !Shown(object) || text->Colour.a <= 0.0f) continue;
    bool label = false;
    // Starts at the text's own object, so a text that is itself a button counts as a label as
    // well.
    for (const engine::Transform* t = &object.GetTransform(); t && !label; t = t->Parent())
      label = t->Owner().GetComponent<engine::ui::Selectable>() != nullptr;
    // Where the letters are: the measured size inside the box, placed as the text is aligned.
    const Box box = ScreenBox(*rect);
    const engine::ui::Canvas* canvas = rect->RootCanvas();
    const float scale = canvas ? canvas->ScaleFactor(m_Options.Screen) : 1.0f;
    engine::TextStyle style;
    // The font size in screen pixels: size 20 on a canvas scaled by 1.5, with the rect's own scale
    // at 1, is measured at 30.
    style.Size = text->FontSize * scale * rect->ToCanvas().Scale.y;
    style.Style = text->Bold ? engine::FontStyle::Bold : engine::FontStyle::Regular;
    style.Wrap = text->Wrap;
    // Cut to the box, so a text too large for it does not count as running into its neighbours;
    // CheckTexts reports that case by itself.
    const glm::vec2 need =
        glm::min(measure.MeasureText(text->Value(), style, text->Wrap ? box.Size().x : 0.0f), box.Size());
    Box ink;
    // For a box from x = 100 to 300 and letters 80 wide, the left edge is 100 when aligned left,
    // 220 when aligned right and 160 when centred.
    ink.Min.x = text->Align == engine::ui::TextAlign::Left    ? box.Min.x
                : text->Align == engine::ui::TextAlign::Right ? box.Max.x - need.x
                                                              : (box.Min.x + box.Max.x - need.x) * 0.5f;
    // The same sums downwards; as y grows down, the top of the box is its Min.
    ink.Min.y = text->VerticalAlign == engine::ui::TextVerticalAlign::Top ? box.Min.y
                : text->VerticalAlign == engine::ui::TextVerticalAlign::Bottom
                    ? box.Max.y - need.y
                    : (box.Min.y + box.Max.y - need.y) * 0.5f;
    ink.Max = ink.Min + need;
    const std::string name = engine::ui::WidgetPath(object);
    // Letters over letters, or with no gap between them, a button's label included (an unlock
    // cover's word run into the name of the line it covers).
    for (const auto& [otherName, otherInk] : inks) {
      // Growing the earlier box by TextGap makes a near miss count. Overlaps takes Slack off
      // again, so after letters ending at x = 100 a text starting at 101.4 is reported and one
      // starting at 101.5 is not.
      const Box near{otherInk.Min - glm::vec2(TextGap), otherInk.Max + glm::vec2(TextGap)};
      if (!ink.Overlaps(near) || !m_UnderSeen.insert(otherName + "\n" + name).second) continue;
      m_Report["texts_over_texts"].push_back({{"view", view},
                                              {"text", name},
                                              {"under", otherName},
                                              {"text_rect", BoxJson(ink)},
                                              {"under_rect", BoxJson(otherInk)}});
    }
    inks.emplace_back(name, ink);
    // A label lies on its own button by design. It leaves only after being added to inks, so other
    // texts are still compared with it.
    if (label) continue;
    for (const Target& button : targets) {
      // Touch controls have no object and are skipped, so texts are compared with widgets only.
      if (!button.Object || !ink.Overlaps(button.Area)) continue;
      const bool whole = button.Area.Min.x <= ink.Min.x + Slack && button.Area.Min.y <= ink.Min.y + Slack &&
                         button.Area.Max.x >= ink.Max.x - Slack && button.Area.Max.y >= ink.Max.y - Slack;
      // The text comes first in the key and the button second, and fully hidden texts are never
      // remembered.
      if (whole || !m_UnderSeen.insert(name + "\n" + button.Name).second) continue;
      m_Report["texts_under_buttons"].push_back({{"view", view},
                                                 {"text", name},
                                                 {"button", button.Name},
                                                 {"text_rect", BoxJson(ink)},
                                                 {"button_rect", BoxJson(button.Area)}});
    }
  }
}

// Every text under root, shown or not (a hidden notice or row shows later with the same box).
void Checker::CheckTexts(engine::GameObject& root) {
  if (!m_Fonts.HasFonts()) return;
  engine::UiDrawList measure(m_Fonts, m_Images);
  std::vector<engine::ui::Text*> texts;
  root.GetComponentsInChildren<engine::ui::Text>(texts, true);
  for (engine::ui::Text* text : texts) {
    const engine::GameObject& object = text->GetGameObject();
    const auto* rect = object.GetComponent<engine::ui::RectTransform>();
    // There is deliberately no test for being shown, unlike in CheckTextsUnderButtons.
    if (!rect || text->Value().empty()) continue;
    const engine::ui::Canvas* canvas = rect->RootCanvas();
    const float scale = canvas ? canvas->ScaleFactor(m_Options.Screen) : 1.0f;
    const Box box = ScreenBox(*rect);
    engine::TextStyle style;
    style.Size = text->FontSize * scale * rect->ToCanvas().Scale.y;
    style.Style = text->Bold ? engine::FontStyle::Bold : engine::FontStyle::Regular;
    style.Wrap = text->Wrap;
    // A wrapped text is measured at the width of its box, so extra lines show up as too much
    // height; one that does not wrap is measured with width 0.
    const glm::vec2 need = measure.MeasureText(text->Value(), style, text->Wrap ? box.Size().x : 0.0f);
    // One pixel is allowed for rounding: in a box 100 wide, letters needing 101 pass and letters
    // needing 101.5 are reported.
    const bool tooWide = need.x > box.Size().x + 1.0f;
    const bool tooTall = need.y > box.Size().y + 1.0f;
    if (!tooWide && !tooTall) continue;
    const std::string name = engine::ui::WidgetPath(object);
    if (!m_ClippedSeen.insert(name + "\n" + text->Value()).second) continue;
    // These entries carry no view, so the widget's path is the only clue to where the text stands.
    m_Report["clipped_texts"].push_back({{"widget", name},
                                         {"text", text->Value()},
                                         {"box", {std::round(box.Size().x), std::round(box.Size().y)}},
                                         {"needs", {std::round(need.x), std::round(need.y)}}});
  }
}

// Phrase names the built layouts use that a table lacks.
void Checker::CheckPhrases() {
  engine::Localisation& lang = engine::Services::Get().Lang();
  // A set, so a phrase used by many texts is looked up once per call. Run calls this twice and
  // removes repeats between the calls itself.
  std::set<std::string> phrases;
  auto collect = [&phrases](const engine::Scene& scene) {
    for (const auto& object : scene.Objects())
      if (const auto* text = object->GetComponent<engine::ui::Text>(); text && !text->Phrase().empty())
        phrases.insert(text->Phrase());
  };
  engine::Engine& engine = m_Game.Engine();
  // Only the active and the persistent scene are read, so each scene has to be checked while it is
  // loaded.
  if (const engine::Scene* active = engine.ActiveScene()) collect(*active);
  collect(engine.PersistentScene());
  // Both tables are tested whatever language the run uses, so one run finds the gaps of either.
  for (const std::string& phrase : phrases)
    for (const char* table : {"en", "zh-Hans"})
      if (!lang.HasIn(table, phrase)) m_Report["missing_phrases"].push_back({{"phrase", phrase}, {"table", table}});
}

// Expects the digging scene to be running. The order matters: the HUD is measured first, then the
// panels one at a time, and the menu last, because loading it replaces the scene the others live
// in.
Json Checker::Run() {
  ApplyScreen();
  LanguageSetting::SetChoice(m_Options.Language);
  // Replaces the requested choice with the language the service reports, which tells more when the
  // choice was "System".
  m_Report["language"] = engine::Services::Get().Lang().Language();
  DebugConsole& console = m_Game.Console();
  // Longest contents: every ore in the bag, a large sum, the store button's depth.
  for (int t = 0; t < OreTypeCount; ++t) console.Execute("pickup " + std::string(OreTypeName(static_cast<OreType>(t))));
  console.Execute("addmoney 9999999");
  console.Execute("adddynamite 99");  // the action bar's tool buttons show once there is something to hold
  console.Execute("addlamp 99");
  console.Execute("upgrade Jetpack");  // and the jetpack's slot once it is bought
  // Lets the game take in the commands before anything is measured.
  Frames(2);
  // The caller's hook runs after the filling above, so it can still change those contents, and
  // before the HUD is measured.
  if (m_Options.Prepare) m_Options.Prepare(m_Game);
  // What shows only now and then, shown for the HUD's view (the game would set them back on
  // its next frame, so no frame runs before the view is measured).
  if (HudPanel::Exists()) HudPanel::Inst().SetDepth(-120);
  m_Game.Input().SetVisible(GameConfig::InputInteract, true);

  engine::GameObject* canvas = nullptr;
  if (HudPanel::Exists()) {
    // Climbs to the topmost parent, so the HUD view takes in everything under that root and not
    // just HudPanel. Without a HudPanel the scope stays null and CheckView skips the view.
    engine::Transform* root = &HudPanel::Inst().GetTransform();
    while (root->Parent()) root = root->Parent();
    canvas = &root->Owner();
  }
  CheckView("HUD", canvas, true);

  // Each panel as the game opens it.
  const std::pair<const char*, const char*> panels[] = {{"Settings", "SettingsPanel"},
                                                        {"Inventory", "InventoryPanel"},
                                                        {"Sell", "SellPanel"},
                                                        {"Workbench", "WorkbenchPanel"},
                                                        {"Store", "WorkbenchPanel (store)"},
                                                        {"Recharge", "RechargePanel"},
                                                        {"Save", "SaveGamePanel"},
                                                        {"Death", "DeathPanel"}};
  // The first string is the name ShowGamePanel knows, the second the name used in the report.
  // Workbench and Store are two states of one panel, hence the different view names.
  for (const auto& [name, view] : panels) {
    engine::GameObject* root = ShowGamePanel(name, true);
    Frames(60);  // fades and list layouts settle
    CheckView(view, root, false);
    // Closed and given 30 frames, so that a panel still fading out does not cover the next one.
    ShowGamePanel(name, false);
    Frames(30);
  }
  // Must run before the menu loads, while the digging scene is still the active one.
  CheckPhrases();

  // The menu, as the program starts.
  m_Game.Engine().LoadSceneAsync("MenuUI");
  // Waits at most 120 frames. If the menu is not there by then, the loop below is skipped and
  // "MainMenu" is missing from "views".
  for (int i = 0; i < 120 && (m_Game.Engine().IsLoading() || !m_Game.Engine().ActiveScene() ||
                              m_Game.Engine().ActiveScene()->Name() != "MenuUI");
       ++i)
    m_Game.Step();
  Frames(30);
  ApplyScreen();
  if (engine::Scene* menu = m_Game.Engine().ActiveScene(); menu && menu->Name() == "MenuUI")
    for (const auto& object : menu->Objects())
      if (!object->GetTransform().Parent() && object->GetComponent<engine::ui::Canvas>())
        CheckView("MainMenu", object.get(), false);
  CheckPhrases();
  std::set<std::string> seen;
  Json unique = Json::array();
  // The two CheckPhrases calls can report the same phrase and table. Equal entries have equal
  // dumps, so the dumped text serves as the key.
  for (const Json& m : m_Report["missing_phrases"])
    if (seen.insert(m.dump()).second) unique.push_back(m);
  m_Report["missing_phrases"] = unique;
  return m_Report;
}

}  // namespace

// Returns the panel's object for closing as well as for opening. Null means an unknown name or,
// for all but Settings, that no game scene is running; Run passes it on to CheckView and the
// "panel" command turns it into an error.
engine::GameObject* ShowGamePanel(std::string_view name, bool show) {
  auto shown = [](auto& panel) { return &panel.GetGameObject(); };
  if (name == "Settings") {
    SettingsPanel::Inst().SetActive(show);
    return shown(SettingsPanel::Inst());
  }
  if (!GameManager::Exists()) return nullptr;  // the rest belong to the game scene
  if (name == "Inventory") {
    InventoryPanel::Inst().SetActive(show);
    return shown(InventoryPanel::Inst());
  }
  if (name == "Sell") {
    SellPanel::Inst().SetActive(show, false);
    return shown(SellPanel::Inst());
  }
  if (name == "Workbench" || name == "Store") {
    // Both names drive the same panel, and the second argument picks the store. Closing should use
    // the name it was opened with, as Run does.
    WorkbenchPanel::Inst().SetActive(show, name == "Store");
    return shown(WorkbenchPanel::Inst());
  }
  if (name == "Recharge") {
    RechargePanel::Inst().SetActive(show);
    return shown(RechargePanel::Inst());
  }
  if (name == "Save") {
    SaveGamePanel::Inst().SetActive(show);
    return shown(SaveGamePanel::Inst());
  }
  if (name == "Death") {
    DeathPanel::Inst().SetActive(show, true);
    return shown(DeathPanel::Inst());
  }
  return nullptr;
}

void RegisterScreenCommands(DebugConsole& console) {
  console.Register("panel", [](const std::vector<std::string>& args) -> ConsoleResult {
    const char* usage = "usage: panel Settings|Inventory|Sell|Workbench|Store|Recharge|Save|Death [open|close]";
    // The last word may be left out: "panel Sell" opens the panel and "panel Sell close" closes
    // it. Any other third word gives the usage text.
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != "open" && args[2] != "close"))
      return {false, usage};
    const bool show = args.size() < 3 || args[2] == "open";
    if (!ShowGamePanel(args[1], show)) return {false, "no panel " + args[1] + " here; " + usage};
    return {true, args[1] + (show ? " open" : " closed")};
  });
  console.Register("language", [](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2 || (args[1] != "en" && args[1] != "zh-Hans" && args[1] != "System"))
      return {false, "usage: language en|zh-Hans|System"};
    LanguageSetting::SetChoice(args[1]);
    // Answers with the language now in use, so "language System" shows what the system choice led
    // to.
    return {true, engine::Services::Get().Lang().Language()};
  });
}

// The game is not put back afterwards: it ends in the menu with money, items and language changed,
// so do not play on with it.
nlohmann::json CheckLayouts(HeadlessGame& game, const LayoutCheckOptions& options) {
  Checker checker(game, options);
  return checker.Run();
}

// Gives one line per finding and an empty string when there is none. A missing list counts as
// empty, but the rectangles inside an entry are read with [], which on a const json needs the key
// to exist, so entries must have the shape Checker writes.
std::string LayoutReportText(const nlohmann::json& report) {
  std::string out;
  // Puts a space before the rectangle, so a value that is not an array adds nothing to the line,
  // not even a gap.
  auto rect = [](const Json& r) { return r.is_array() ? " " + r.dump() : std::string(); };
  for (const Json& o : report.value("overlaps", Json::array()))
    out += "overlap " + o.value("view", "") + ": " + o.value("a", "") + rect(o["a_rect"]) + " x " + o.value("b", "") +
           rect(o["b_rect"]) + "\n";
  for (const Json& o : report.value("offscreen", Json::array()))
    out += "offscreen " + o.value("view", "") + ": " + o.value("widget", "") + rect(o["rect"]) + "\n";
  for (const Json& o : report.value("too_small", Json::array()))
    out += "too small " + o.value("view", "") + ": " + o.value("widget", "") + rect(o["rect"]) + " (needs " +
           o["min_side"].dump() + ")\n";
  for (const Json& o : report.value("clipped_texts", Json::array()))
    out += "clipped: " + o.value("widget", "") + " \"" + o.value("text", "") + "\" box " + o["box"].dump() + " needs " +
           o["needs"].dump() + "\n";
  for (const Json& o : report.value("texts_under_buttons", Json::array()))
    out += "text under a button " + o.value("view", "") + ": " + o.value("text", "") + rect(o["text_rect"]) + " x " +
           o.value("button", "") + rect(o["button_rect"]) + "\n";
  for (const Json& o : report.value("texts_over_texts", Json::array()))
    out += "text over a text " + o.value("view", "") + ": " + o.value("text", "") + rect(o["text_rect"]) + " x " +
           o.value("under", "") + rect(o["under_rect"]) + "\n";
  for (const Json& o : report.value("parts_over_buttons", Json::array()))
    out += "a button's part over another button " + o.value("view", "") + ": " + o.value("part", "") +
           rect(o["part_rect"]) + " x " + o.value("button", "") + rect(o["button_rect"]) + "\n";
  for (const Json& o : report.value("missing_phrases", Json::array()))
    out += "missing phrase: " + o.value("phrase", "") + " in " + o.value("table", "") + "\n";
  // The key exists only when no font was read. The line then warns that a lack of text findings
  // proves nothing.
  if (report.contains("error")) out += "error: " + report.value("error", "") + "\n";
  return out;
}

}  // namespace game
