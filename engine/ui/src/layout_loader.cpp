/*
 * Turns JSON layout documents into trees of UI objects. LayoutDocument checks the outer shape of
 * the text and hands out its templates; LayoutBuilder expands template uses into plain nodes,
 * creates an object for each and fills in its components. A node is handled in a fixed order: its
 * own sections, its children, references to descendants, the hook, then the active flag, since
 * later steps need what earlier ones made. Many mistakes in a layout become warnings, and the
 * field concerned keeps its former value.
 */
#include "engine/ui/layout_loader.h"

#include <map>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/assets.h"
#include "engine/services/files.h"
#include "engine/services/json_limits.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine::ui {
namespace {

using Json = nlohmann::json;

constexpr int MaxLayoutDepth = 48;    // nesting of the JSON text
constexpr int MaxTemplateDepth = 16;  // templates using templates
// 4 shifted left by 20 bits is 4,194,304 bytes, the limit for files and assets alike.
constexpr std::size_t MaxLayoutBytes = 4u << 20;

// Serves warnings alone: an unlisted key is reported but stays in the node that the hook receives.
// "component", "props" and "comment" are listed although Populate does not read them. A key newly
// read there belongs here too.
const std::set<std::string, std::less<>>& NodeKeys() {
  static const std::set<std::string, std::less<>> keys{
      "name",   "active",   "anchor", "anchorMin", "anchorMax", "pivot",  "pos",    "size",
      "scale",  "canvas",   "group",  "image",     "text",      "button", "toggle", "slider",
      "layout", "children", "use",    "set",       "component", "props",  "comment"};
  return keys;
}

// The fields known in a section, to be kept in step with what Populate reads.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>>& SectionKeys() {
  static const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> keys{
      {"canvas", {"referenceSize", "match", "sortOrder"}},
      {"group", {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups", "modal", "cancel", "firstSelected"}},
      {"image", {"sprite", "colour", "fill", "fillOrigin", "fillAmount", "clockwise", "raycast"}},
      {"text", {"text", "phrase", "size", "colour", "align", "valign", "bold", "wrap", "raycast"}},
      {"button", {"interactable", "target", "navigable"}},
      {"toggle", {"on", "checkmark", "interactable", "target", "navigable"}},
      {"slider", {"min", "max", "value", "whole", "step", "fill", "handle", "interactable", "target", "navigable"}},
      {"layout", {"spacing", "padding", "controlWidth", "alignment", "fitHeight", "enabled"}},
  };
  return keys;
}

// Fractions of the parent's rectangle, with y growing upwards. Equal Min and Max on an axis pin to
// a point; 0 and 1 span it.
struct Anchor {
  glm::vec2 Min, Max;
};

// "top-stretch" for example has x from 0 to 1 and y at 1, the full width along the top edge. Both
// spellings of "centre" work on their own, but "centre-stretch" has just the one.
const std::map<std::string, Anchor, std::less<>>& AnchorPresets() {
  static const std::map<std::string, Anchor, std::less<>> presets{
      {"centre", {{0.5f, 0.5f}, {0.5f, 0.5f}}},         {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}}},
      {"stretch", {{0.0f, 0.0f}, {1.0f, 1.0f}}},        {"top", {{0.5f, 1.0f}, {0.5f, 1.0f}}},
      {"bottom", {{0.5f, 0.0f}, {0.5f, 0.0f}}},         {"left", {{0.0f, 0.5f}, {0.0f, 0.5f}}},
      {"right", {{1.0f, 0.5f}, {1.0f, 0.5f}}},          {"top-left", {{0.0f, 1.0f}, {0.0f, 1.0f}}},
      {"top-right", {{1.0f, 1.0f}, {1.0f, 1.0f}}},      {"bottom-left", {{0.0f, 0.0f}, {0.0f, 0.0f}}},
      {"bottom-right", {{1.0f, 0.0f}, {1.0f, 0.0f}}},   {"top-stretch", {{0.0f, 1.0f}, {1.0f, 1.0f}}},
      {"middle-stretch", {{0.0f, 0.5f}, {1.0f, 0.5f}}}, {"bottom-stretch", {{0.0f, 0.0f}, {1.0f, 0.0f}}},
      {"left-stretch", {{0.0f, 0.0f}, {0.0f, 1.0f}}},   {"centre-stretch", {{0.5f, 0.0f}, {0.5f, 1.0f}}},
      {"right-stretch", {{1.0f, 0.0f}, {1.0f, 1.0f}}},
  };
  return presets;
}

