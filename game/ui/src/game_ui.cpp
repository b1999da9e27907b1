/*
 * Turns layout documents into the game's widget tree and gives the debug console commands to drive
 * it. A layout builder calls back through a hook for the nodes it builds, and the hook reads the
 * node's "component" name, adds the matching component and copies the node's "props" into it.
 * BuildGameUi makes the canvas first, then the panel files its root lists, and last hands the
 * scene references to the panels it finds. The document is shared because hooks and row templates
 * hold on to it after the building function has returned. The console commands keep no widgets and
 * look them up by path on each call.
 */
#include "game/ui/game_ui.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/parse_number.h"
#include "engine/services/paths.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_loader.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/core/debug_console.h"
#include "game/ui/action_bar.h"
#include "game/ui/advert_overlay.h"
#include "game/ui/death_panel.h"
#include "game/ui/desktop_hud.h"
#include "game/ui/guide_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/money_label.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/shop_item.h"
#include "game/ui/tips_panel.h"
#include "game/ui/ui_animator.h"
#include "game/ui/upgrade_item.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {

using Json = nlohmann::json;

// The lambda captures both arguments by value, so a copy of the hook inside a row template keeps
// the document alive and still knows the caller's extra components. Capturing by reference would
// leave it dangling once BuildUiLayout returns.
engine::ui::NodeHook HookFor(const std::shared_ptr<const engine::ui::LayoutDocument>& document,
                             const UiComponentHook& more) {
  return [document, more](engine::GameObject& object, const Json& node) {
    AttachUiComponent(document, object, node, more);
  };
}

// A component the object already has is reused, not doubled, and the caller then writes the
// layout's props over its fields.
template <class T>
T* Add(engine::GameObject& object) {
  T* existing = object.GetComponent<T>();
  return existing ? existing : object.AddComponent<T>();
}

// props values of the right type, else the default (and a log line).
struct Props {
  // Both members are references, so a Props is for use on the spot: the node and the name must
  // outlive it.
  const Json& Node;
  const std::string& Where;

  // A missing key is normal and silent; a key with the wrong type is logged. In both cases the
  // caller's fallback comes back, so passing a field's present value leaves that field as it was.
  template <class T>
  T Get(const char* key, T fallback) const {
    auto it = Node.find(key);
    if (it == Node.end()) return fallback;
    bool ok = false;
    // bool has to be tested before the arithmetic case, since is_arithmetic is true for bool too
    // and would ask for a number where the layout has true or false. An int accepts any JSON
    // number, so 2.7 is read as 2.
    if constexpr (std::is_same_v<T, bool>)
      ok = it->is_boolean();
    else if constexpr (std::is_arithmetic_v<T>)
      ok = it->is_number();
    else
      ok = it->is_string();
    if (!ok) {
      engine::Log::Line(Where, ": props.", key, " has the wrong type");
      return fallback;
    }
    return it->template get<T>();
  }
  template <class T>
  std::vector<T> List(const char* key) const {
    std::vector<T> out;
    auto it = Node.find(key);
    if (it == Node.end()) return out;
    if (!it->is_array()) {
      engine::Log::Line(Where, ": props.", key, " is not a list");
      return out;
    }
    for (const Json& v : *it) {
      // An entry of the wrong type is dropped without a log line and the later ones move up: [10,
      // "a", 30] read as ints gives {10, 30}. Callers that index the list by level depend on its
      // order, so a dropped entry shifts every one after it.
      if constexpr (std::is_arithmetic_v<T>) {
        if (!v.is_number()) continue;
      } else {
        if (!v.is_string()) continue;
      }
      out.push_back(v.get<T>());
    }
    return out;
  }
  glm::vec2 Vec2(const char* key, glm::vec2 fallback) const {
    auto it = Node.find(key);
    if (it == Node.end()) return fallback;
    // It is all or nothing: [5] or [5, "a"] gives the whole fallback, never the 5 joined with the
    // fallback's y.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
      engine::Log::Line(Where, ": props.", key, " is not [x, y]");
      return fallback;
    }
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
  }
};

