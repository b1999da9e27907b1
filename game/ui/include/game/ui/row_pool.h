#pragma once
// The pooled list rows of the sell and inventory panels: the row at an index is reused when it exists
// (and shown again), else cloned from the row template under parent and kept. Rows only grow.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/ui/widget_binder.h"

namespace game {

template <class Row>
Row* PooledRow(std::vector<engine::Ref<Row>>& rows, std::size_t index, const engine::ObjectTemplate& rowTemplate,
               engine::GameObject& parent, const std::string& namePrefix) {
  if (index < rows.size() && rows[index]) {
    rows[index]->GetGameObject().SetActive(true);
    return rows[index].Get();
  }
  engine::GameObject* clone = engine::Engine::Get().Instantiate(rowTemplate, &parent.GetTransform());
  clone->SetName(namePrefix + std::to_string(index));
  Row* row = clone->GetComponent<Row>();
  if (!row) row = clone->AddComponent<Row>();
  row->SetTraceOwner(WidgetBinder::PathBelowCanvas(*clone));
  if (index < rows.size())
    rows[index] = row;
  else
    rows.emplace_back(row);
  return row;
}

}  // namespace game