// Lays over's keys over base: objects merge key by key (a section overriding one field keeps
// the others), anything else replaces.
void Overlay(Json& base, const Json& over) {
  // Arrays are replaced whole, so a node with "children" loses those of its template; "set"
  // changes single ones instead. Inside an object merge_patch takes null as removal, so {"image":
  // {"sprite": null}} drops the template's sprite.
  for (auto it = over.begin(); it != over.end(); ++it) {
    // These instruct Expand and are not content. If "use" were copied, BuildNode would expand an
    // already expanded child again.
    if (it.key() == "use" || it.key() == "set") continue;
    auto found = base.find(it.key());
    if (found != base.end() && found->is_object() && it->is_object())
      found->merge_patch(*it);
    else
      base[it.key()] = *it;
  }
}

// Reads node[section][key] (or node[key] when section is empty) into out when it has the right type.
class Reader {
public:
  // Keeps a pointer to the JSON, which must outlive the reader.
  Reader(const Json& object, std::string path, std::function<void(const std::string&, const std::string&)> warn)
      : m_Object(&object), m_Path(std::move(path)), m_Warn(std::move(warn)) {}

  bool Has(const char* key) const { return m_Object->contains(key); }

  // Leaves out untouched when the key is absent or of the wrong type, so callers can pass a field
  // directly and keep its default. Absence is silent; a wrong type warns.
  template <class T>
  bool Get(const char* key, T& out) const {
    auto it = m_Object->find(key);
    if (it == m_Object->end()) return false;
    bool ok = false;
    // bool must be tested first, because it is an arithmetic type too and would then accept
    // numbers. With an integer T a fraction is cut off: 2.7 becomes 2.
    if constexpr (std::is_same_v<T, bool>) {
      ok = it->is_boolean();
    } else if constexpr (std::is_arithmetic_v<T>) {
      ok = it->is_number();
    } else if constexpr (std::is_same_v<T, std::string>) {
      ok = it->is_string();
    }
    if (!ok) {
      m_Warn(m_Path, std::string("'") + key + "' has the wrong type");
      return false;
    }
    out = it->template get<T>();
    return true;
  }

  bool GetVec2(const char* key, glm::vec2& out) const {
    auto it = m_Object->find(key);
    if (it == m_Object->end()) return false;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
      m_Warn(m_Path, std::string("'") + key + "' is not [x, y]");
      return false;
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return true;
  }

  bool GetVec4(const char* key, glm::vec4& out) const {
    auto it = m_Object->find(key);
    if (it == m_Object->end()) return false;
    if (!it->is_array() || it->size() != 4) {
      m_Warn(m_Path, std::string("'") + key + "' is not four numbers");
      return false;
    }
    // Collected apart from out, so a bad third entry does not leave it half changed.
    glm::vec4 v;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!(*it)[i].is_number()) {
        m_Warn(m_Path, std::string("'") + key + "' is not four numbers");
        return false;
      }
      v[static_cast<glm::length_t>(i)] = (*it)[i].get<float>();
    }
    out = v;
    return true;
  }

  bool GetColour(const char* key, glm::vec4& out) const {
    auto it = m_Object->find(key);
    if (it == m_Object->end()) return false;
    std::optional<glm::vec4> colour = ParseColour(*it);
    if (!colour) {
      m_Warn(m_Path, std::string("'") + key + "' is not a colour");
      return false;
    }
    out = *colour;
    return true;
  }