// Each key of the object is a state name and its value that state's settings. A state read here
// replaces one of the same name whole, while states with other names stay.
void ReadAnimator(UiAnimator& animator, const Json& states, const std::string& where) {
  if (!states.is_object()) return;
  for (auto it = states.begin(); it != states.end(); ++it) {
    if (!it->is_object()) continue;
    Props p{*it, where};
    // A fresh state supplies the fallbacks, so a layout only writes what differs: {"alphaFrom": 0}
    // alone means opacity 0 to 1, scale 1 throughout and a duration of 0.
    UiAnimationState s;
    s.Target = p.Get<std::string>("target", "");
    s.ScaleFrom = p.Vec2("scaleFrom", s.ScaleFrom);
    s.ScaleTo = p.Vec2("scaleTo", s.ScaleTo);
    s.AlphaFrom = p.Get<float>("alphaFrom", s.AlphaFrom);
    s.AlphaTo = p.Get<float>("alphaTo", s.AlphaTo);
    s.Duration = p.Get<float>("duration", s.Duration);
    animator.States[it.key()] = s;
  }
}

// Makes the template a list panel builds its rows from. It uses the same hook as the page, so a
// row node's "component" is resolved by the same rules. A missing name is logged here, and the
// template is still requested with it.
engine::ObjectTemplate RowTemplate(const std::shared_ptr<const engine::ui::LayoutDocument>& document,
                                   const UiComponentHook& more, const Props& props, const std::string& where) {
  const std::string name = props.Get<std::string>("itemTemplate", "");
  if (name.empty()) engine::Log::Line(where, ": props.itemTemplate names no row template");
  return engine::ui::LayoutBuilder(document, HookFor(document, more)).MakeTemplate(name);
}

}  // namespace

