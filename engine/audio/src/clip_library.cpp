/*
 * Stores clips under their own names, so adding a second clip with the same name replaces the
 * first, and a lookup that fails gives null.
 */
#include "engine/audio/clip_library.h"

namespace engine {

void ClipLibrary::Add(AudioClipRef clip) {
  if (!clip) return;
  // Copied out first, because the clip is moved from on the next line.
  const std::string name = clip->Name();
  m_Clips[name] = std::move(clip);
}

AudioClipRef ClipLibrary::Find(std::string_view name) const {
  auto it = m_Clips.find(name);
  return it == m_Clips.end() ? nullptr : it->second;
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> names;
  names.reserve(m_Clips.size());
  for (const auto& [name, clip] : m_Clips) names.push_back(name);
  return names;
}

}  // namespace engine
