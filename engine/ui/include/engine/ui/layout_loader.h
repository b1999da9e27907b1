#pragma once
// Widget trees from layout files (data/ui/*.json), so a designer moves a button without a
// rebuild. A file is one JSON object:
//
//   { "templates": { "Row": { ...node... } },   rows and repeated items, cloned by name
//     "root": { ...node... } }
//
// A node is an object; every key is optional:
//   name, active (bool), children [nodes]
//   anchor    a preset ("centre", "stretch", "top", "bottom", "left", "right", "top-left",
//             "top-right", "bottom-left", "bottom-right", "top-stretch", "middle-stretch",
//             "bottom-stretch", "left-stretch", "centre-stretch", "right-stretch") or
//             [minX, minY, maxX, maxY]; anchorMin, anchorMax, pivot, pos, size, scale: [x, y]
//   canvas    {referenceSize, match, sortOrder}
//   group     {alpha, interactable, blocksRaycasts, ignoreParentGroups, modal, cancel: path,
//              firstSelected: path or [paths]}
//   image     {sprite, colour, fill: none|horizontal|vertical|radial360, fillOrigin,
//              fillAmount, clockwise, raycast}
//   text      {text, phrase, size, colour, align: left|centre|right, valign: top|middle|bottom,
//              bold, wrap, raycast}
//   button    {interactable, target: path, navigable}
//   toggle    {on, checkmark: path, interactable, target, navigable}
//   slider    {min, max, value, whole, step, fill: path, handle: path, interactable, target,
//              navigable}
//   layout    {spacing, padding: [l, r, t, b], controlWidth, alignment, fitHeight, enabled}
//   use       a template's name: the node is the template with this node's keys laid over it
//   set       {"Child/Path": {keys}}: keys laid over a descendant of the template
//   component, props   read by the game's node hook, not by the toolkit
// Paths in a node name descendants of that node. Colours are "#RRGGBB", "#RRGGBBAA" or
// [r, g, b, a]. A key of the wrong type or an unknown key is logged with the node's path and
// skipped; the rest of the layout still builds.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"

namespace engine::ui {

class LayoutDocument {
public:
  // A file on disk, or (LoadAsset) an asset by name ("ui/game_ui.json"); nothing (with error set)
  // when it is missing, not JSON, nested too deep, or has no "root" object.
  static std::optional<LayoutDocument> Load(const std::filesystem::path& file, std::string* error = nullptr);
  static std::optional<LayoutDocument> LoadAsset(const std::string& name, std::string* error = nullptr);
  static std::optional<LayoutDocument> Parse(std::string_view text, std::string name, std::string* error = nullptr);

  const std::string& Name() const { return m_Name; }
  const nlohmann::json& Root() const { return m_Json.at("root"); }
  // A template by name, or null.
  const nlohmann::json* Template(std::string_view name) const;

private:
  std::string m_Name;
  nlohmann::json m_Json;
};

// Called for every node after its widgets and children are built (to attach game components).
using NodeHook = std::function<void(GameObject& object, const nlohmann::json& node)>;

class LayoutBuilder {
public:
  LayoutBuilder(std::shared_ptr<const LayoutDocument> document, NodeHook hook = {});

  // Builds the root node under parent (or at the scene's root). Returns the root object.
  GameObject* Build(Scene& scene, Transform* parent = nullptr) const;
  // A template that clones the named template of the document (rows, repeated items). The
  // document stays alive as long as the template does. A template of an unknown name builds an
  // empty widget (and logs).
  ObjectTemplate MakeTemplate(std::string_view templateName) const;
  bool HasTemplate(std::string_view templateName) const { return m_Document->Template(templateName) != nullptr; }

  const LayoutDocument& Document() const { return *m_Document; }
  // What the builds so far complained about, one line each (also logged).
  const std::vector<std::string>& Warnings() const { return *m_Warnings; }

private:
  GameObject* BuildNode(Scene& scene, const nlohmann::json& node, Transform* parent, const std::string& path) const;
  void Populate(GameObject& object, const nlohmann::json& node, const std::string& path) const;
  nlohmann::json Expand(const nlohmann::json& node, const std::string& path, int depth) const;
  void Warn(const std::string& path, const std::string& what) const;

  std::shared_ptr<const LayoutDocument> m_Document;
  NodeHook m_Hook;
  std::shared_ptr<std::vector<std::string>> m_Warnings;
};

// The descendant of root at a path of names ("Fill" or "Area/Fill"), each segment a direct
// child; null when there is none. An empty path is root itself.
GameObject* FindChild(GameObject& root, std::string_view path);

}  // namespace engine::ui