// Runs for one node of the layout. A node without "component" is a plain widget and is left alone;
// a bad or unknown name costs a log line and the object stays without the component, so one
// mistake does not stop the rest of the layout.
void AttachUiComponent(const std::shared_ptr<const engine::ui::LayoutDocument>& document, engine::GameObject& object,
                       const Json& node, const UiComponentHook& more) {
  auto componentKey = node.find("component");
  if (componentKey == node.end()) return;
  const std::string where = document->Name() + ": " + object.Name();
  if (!componentKey->is_string()) {
    engine::Log::Line(where, ": 'component' is not a name");
    return;
  }
  const std::string& component = componentKey->get_ref<const std::string&>();
  // This must live as long as props, which may refer to it. Being const like the node, it lets the
  // choice below yield a reference to one of the two instead of a copy.
  const Json noProps = Json::object();
  auto propsKey = node.find("props");
  const Json& propsNode = propsKey != node.end() && propsKey->is_object() ? *propsKey : noProps;
  Props props{propsNode, where};

  if (component == "HudPanel") {
    Add<HudPanel>(object);
  } else if (component == "TipsPanel") {
    TipsPanel* tips = Add<TipsPanel>(object);
    // The field's own value is the fallback throughout, so the defaults in the class hold for
    // whatever the scene does not override.
    tips->m_FindNewOreBeginPos = props.Vec2("findNewOreBeginPos", tips->m_FindNewOreBeginPos);
    tips->m_FindNewOreShowPosY = props.Get<float>("findNewOreShowPosY", tips->m_FindNewOreShowPosY);
    tips->m_FindNewOreHidePosY = props.Get<float>("findNewOreHidePosY", tips->m_FindNewOreHidePosY);
    tips->m_PickUpOreBeginPos = props.Vec2("pickUpOreBeginPos", tips->m_PickUpOreBeginPos);
    tips->m_PickUpOreShowPosY = props.Get<float>("pickUpOreShowPosY", tips->m_PickUpOreShowPosY);
    tips->m_PickUpOreHidePosY = props.Get<float>("pickUpOreHidePosY", tips->m_PickUpOreHidePosY);
  } else if (component == "ActionBar") {
    Add<ActionBar>(object);
  } else if (component == "MoneyLabel") {
    Add<MoneyLabel>(object);
  } else if (component == "SellPanel") {
    Add<SellPanel>(object)->m_ItemTemplate = RowTemplate(document, more, props, where);
  } else if (component == "SellItem") {
    Add<SellItem>(object);
  } else if (component == "InventoryPanel") {
    Add<InventoryPanel>(object)->m_ItemTemplate = RowTemplate(document, more, props, where);
  } else if (component == "InventoryItem") {
    Add<InventoryItem>(object);
  } else if (component == "WorkbenchPanel") {
    Add<WorkbenchPanel>(object);
  } else if (component == "ShopItem") {
    ShopItem* item = Add<ShopItem>(object);
    const std::string type = props.Get<std::string>("type", "Dynamite");
    // An unknown type name is logged and the item keeps the type it already had; the remaining
    // props are still read.
    if (std::optional<ShopItemType> t = ShopItemTypeFromName(type))
      item->m_Type = *t;
    else
      engine::Log::Line(where, ": no shop item type '", type, "'");
    item->m_NeedUnlock = props.Get<bool>("needUnlock", false);
  } else if (component == "UpgradeItem") {
    UpgradeItem* item = Add<UpgradeItem>(object);
    const std::string type = props.Get<std::string>("type", "Shovel");
    if (std::optional<UpgradeType> t = UpgradeTypeFromName(type))
      item->m_Type = *t;
    else
      engine::Log::Line(where, ": no upgrade type '", type, "'");
    item->m_Prices = props.List<int>("prices");
    item->m_LevelNames = props.List<std::string>("levelNames");
    // Seven levels have six steps between them, hence one price fewer than names. With only four
    // prices the last one leads from level 4 to 5, and there is none for level 5 onwards. Longer
    // lists pass without a log line.
    if (item->m_Prices.size() < static_cast<std::size_t>(UpgradeItem::MaxLevel - 1) ||
        item->m_LevelNames.size() < static_cast<std::size_t>(UpgradeItem::MaxLevel))
      engine::Log::Line(where,
                        ": an upgrade line needs 6 prices and 7 level names; the missing levels cannot be bought");
    item->m_NeedUnlock = props.Get<bool>("needUnlock", false);
  } else if (component == "RechargePanel") {
    Add<RechargePanel>(object);
  } else if (component == "RechargeItem") {
    Add<RechargeItem>(object)->m_Index = props.Get<int>("index", 0);
  } else if (component == "DeathPanel") {
    // The animator and its states are set up before the panel is added, so the panel finds both on
    // its object from the start.
    UiAnimator* animator = Add<UiAnimator>(object);
    if (auto states = propsNode.find("animator"); states != propsNode.end()) ReadAnimator(*animator, *states, where);
    Add<DeathPanel>(object);
  } else if (component == "SaveGamePanel") {
    Add<SaveGamePanel>(object);
  } else if (component == "DesktopHud") {
    DesktopHud* hud = Add<DesktopHud>(object);
    engine::ui::LayoutBuilder builder(document, HookFor(document, more));
    hud->m_HintTemplate = builder.MakeTemplate(props.Get<std::string>("hintTemplate", "KeyHint"));
    hud->m_ArrowTemplate = builder.MakeTemplate(props.Get<std::string>("arrowTemplate", "TipsArrow"));
    hud->m_ArrowTarget = props.Get<std::string>("arrowTarget", hud->m_ArrowTarget);
    // DesktopHud::Start keeps a pointer to each hint, so the list must be complete before Start
    // runs and must not grow afterwards. A hint whose key or pad text is empty has its label
    // hidden while that device is in use.
    if (auto hints = propsNode.find("hints"); hints != propsNode.end() && hints->is_array()) {
      for (const Json& h : *hints) {
        if (!h.is_object()) continue;
        Props hint{h, where};
        hud->m_Hints.push_back(
            {hint.Get<std::string>("target", ""), hint.Get<std::string>("key", ""), hint.Get<std::string>("pad", "")});
      }
    }
  } else if (component == "GuidePanel") {
    Add<GuidePanel>(object);
  } else if (component == "AdvertOverlay") {
    // The caller's hook is asked last, so it can add component names but not replace the ones
    // above. It returns true when it took the name; otherwise, or without a hook, the name is
    // logged as unknown.
    Add<AdvertOverlay>(object);
  } else if (!more || !more(object, component, propsNode)) {
    engine::Log::Line(where, ": no component named '", component, "'");
  }
}

// Builds one layout file under parent; file is relative to the ui folder, so "shop.json" loads
// "ui/shop.json". A file that cannot be loaded is logged and gives null, which callers may ignore
// when they can do without it.
engine::GameObject* BuildUiLayout(engine::Scene& scene, const std::string& file, engine::Transform* parent,
                                  const UiComponentHook& more) {
  std::string error;
  std::optional<engine::ui::LayoutDocument> doc = engine::ui::LayoutDocument::LoadAsset("ui/" + file, &error);
  if (!doc) {
    engine::Log::Line("Layout not used: ", error);
    return nullptr;
  }
  auto shared = std::make_shared<const engine::ui::LayoutDocument>(std::move(*doc));
  return engine::ui::LayoutBuilder(shared, HookFor(shared, more)).Build(scene, parent);
}

