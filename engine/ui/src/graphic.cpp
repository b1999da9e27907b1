/*
 * Keeps what images and texts show. A text holds either a literal or a phrase, which is looked up
 * in the current language and may be set into a pattern; RelocaliseAll repeats those lookups.
 * m_SetByCode tells texts changed by code from those still as first set up.
 */
#include "engine/ui/graphic.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/services/services.h"

namespace engine::ui {

void Image::SetFillAmount(float amount) { m_FillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount); }

void Text::SetText(std::string text) {
  m_Phrase.clear();
  m_Pattern.clear();
  Store(std::move(text));
}

std::string Text::Lookup() const {
  Services* services = Services::TryGet();
  std::string text = services ? services->Lang().Get(m_Phrase) : m_Phrase;
  if (m_Pattern.empty()) return text;
  std::string out = m_Pattern;
  // Fills the first {} alone: the pattern "{}: 5" with "Score" gives "Score: 5".
  if (std::size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, text);
  return out;
}

void Text::SetPhrase(std::string phrase, std::string pattern) {
  m_Phrase = std::move(phrase);
  m_Pattern = std::move(pattern);
  if (m_Phrase.empty()) m_Pattern.clear();
  Store(Lookup());
}

void Text::Relocalise() {
  if (m_Phrase.empty()) return;
  std::string text = Lookup();
  if (text == m_Text) return;
  // A text not yet set by code changes without a trace and keeps that status.
  if (m_SetByCode)
    Store(std::move(text));
  else
    m_Text = std::move(text);
}

void Text::SetInitial(std::string text, std::string phrase) {
  m_Phrase = std::move(phrase);
  m_Pattern.clear();
  m_Text = m_Phrase.empty() ? std::move(text) : Lookup();
}

void Text::Store(std::string text) {
  // The first call from code counts as a change even if the text is the same.
  const bool changed = !m_SetByCode || text != m_Text;
  m_SetByCode = true;
  m_Text = std::move(text);
  if (changed && !TraceName.empty()) BURRAK_TRACE("text", {{"name", TraceName}, {"text", m_Text}});
}

void RelocaliseAll(Engine& engine) {
  auto visit = [](const Scene& scene) {
    for (const auto& object : scene.Objects())
      for (const auto& component : object->Components())
        if (auto* text = dynamic_cast<Text*>(component.get())) text->Relocalise();
  };
  if (const Scene* active = engine.ActiveScene()) visit(*active);
  visit(engine.PersistentScene());
}

}  // namespace engine::ui
