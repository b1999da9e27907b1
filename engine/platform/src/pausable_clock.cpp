/*
 * Gives a time that stands still while paused; resuming adds the paused span to m_Skipped, so Now
 * continues without a jump.
 */
#include "engine/platform/pausable_clock.h"

namespace engine {

double PausableClock::Now() const { return (m_Paused ? m_PausedAt : m_Steady.Now()) - m_Skipped; }

void PausableClock::SetPaused(bool paused) {
  if (paused == m_Paused) return;
  if (paused) {
    m_PausedAt = m_Steady.Now();
  } else {
    m_Skipped += m_Steady.Now() - m_PausedAt;
  }
  m_Paused = paused;
}

}  // namespace engine