void BuildGameUi(engine::Scene& scene, const GameUiRefs& refs) {
  engine::ui::EventSystem::Current();

  std::string error;
  std::optional<engine::ui::LayoutDocument> doc = engine::ui::LayoutDocument::LoadAsset("ui/game_ui.json", &error);
  engine::GameObject* canvas = nullptr;
  std::vector<std::string> panels;
  if (doc) {
    auto shared = std::make_shared<const engine::ui::LayoutDocument>(std::move(*doc));
    canvas = engine::ui::LayoutBuilder(shared, HookFor(shared, {})).Build(scene);
    const Json& root = shared->Root();
    if (auto props = root.find("props"); props != root.end() && props->is_object())
      panels = Props{*props, shared->Name()}.List<std::string>("panels");
  } else {
    engine::Log::Line("Layout not used: ", error, "; the game's panels go on a bare canvas");
  }
  if (!canvas) {
    canvas = scene.CreateObject("GameCanvas");
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
  }
  // A panel file that fails to load is logged and skipped, and the rest are still built.
  for (const std::string& file : panels) BuildUiLayout(scene, file, &canvas->GetTransform());

  // These lookups have to follow the loop above, since the panels may come from the files it
  // builds. A panel the layout does not have is passed over, and its references go unused.
  if (HudPanel* hud = canvas->GetComponentInChildren<HudPanel>(true)) {
    hud->m_TargetTrans = refs.MarkerTarget;
    hud->m_Cam = refs.ViewportProjection;
    hud->m_OpenSettings = refs.OpenSettings;
  }
  if (DeathPanel* death = canvas->GetComponentInChildren<DeathPanel>(true)) death->m_RespawnTrams = refs.RespawnPoint;
  if (ActionBar* bar = canvas->GetComponentInChildren<ActionBar>(true)) bar->m_Input = refs.Input;
}

namespace {

ConsoleResult Fail(std::string text) { return {false, std::move(text)}; }

// The selectable at a path, if a touch at its centre would reach it and it takes input.
ConsoleResult Reach(const std::string& path, engine::ui::Selectable*& out) {
  // The checks run from the most basic to the most specific, so the message names the first thing
  // in the way: a greyed button behind a panel is reported as covered, not as not interactable.
  // out is written only on success.
  engine::Engine& engine = engine::Engine::Get();
  engine::GameObject* object = engine::ui::FindWidgetObject(engine, path);
  if (!object) return Fail("no widget " + path);
  engine::ui::Selectable* selectable = object->GetComponent<engine::ui::Selectable>();
  if (!selectable) return Fail(path + " takes no input");
  if (!object->ActiveInHierarchy()) return Fail(path + " is hidden");
  engine::ui::Hit blocker;
  if (!engine::ui::EventSystem::Current().IsReachable(*selectable, &blocker)) {
    // With no blocker nothing lies on top, so the widget's own group must be what lets the touch
    // fall through.
    if (!blocker.Target) return Fail(path + " cannot be touched (its panel lets touches through)");
    return Fail(path + " is covered by " + engine::ui::WidgetPath(blocker.Target->GetGameObject()));
  }
  if (!selectable->IsInteractable()) return Fail(path + " is not interactable");
  out = selectable;
  // The default result has to count as Ok, because callers use out only when r.Ok holds.
  return {};
}

}  // namespace

