#include "engine/ui/graphic.h"

#include "engine/core/trace.h"
#include "engine/services/services.h"

namespace engine::ui {

void Image::SetFillAmount(float amount) { m_FillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount); }

void Text::SetText(std::string text) {
  m_Phrase.clear();
  Store(std::move(text));
}

void Text::SetPhrase(std::string phrase) {
  Services* services = Services::TryGet();
  std::string text = services ? services->Lang().Get(phrase) : phrase;
  m_Phrase = std::move(phrase);
  Store(std::move(text));
}

void Text::Relocalise() {
  if (m_Phrase.empty()) return;
  Services* services = Services::TryGet();
  m_Text = services ? services->Lang().Get(m_Phrase) : m_Phrase;
}

void Text::SetInitial(std::string text, std::string phrase) {
  m_Phrase = std::move(phrase);
  if (m_Phrase.empty()) {
    m_Text = std::move(text);
  } else {
    Services* services = Services::TryGet();
    m_Text = services ? services->Lang().Get(m_Phrase) : m_Phrase;
  }
}

void Text::Store(std::string text) {
  const bool changed = !m_SetByCode || text != m_Text;
  m_SetByCode = true;
  m_Text = std::move(text);
  if (changed && !TraceName.empty()) Trace::Emit("text", {{"name", TraceName}, {"text", m_Text}});
}

}  // namespace engine::ui