private:
  const Json* m_Object;
  std::string m_Path;
  std::function<void(const std::string&, const std::string&)> m_Warn;
};

// Gives an empty Ref both when the path leads nowhere and when the object found has no T. An empty
// path means root itself, so a button can name a graphic on its own object.
template <class T>
Ref<T> ComponentAt(GameObject& root, const std::string& path) {
  GameObject* object = FindChild(root, path);
  return object ? Ref<T>(object->GetComponent<T>()) : Ref<T>();
}

}  // namespace

// A segment must name a direct child, whereas FindDescendant looks at any depth. Among children of
// one name, the first not about to be destroyed is taken.
GameObject* FindChild(GameObject& root, std::string_view path) {
  GameObject* at = &root;
  while (at && !path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty()) continue;
    GameObject* next = nullptr;
    for (Transform* child : at->GetTransform().Children())
      if (child->Owner().Name() == segment && !child->Owner().IsDestroyPending()) {
        next = &child->Owner();
        break;
      }
    at = next;
  }
  return at;
}

// error may be null and is written on failure alone. The document takes the file name without
// folders, which then starts its warnings.
std::optional<LayoutDocument> LayoutDocument::Load(const std::filesystem::path& file, std::string* error) {
  std::optional<std::string> text = ReadFile(file, MaxLayoutBytes);
  if (!text) {
    if (error) *error = file.string() + ": missing or unreadable";
    return std::nullopt;
  }
  return Parse(*text, file.filename().string(), error);
}

std::optional<LayoutDocument> LayoutDocument::LoadAsset(const std::string& name, std::string* error) {
  std::string why;
  std::optional<std::string> text = ReadAsset(name, MaxLayoutBytes, &why);
  if (!text) {
    if (error) *error = why;
    return std::nullopt;
  }
  return Parse(*text, std::filesystem::path(name).filename().string(), error);
}

// Accepts an object with an object under "root" and, if "templates" is present, an object there
// too, so Template can search it without testing its type.
std::optional<LayoutDocument> LayoutDocument::Parse(std::string_view text, std::string name, std::string* error) {
  std::string why;
  std::optional<Json> json = ParseJsonLimited(text, &why, MaxLayoutDepth);
  if (json && (!json->is_object() || !json->contains("root") || !(*json)["root"].is_object()))
    why = "no \"root\" object";
  else if (json && json->contains("templates") && !(*json)["templates"].is_object())
    why = "\"templates\" is not an object";
  else if (json)
    why.clear();
  // Both json and why decide, which is why a good document clears why above: text left there by
  // the parser would otherwise reject it.
  if (!json || !why.empty()) {
    if (error) *error = name + ": " + why;
    return std::nullopt;
  }
  LayoutDocument doc;
  doc.m_Name = std::move(name);
  doc.m_Json = std::move(*json);
  return doc;
}

// The result points into this document and lives no longer than it. An entry that is not an object
// counts as absent.
const nlohmann::json* LayoutDocument::Template(std::string_view name) const {
  auto templates = m_Json.find("templates");
  if (templates == m_Json.end()) return nullptr;
  auto it = templates->find(std::string(name));
  return it != templates->end() && it->is_object() ? &*it : nullptr;
}

// The warnings sit behind a shared pointer, so copies of the builder, such as the one
// MakeTemplate's callback holds, add to the same list.
LayoutBuilder::LayoutBuilder(std::shared_ptr<const LayoutDocument> document, NodeHook hook)
    : m_Document(std::move(document)),
      m_Hook(std::move(hook)),
      m_Warnings(std::make_shared<std::vector<std::string>>()) {}

void LayoutBuilder::Warn(const std::string& path, const std::string& what) const {
  std::string line = m_Document->Name() + ": " + path + ": " + what;
  Log::Line(line);
  m_Warnings->push_back(std::move(line));
}

