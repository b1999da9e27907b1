#pragma once
// The interface's icons, drawn at start-up as small vector pictures (no image files): the shop
// items, the upgrade lines, the action bar and the HUD ask for them by sprite name
// ("ui/icon_dynamite", "ui/icon_lamp", ...). Each is drawn in white and greys with soft edges,
// so the colour a layout gives the image tints it.
//   RegisterIconPictures(renderer.Images());   once, before the first frame that draws them

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class UiImageRegistry;
}

namespace game {

inline constexpr int IconPictureSize = 128;

// Sprite names and their pictures (IconPictureSize square, RGBA8, straight alpha, top row first).
struct IconPicture {
  std::string Sprite;
  std::vector<std::uint8_t> Rgba;
};
std::vector<IconPicture> DrawIconPictures();

// Adds every icon to images under its sprite name; nothing when they are there already.
void RegisterIconPictures(engine::UiImageRegistry& images);

}  // namespace game
