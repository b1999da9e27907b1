#pragma once
// ClipLibrary: the clips a program has, by name. Filled at start-up (the game synthesises its
// sounds into it); read by whoever sets up an audio source. Main thread.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class ClipLibrary {
public:
  // Adds a clip under its name, replacing one of the same name.
  void Add(AudioClipRef clip);
  // The clip of that name, or null.
  AudioClipRef Find(std::string_view name) const;
  bool Has(std::string_view name) const { return static_cast<bool>(Find(name)); }
  std::vector<std::string> Names() const;
  std::size_t Size() const { return m_Clips.size(); }
  void Clear() { m_Clips.clear(); }

private:
  std::map<std::string, AudioClipRef, std::less<>> m_Clips;
};

}  // namespace engine