// In every command args[0] is the command's own name, so a size of 2 means one argument. The
// lambdas capture nothing, so they stay valid when the scene and its widgets are replaced.
void RegisterUiCommands(DebugConsole& console) {
  console.Register("click", [](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2) return Fail("usage: click <Panel/Widget>");
    engine::ui::Selectable* selectable = nullptr;
    if (ConsoleResult r = Reach(args[1], selectable); !r.Ok) return r;
    // The click goes straight to the widget and skips the pointer's own hit test, so the Reach
    // call above is what keeps the command from pressing something a player could not.
    selectable->OnPointerClick();
    return {true, "clicked " + args[1]};
  });
  console.Register("slide", [](const std::vector<std::string>& args) -> ConsoleResult {
    float value = 0.0f;
    if (args.size() != 3) return Fail("usage: slide <Panel/Slider> <value>");
    if (!engine::ParseFloat(args[2], value)) return Fail("usage: slide <Panel/Slider> <value>");
    engine::ui::Selectable* selectable = nullptr;
    if (ConsoleResult r = Reach(args[1], selectable); !r.Ok) return r;
    auto* slider = dynamic_cast<engine::ui::Slider*>(selectable);
    if (!slider) return Fail(args[1] + " is not a slider");
    slider->SetValue(value);
    // The value is read back from the slider, so the reply tells what it holds now and not what
    // was asked for.
    return {true, args[1] + " = " + std::to_string(slider->Value())};
  });
  console.Register("uinav", [](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2) return Fail("usage: uinav <up|down|left|right|submit|cancel>");
    engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
    const std::string& what = args[1];
    bool taken = false;
    if (what == "up")
      taken = events.FeedNavigate(engine::ui::Direction::Up);
    else if (what == "down")
      taken = events.FeedNavigate(engine::ui::Direction::Down);
    else if (what == "left")
      taken = events.FeedNavigate(engine::ui::Direction::Left);
    else if (what == "right")
      taken = events.FeedNavigate(engine::ui::Direction::Right);
    else if (what == "submit")
      taken = events.FeedSubmit();
    else if (what == "cancel")
      taken = events.FeedCancel();
    else
      return Fail("usage: uinav <up|down|left|right|submit|cancel>");
    // Read after the input was fed, so the reply names the widget selected as a result. An input
    // nobody took still counts as a successful command; scripts must look for "taken" or "not
    // taken" in the text.
    engine::ui::Selectable* selected = events.Selected();
    return {true, std::string(taken ? "taken" : "not taken") +
                      (selected ? ", selected " + engine::ui::WidgetPath(selected->GetGameObject()) : "")};
  });
  console.Register("uirect", [](const std::vector<std::string>& args) -> ConsoleResult {
    // Where a widget is laid out now for the screen it is drawn on: "x y width height" in pixels.
    if (args.size() != 2) return Fail("usage: uirect <Panel/Widget>");
    // Unlike click, this does not ask whether the widget is shown or reachable, so hidden ones can
    // be measured too. A failed lookup passes null down the chain, and one check below answers for
    // all of them.
    engine::GameObject* object = engine::ui::FindWidgetObject(engine::Engine::Get(), args[1]);
    const auto* rect = object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
    const engine::ui::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
    engine::ui::EventSystem* widgets = engine::ui::EventSystem::Find();
    if (!canvas || !widgets) return Fail("no widget " + args[1]);
    const engine::ui::Rect r = rect->CanvasRect();
    // Canvas y grows upwards and pixel y downwards, so the top left corner takes Max().y and the
    // bottom right takes Min.y; swapping them would make the height negative.
    const glm::vec2 topLeft = widgets->ToPixels(*canvas, {r.Min.x, r.Max().y});
    const glm::vec2 bottomRight = widgets->ToPixels(*canvas, {r.Max().x, r.Min.y});
    auto whole = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    // Position and size are rounded separately: a left edge at 100.4 and a right edge at 300.6
    // print x 100 and width 200, although the right edge alone would round to 301.
    return {true, whole(topLeft.x) + " " + whole(topLeft.y) + " " + whole(bottomRight.x - topLeft.x) + " " +
                      whole(bottomRight.y - topLeft.y)};
  });
  console.Register("uitext", [](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 2) return Fail("usage: uitext <Panel/Text>");
    engine::GameObject* object = engine::ui::FindWidgetObject(engine::Engine::Get(), args[1]);
    engine::ui::Text* text = object ? object->GetComponent<engine::ui::Text>() : nullptr;
    if (!text) return Fail("no text " + args[1]);
    // An empty text is a success with an empty reply, which differs from the failure for a path
    // that has no text.
    return {true, text->Value()};
  });
}

// Each Exists() guards the Inst() after it, so a scene without a panel counts that panel as not
// shown. The guide, the notices and the advert overlay are not asked. A new panel that should
// count must be added here by hand.
bool AnyGamePanelShown() {
  return (SellPanel::Exists() && SellPanel::Inst().IsShown()) ||
         (WorkbenchPanel::Exists() && WorkbenchPanel::Inst().IsShown()) ||
         (SaveGamePanel::Exists() && SaveGamePanel::Inst().IsShown()) ||
         (DeathPanel::Exists() && DeathPanel::Inst().IsShown()) ||
         (InventoryPanel::Exists() && InventoryPanel::Inst().IsShown()) ||
         (RechargePanel::Exists() && RechargePanel::Inst().IsShown());
}

}  // namespace game
