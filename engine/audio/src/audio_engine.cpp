/*
 * Sends the frame's queued voice commands to the current backend in one batch when the frame ends,
 * then gives that backend the unscaled clock. A backend is opened with the engine's mixer before
 * it gets commands and closed before it is replaced or destroyed. A file-level pointer leads to
 * the one live engine.
 */
#include "engine/audio/audio_engine.h"

#include <cassert>

#include "engine/core/log.h"

namespace engine {
namespace {
AudioEngine* g_Audio = nullptr;
}

AudioEngine::AudioEngine(Engine& engine) : m_Engine(engine), m_Backend(std::make_unique<NullAudioBackend>()) {
  assert(!g_Audio && "one audio engine at a time");
  g_Audio = this;
  m_Backend->Open(m_Mixer);
  // After the game's own systems, so the commands of every Update and timer of the frame go out together.
  engine.AddSystem(*this, SystemOrder::Game);
}

AudioEngine::~AudioEngine() {
  m_Engine.RemoveSystem(*this);
  m_Backend->Close();
  m_Backend.reset();
  if (g_Audio == this) g_Audio = nullptr;
}

AudioEngine& AudioEngine::Get() {
  assert(g_Audio && "no audio engine");
  return *g_Audio;
}

AudioEngine* AudioEngine::TryGet() { return g_Audio; }

void AudioEngine::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Commands already queued go to the outgoing backend, so the new one starts without them.
  Flush();
  m_Backend->Close();
  m_Backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  m_Backend->Open(m_Mixer);
  Log::Line("Audio backend: ", m_Backend->Name());
}

void AudioEngine::EndFrame() {
  // Submitted before the clock moves on, so a backend that renders in EndFrame already has this
  // frame's commands.
  Flush();
  m_Backend->EndFrame(m_Engine.Time().UnscaledTime());
}

void AudioEngine::Flush() {
  if (m_Queue.empty()) return;
  m_Backend->Submit(m_Queue);
  m_Queue.clear();
}

}  // namespace engine
