#pragma once
// The widget toolkit's draw list drawn with the renderer's interface API. Sprites are drawn by
// name: a picture registered under that name in the image registry (UiImageRegistry::AddNamed),
// else the toolkit's built-in shapes ("ui/panel", "ui/button", "ui/bar", "ui/round"), else a plain
// rectangle of the command's colour.

#include "engine/render/ui_draw.h"
#include "engine/ui/draw_list.h"

namespace engine {

void DrawWidgets(const ui::DrawList& widgets, UiDrawList& out);

}  // namespace engine