// Resolves "use" in three layers: the template, itself expanded first, then the node's own keys,
// then the changes in "set". A template with sprite a and colour white, used with an image section
// giving sprite b, yields sprite b in white. depth counts the templates entered.
Json LayoutBuilder::Expand(const Json& node, const std::string& path, int depth) const {
  if (!node.is_object()) return Json::object();
  auto use = node.find("use");
  // Children of a returned node may still hold a "use"; BuildNode expands them when it gets there.
  if (use == node.end()) return node;
  if (!use->is_string()) {
    Warn(path, "'use' is not a template name");
    return node;
  }
  // A template whose "use" names itself would recurse without end. Depths 0 to 15 go on; at 16 the
  // node becomes empty.
  if (depth >= MaxTemplateDepth) {
    Warn(path, "templates nest too deep (a template using itself?)");
    return Json::object();
  }
  Json merged = Json::object();
  if (const Json* base = m_Document->Template(use->get<std::string>()))
    merged = Expand(*base, path, depth + 1);
  else
    Warn(path, "no template named '" + use->get<std::string>() + "'");
  Overlay(merged, node);
  auto set = node.find("set");
  if (set != node.end() && set->is_object()) {
    for (auto it = set->begin(); it != set->end(); ++it) {
      // Walk the children arrays by name, expanding templates on the way.
      Json* at = &merged;
      std::string_view rest = it.key();
      while (at && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        std::string segment(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        Json* next = nullptr;
        auto children = at->find("children");
        if (children != at->end() && children->is_array()) {
          for (Json& child : *children) {
            // Expanded before the name is compared, because the name may come from the child's
            // template. The result is stored in merged, a copy, so the document stays as it was
            // and later "set" paths find the child expanded.
            if (child.contains("use")) child = Expand(child, path, depth + 1);
            if (child.is_object() && child.value("name", std::string()) == segment) {
              next = &child;
              break;
            }
          }
        }
        at = next;
      }
      if (at && it->is_object())
        Overlay(*at, *it);
      else
        Warn(path, "'set' names no child '" + it.key() + "'");
    }
  } else if (set != node.end()) {
    Warn(path, "'set' is not an object");
  }
  return merged;
}

GameObject* LayoutBuilder::Build(Scene& scene, Transform* parent) const {
  Json root = Expand(m_Document->Root(), m_Document->Name(), 0);
  const std::string name = root.value("name", std::string("Layout"));
  GameObject* object = scene.CreateObject(name, parent);
  // In a running scene the tree stays asleep until it is complete, so components wake with
  // every child in place.
  const bool holdAsleep = scene.IsLive();
  if (holdAsleep) object->SetActive(false);
  Populate(*object, root, m_Document->Name() + ":" + name);
  // Populate sets the active flag only if the layout gives a valid one. Here an absent or
  // malformed "active" counts as true, or the root would stay asleep.
  if (holdAsleep) {
    bool active = true;
    if (auto it = root.find("active"); it != root.end() && it->is_boolean()) active = it->get<bool>();
    object->SetActive(active);
  }
  return object;
}

// Makes one child with its subtree: Populate calls this for children, and this calls Populate on
// the new object. The path grows by a name per level, so a warning tells where it arose.
GameObject* LayoutBuilder::BuildNode(Scene& scene, const Json& node, Transform* parent, const std::string& path) const {
  Json expanded = Expand(node, path, 0);
  const std::string name = expanded.value("name", std::string("Widget"));
  GameObject* object = scene.CreateObject(name, parent);
  Populate(*object, expanded, path + "/" + name);
  return object;
}

// Applies an expanded node to an object. A section reuses a component already there, so a second
// run changes components rather than doubling them. References are resolved after the children,
// because they are looked up among them by name.
void LayoutBuilder::Populate(GameObject& object, const Json& node, const std::string& path) const {
  auto warn = [this](const std::string& p, const std::string& what) { Warn(p, what); };
  Reader r(node, path, warn);
  for (auto it = node.begin(); it != node.end(); ++it)
    if (!NodeKeys().contains(it.key())) Warn(path, "unknown key '" + it.key() + "'");
  for (const auto& [section, allowed] : SectionKeys()) {
    auto it = node.find(section);
    if (it == node.end()) continue;
    if (!it->is_object()) {
      Warn(path, "'" + section + "' is not an object");
      continue;
    }
    for (auto key = it->begin(); key != it->end(); ++key)
      if (!allowed.contains(key.key())) Warn(path, "unknown key '" + section + "." + key.key() + "'");
  }

  if (std::string name; r.Get("name", name)) object.SetName(name);
  // Hit testing and drawing pass over an object's graphics if it has no RectTransform, so one is
  // added even when the node gives no placement.
  RectTransform* rect = object.GetComponent<RectTransform>();
  if (!rect) rect = object.AddComponent<RectTransform>();
  if (auto anchor = node.find("anchor"); anchor != node.end()) {
    if (anchor->is_string()) {
      auto preset = AnchorPresets().find(anchor->get<std::string>());
      if (preset != AnchorPresets().end())
        rect->SetAnchors(preset->second.Min, preset->second.Max);
      else
        Warn(path, "unknown anchor preset '" + anchor->get<std::string>() + "'");
    } else if (glm::vec4 a; r.GetVec4("anchor", a)) {
      // The numbers are min x, min y, max x, max y: [0, 0.5, 1, 0.5] equals "middle-stretch".
      rect->SetAnchors({a.x, a.y}, {a.z, a.w});
    }
  }
  // Read after "anchor", so these can override one corner of a preset.
  r.GetVec2("anchorMin", rect->AnchorMin);
  r.GetVec2("anchorMax", rect->AnchorMax);
  r.GetVec2("pivot", rect->Pivot);
  r.GetVec2("pos", rect->AnchoredPosition);
  r.GetVec2("size", rect->SizeDelta);
  if (glm::vec2 scale; r.GetVec2("scale", scale)) object.GetTransform().SetLocalScale({scale.x, scale.y, 1.0f});

  // Silent about a section that is not an object, since the loop above has already warned.
  auto section = [&node, &path, &warn](const char* key) -> std::optional<Reader> {
    auto it = node.find(key);
    if (it == node.end() || !it->is_object()) return std::nullopt;
    return Reader(*it, path + "." + key, warn);
  };

  if (auto s = section("canvas")) {
    Canvas* canvas = object.GetComponent<Canvas>();
    if (!canvas) canvas = object.AddComponent<Canvas>();
    s->GetVec2("referenceSize", canvas->ReferenceSize);
    s->Get("match", canvas->MatchWidthOrHeight);
    s->Get("sortOrder", canvas->SortOrder);
  }
  if (auto s = section("group")) {
    CanvasGroup* group = object.GetComponent<CanvasGroup>();
    if (!group) group = object.AddComponent<CanvasGroup>();
    s->Get("alpha", group->Alpha);
    s->Get("interactable", group->Interactable);
    s->Get("blocksRaycasts", group->BlocksRaycasts);
    s->Get("ignoreParentGroups", group->IgnoreParentGroups);
    s->Get("modal", group->Modal);
  }
  if (auto s = section("image")) {
    Image* image = object.GetComponent<Image>();
    if (!image) image = object.AddComponent<Image>();
    s->Get("sprite", image->Sprite);
    s->GetColour("colour", image->Colour);
    if (std::string fill; s->Get("fill", fill)) {
      if (std::optional<FillMethod> m = ParseFillMethod(fill))
        image->Fill = *m;
      else
        Warn(path, "unknown fill '" + fill + "'");
    }
    s->Get("fillOrigin", image->FillOrigin);
    // Goes through the setter, which limits the amount to 0 to 1, so 1.5 becomes 1.
    if (float amount = 1.0f; s->Get("fillAmount", amount)) image->SetFillAmount(amount);
    s->Get("clockwise", image->FillClockwise);
    s->Get("raycast", image->RaycastTarget);
  }
  if (auto s = section("text")) {
    Text* text = object.GetComponent<Text>();
    if (!text) text = object.AddComponent<Text>();
    // Starting from the present value keeps it when the node has no "text". A phrase, if given,
    // wins over the literal.
    std::string literal = text->Value();
    std::string phrase;
    s->Get("text", literal);
    s->Get("phrase", phrase);
    // SetInitial, unlike SetText, does not mark the text as set by code and writes no trace.
    text->SetInitial(literal, phrase);
    s->Get("size", text->FontSize);
    s->GetColour("colour", text->Colour);
    if (std::string align; s->Get("align", align)) {
      if (std::optional<TextAlign> a = ParseTextAlign(align))
        text->Align = *a;
      else
        Warn(path, "unknown align '" + align + "'");
    }
    if (std::string align; s->Get("valign", align)) {
      if (std::optional<TextVerticalAlign> a = ParseTextVerticalAlign(align))
        text->VerticalAlign = *a;
      else
        Warn(path, "unknown valign '" + align + "'");
    }
    s->Get("bold", text->Bold);
    s->Get("wrap", text->Wrap);
    s->Get("raycast", text->RaycastTarget);
  }
  // One kind of selectable is set up per node: with several sections, button comes before toggle
  // and toggle before slider. The reader is kept because some fields name children that do not
  // exist yet.
  Selectable* selectable = nullptr;
  std::optional<Reader> selectableReader;
  if (auto s = section("button")) {
    Button* button = object.GetComponent<Button>();
    if (!button) button = object.AddComponent<Button>();
    selectable = button;
    selectableReader = s;
  } else if (auto t = section("toggle")) {
    Toggle* toggle = object.GetComponent<Toggle>();
    if (!toggle) toggle = object.AddComponent<Toggle>();
    bool on = false;
    t->Get("on", on);
    // These are starting values and not a user's change, so the setters without notification are
    // used, here and for the slider.
    toggle->SetIsOnWithoutNotify(on);
    selectable = toggle;
    selectableReader = t;
  } else if (auto sl = section("slider")) {
    Slider* slider = object.GetComponent<Slider>();
    if (!slider) slider = object.AddComponent<Slider>();
    sl->Get("min", slider->MinValue);
    sl->Get("max", slider->MaxValue);
    sl->Get("whole", slider->WholeNumbers);
    sl->Get("step", slider->Step);
    // Set after the range, "whole" and "step", so the setter works with the new settings. Without
    // "value" the present one is set again under them.
    float value = slider->Value();
    sl->Get("value", value);
    slider->SetValueWithoutNotify(value);
    selectable = slider;
    selectableReader = sl;
  }
  if (selectable) {
    bool interactable = selectable->Interactable();
    if (selectableReader->Get("interactable", interactable)) selectable->SetInitialInteractable(interactable);
    selectableReader->Get("navigable", selectable->Navigable);
  }
  if (auto s = section("layout")) {
    VerticalLayoutGroup* layout = object.GetComponent<VerticalLayoutGroup>();
    if (!layout) layout = object.AddComponent<VerticalLayoutGroup>();
    s->Get("spacing", layout->Spacing);
    s->GetVec4("padding", layout->Padding);
    s->Get("controlWidth", layout->ControlChildWidth);
    s->Get("alignment", layout->ChildAlignment);
    s->Get("fitHeight", layout->FitHeight);
    if (bool enabled = true; s->Get("enabled", enabled)) layout->SetEnabled(enabled);
  }

  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) {
      Warn(path, "'children' is not a list");
    } else {
      for (const Json& child : *children) {
        if (!child.is_object()) {
          Warn(path, "a child is not an object");
          continue;
        }
        BuildNode(object.GetScene(), child, &object.GetTransform(), path);
      }
    }
  }

  // References to descendants, now that they exist.
  auto resolve = [&](std::optional<Reader>& s, const char* key, auto assign) {
    std::string target;
    // An absent key passes in silence. assign stores its result even when that is an empty
    // reference, and returns whether something was found.
    if (!s || !s->Get(key, target)) return;
    if (!assign(target)) Warn(path, std::string("'") + key + "' names no suitable child '" + target + "'");
  };
  if (auto s = section("group")) {
    std::optional<Reader> g = s;
    resolve(g, "cancel", [&](const std::string& target) {
      Ref<Selectable> cancel = ComponentAt<Selectable>(object, target);
      object.GetComponent<CanvasGroup>()->CancelButton = cancel;
      return static_cast<bool>(cancel);
    });
    // One path or a list of them.
    auto first = node["group"].find("firstSelected");
    if (first != node["group"].end()) {
      // Order matters: FindNavigationTarget tries the entries as listed here. A path that finds
      // nothing is reported and left out.
      std::vector<std::string> paths;
      if (first->is_string()) paths.push_back(first->get<std::string>());
      if (first->is_array())
        for (const Json& p : *first)
          if (p.is_string()) paths.push_back(p.get<std::string>());
      if (paths.empty()) Warn(path, "'group.firstSelected' is not a path or a list of paths");
      for (const std::string& target : paths) {
        Ref<Selectable> firstSelectable = ComponentAt<Selectable>(object, target);
        if (firstSelectable)
          object.GetComponent<CanvasGroup>()->FirstSelected.push_back(firstSelectable);
        else
          Warn(path, "'firstSelected' names no selectable child '" + target + "'");
      }
    }
  }
  if (selectable) {
    resolve(selectableReader, "target", [&](const std::string& target) {
      selectable->TargetGraphic = ComponentAt<Graphic>(object, target);
      return static_cast<bool>(selectable->TargetGraphic);
    });
    if (auto* toggle = dynamic_cast<Toggle*>(selectable)) {
      resolve(selectableReader, "checkmark", [&](const std::string& target) {
        toggle->Checkmark = ComponentAt<Graphic>(object, target);
        // Sets the same state again, because the first call ran before the checkmark was known.
        toggle->SetIsOnWithoutNotify(toggle->IsOn());
        return static_cast<bool>(toggle->Checkmark);
      });
    }
    if (auto* slider = dynamic_cast<Slider*>(selectable)) {
      resolve(selectableReader, "fill", [&](const std::string& target) {
        slider->FillRect = ComponentAt<RectTransform>(object, target);
        return static_cast<bool>(slider->FillRect);
      });
      resolve(selectableReader, "handle", [&](const std::string& target) {
        slider->HandleRect = ComponentAt<RectTransform>(object, target);
        return static_cast<bool>(slider->HandleRect);
      });
      // The value was first set before the fill and handle were known, so it is set once more.
      slider->SetValueWithoutNotify(slider->Value());
    }
  }

  // The hook gets the expanded node and a finished subtree; the children's hooks have already run.
  // The node's own "active" is not applied yet.
  if (m_Hook) m_Hook(object, node);
  // Comes last, so an object is switched on with its components, children and references in place.
  // Without the key the flag stays as it is.
  if (bool active = true; r.Get("active", active)) object.SetActive(active);
}

// The template is expanded once, and the callback applies the result to an object it is given. It
// holds copies of the builder, node and path, so this builder need not stay alive; the copy shares
// the document. An unknown name is reported and gives an empty node, which adds a RectTransform
// and runs the hook.
ObjectTemplate LayoutBuilder::MakeTemplate(std::string_view templateName) const {
  const Json* found = m_Document->Template(templateName);
  if (!found) Warn(std::string(templateName), "no template of that name");
  Json node = found ? Expand(*found, std::string(templateName), 0) : Json::object();
  LayoutBuilder builder = *this;
  std::string name = node.value("name", std::string(templateName));
  std::string path = m_Document->Name() + ":" + std::string(templateName);
  return ObjectTemplate{name, [builder, node, path](GameObject& object) { builder.Populate(object, node, path); }};
}

}  // namespace engine::ui
