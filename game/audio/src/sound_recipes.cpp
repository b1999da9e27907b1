// The clips must come out bit for bit the same with every compiler: no fused multiply-adds,
// which some compilers form (or fold at compile time) by default. This comes before the includes
// so that it covers the synthesis steps inlined from synth.h too.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

#include "sound_recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/audio/synth.h"
#include "engine/core/det_math.h"
#include "engine/core/side_threads.h"
#include "game/audio/game_sounds.h"

namespace game::recipes {
namespace {

using engine::synth::Adsr;
using engine::synth::Biquad;
using engine::synth::Decay;
using engine::synth::Noise;
using engine::synth::NoteHz;
using engine::synth::OnePole;
using engine::synth::Oscillator;
using engine::synth::Pluck;
using engine::synth::SineTurns;
using engine::synth::StateVariable;
using Samples = std::vector<float>;
using Shape = Oscillator::Shape;

constexpr int Rate = GameSounds::Frequency;
constexpr float Peak = 0.8f;  // what a sound is normalised to unless its level below says otherwise

// How loud each sound is made: its peak, before its source's and its group's volumes (all 1
// but the music's). Together they make the mix: a strike some 10 dB over the music, the alerts
// and the money moments over both, the blast far over everything, and the sounds that start
// together (the tool's clink and the crunch, a pick-up and a new kind) under -1 dBFS before the
// master bus's limiter has to do anything.
namespace level {
constexpr float ToolClink = 0.26f;  // + a crunch at up to 0.62: at most 0.88
constexpr float Crunch = 0.72f;     // times the material's own share
constexpr float Drill = 0.5f;
constexpr float PickUp = 0.45f;  // + FindOre: at most 0.87
constexpr float FindOre = 0.42f;
constexpr float OreDestroy = 0.6f;
constexpr float Sale = 0.72f;
constexpr float Purchase = 0.66f;
constexpr float Alert = 0.42f;  // bag full, battery low: square waves, dense for their peak
constexpr float BatteryEmpty = 0.55f;
constexpr float OutOfReach = 0.5f;
constexpr float RoofBump = 0.6f;
constexpr float Lamp = 0.6f;
constexpr float Step = 0.5f;
constexpr float Jetpack = 0.35f;
constexpr float Throw = 0.55f;
constexpr float Fuse = 0.7f;
constexpr float Blast = 0.84f;  // the ceiling of the master bus: the loudest the game gets
}  // namespace level

std::size_t Frames(float seconds) { return engine::synth::Frames(seconds, Rate); }
float Seconds(std::size_t frame) { return static_cast<float>(frame) / static_cast<float>(Rate); }
Samples Silence(float seconds) { return Samples(Frames(seconds), 0.0f); }

// Each clip draws its noise from a seed of its own name, so adding a clip changes no other.
std::uint32_t Seed(std::string_view name, std::uint32_t salt = 0) {
  std::uint32_t hash = 2166136261u ^ salt;
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Normalises, and fades the first and last milliseconds so a clip never starts or ends on a step.
Samples Finish(Samples s, float peak = Peak) {
  engine::synth::Normalize(s, peak);
  engine::synth::FadeIn(s, Frames(0.001f));
  engine::synth::FadeOut(s, Frames(0.004f));
  return s;
}

// A rational tanh: about x for small x, bending smoothly towards +-1 (only + * /, the same on
// every platform).
float SoftClip(float x) {
  const float c = std::clamp(x, -3.0f, 3.0f);
  return c * (27.0f + c * c) / (27.0f + 9.0f * c * c);
}

// Frames from start until a decay of time constant tau has fallen 60 dB, clipped to the buffer.
std::size_t DecayEnd(const Samples& s, std::size_t start, float tau) {
  return std::min(s.size(), start + Frames(tau * 7.0f));
}

constexpr std::size_t Block = 64;

// A tone with a linear attack and an exponential decay, cut (with a short fade) after maxLength.
// The envelope is worked out at every block's edges and interpolated in between.
void AddTone(Samples& s, float start, float hz, float amp, float attack, float tau, Shape shape = Shape::Sine,
             float maxLength = 1e9f, int rate = Rate) {
  const std::size_t first = engine::synth::Frames(start, rate);
  const std::size_t end = std::min({s.size(), first + engine::synth::Frames(7.0f * (tau + attack), rate),
                                    first + engine::synth::Frames(maxLength, rate)});
  if (end <= first) return;
  const float length = static_cast<float>(end - first) / static_cast<float>(rate);
  const float fade = std::min(0.02f, length);
  auto envelope = [&](float t) {
    float e = t < attack ? t / attack : engine::DetMath::Exp(-(t - attack) / tau);
    if (t > length - fade) e *= std::max(0.0f, (length - t) / fade);
    return amp * e;
  };
  Oscillator osc(shape, hz, rate);
  std::array<float, Block> wave{};
  float level = envelope(0.0f);
  for (std::size_t at = first; at < end; at += Block) {
    const std::size_t n = std::min(Block, end - at);
    osc.Fill(wave.data(), n);
    const float next = envelope(static_cast<float>(at + n - first) / static_cast<float>(rate));
    const float slope = (next - level) / static_cast<float>(n);
    for (std::size_t j = 0; j < n; ++j) s[at + j] += wave[j] * (level + slope * static_cast<float>(j));
    level = next;
  }
}

// A tone shaped by an ADSR envelope (read every block and interpolated in between), into a
// buffer at `rate`.
void AddHeldTone(Samples& s, float start, float hz, float amp, const Adsr& env, Shape shape = Shape::Sine,
                 int rate = Rate) {
  const std::size_t first = engine::synth::Frames(start, rate);
  const std::size_t end = std::min(s.size(), first + engine::synth::Frames(env.Length(), rate));
  Oscillator osc(shape, hz, rate);
  std::array<float, Block> wave{};
  float level = env.At(0.0f);
  for (std::size_t at = first; at < end; at += Block) {
    const std::size_t n = std::min(Block, end - at);
    osc.Fill(wave.data(), n);
    const float next = env.At(static_cast<float>(at + n - first) / static_cast<float>(rate));
    const float slope = (next - level) / static_cast<float>(n);
    for (std::size_t j = 0; j < n; ++j) s[at + j] += wave[j] * amp * (level + slope * static_cast<float>(j));
    level = next;
  }
}

// A struck metal bar: inharmonic partials, the high ones dying first.
void AddBell(Samples& s, float start, float hz, float amp, float tau) {
  constexpr std::array<float, 4> Ratio{1.0f, 2.0f, 2.76f, 5.4f};
  constexpr std::array<float, 4> Level{1.0f, 0.45f, 0.35f, 0.18f};
  for (std::size_t p = 0; p < Ratio.size(); ++p)
    AddTone(s, start, hz * Ratio[p], amp * Level[p], 0.001f, tau / (1.0f + static_cast<float>(p)));
}

// A burst of noise through a band-pass (or high-pass when q <= 0), decaying with tau.
void AddNoiseBurst(Samples& s, float start, float amp, float tau, float centre, float q, std::uint32_t seed,
                   float attack = 0.0005f) {
  const std::size_t first = Frames(start);
  const std::size_t end = DecayEnd(s, first, tau + attack);
  Noise noise(seed);
  Biquad filter = q > 0.0f ? Biquad::BandPass(centre, q, Rate) : Biquad::HighPass(centre, 0.7f, Rate);
  Decay decay(tau, Rate);
  const std::size_t attackFrames = std::max<std::size_t>(1, Frames(attack));
  for (std::size_t i = first; i < end; ++i) {
    const std::size_t k = i - first;
    const float env = k < attackFrames ? static_cast<float>(k) / static_cast<float>(attackFrames) : decay.Next();
    s[i] += filter.Process(noise.Next()) * amp * env;
  }
}

// Small grains of filtered noise scattered over [from, to): gravel, debris, crackle.
void AddGrains(Samples& s, int count, float from, float to, float amp, float tau, float lowHz, float highHz,
               std::uint32_t seed) {
  Noise pick(seed);
  for (int g = 0; g < count; ++g) {
    const float r = pick.Next01();
    const float at = from + (to - from) * r * r;  // denser at the start
    const float fade = 1.0f - 0.7f * (at - from) / std::max(1e-3f, to - from);
    // Drawn one statement at a time: the order of a call's arguments is the compiler's choice.
    const float level = pick.Range(0.5f, 1.0f);
    const float length = pick.Range(0.6f, 1.4f);
    const float centre = pick.Range(lowHz, highHz);
    const std::uint32_t grainSeed = pick.NextU32();
    AddNoiseBurst(s, at, amp * fade * level, tau * length, centre, 1.5f, grainSeed);
  }
}

// A downward pitch sweep with an exponential decay: thuds and booms.
void AddThud(Samples& s, float start, float fromHz, float toHz, float sweep, float amp, float tau) {
  const std::size_t first = Frames(start);
  const std::size_t end = DecayEnd(s, first, tau);
  Oscillator osc(Shape::Sine, fromHz, Rate);
  Decay decay(tau, Rate);
  const float k = engine::DetMath::Log(toHz / fromHz) / std::max(sweep, 1e-3f);
  for (std::size_t i = first; i < end; ++i) {
    const float t = Seconds(i - first);
    osc.SetFrequency(t < sweep ? fromHz * engine::DetMath::Exp(k * t) : toHz);
    s[i] += osc.Next() * amp * decay.Next();
  }
}

// --- event sounds -----------------------------------------------------------------------------

Samples PickUp(int variant) {
  Samples s = Silence(0.32f);
  const float note = 76.0f + 2.0f * static_cast<float>(variant);
  AddTone(s, 0.0f, NoteHz(note), 0.55f, 0.003f, 0.05f);
  AddTone(s, 0.0f, NoteHz(note + 12.0f), 0.12f, 0.003f, 0.03f);
  AddTone(s, 0.07f, NoteHz(note + 7.0f), 0.65f, 0.003f, 0.08f);
  AddTone(s, 0.07f, NoteHz(note + 19.0f), 0.12f, 0.003f, 0.04f);
  return Finish(std::move(s), level::PickUp);
}

Samples InventoryFull() {
  Samples square = Silence(0.5f);
  const Adsr env{0.005f, 0.03f, 0.8f, 0.05f, 0.13f};
  AddHeldTone(square, 0.0f, NoteHz(67.0f), 0.4f, env, Shape::Square);
  AddHeldTone(square, 0.17f, NoteHz(62.0f), 0.4f, env, Shape::Square);
  AddHeldTone(square, 0.17f, NoteHz(50.0f), 0.25f, env, Shape::Triangle);
  OnePole soften = OnePole::LowPass(1800.0f, Rate);
  for (float& x : square) x = soften.Process(x);
  return Finish(std::move(square), level::Alert);
}

Samples OreDestroy(int variant) {
  const std::uint32_t seed = Seed("OreDestroy", static_cast<std::uint32_t>(variant));
  Samples s = Silence(0.5f);
  AddThud(s, 0.0f, 120.0f + 20.0f * static_cast<float>(variant), 60.0f, 0.06f, 0.9f, 0.07f);
  AddNoiseBurst(s, 0.0f, 0.9f, 0.03f, 900.0f, 0.8f, seed);
  AddGrains(s, 16, 0.01f, 0.35f, 0.7f, 0.012f, 700.0f, 2400.0f, seed + 1);
  return Finish(std::move(s), level::OreDestroy);
}

// The bag sold: the register's drawer and bell, then coins pouring out while the money counts
// up (its moment lasts 0.9 s), thinning out towards the end.
Samples Sell() {
  const std::uint32_t seed = Seed("Sell");
  Samples s = Silence(1.2f);
  AddNoiseBurst(s, 0.0f, 0.6f, 0.004f, 3000.0f, 0.0f, seed);
  AddThud(s, 0.0f, 180.0f, 110.0f, 0.03f, 0.3f, 0.04f);  // the drawer
  AddBell(s, 0.02f, NoteHz(84.0f), 0.5f, 0.35f);
  AddBell(s, 0.1f, NoteHz(88.0f), 0.55f, 0.45f);
  Noise pick(seed + 1);
  for (int i = 0; i < 22; ++i) {
    const float r = pick.Next01();
    const float at = 0.06f + 0.8f * r * r;  // denser at the start
    const float hz = pick.Range(2600.0f, 5200.0f);
    const float amp = pick.Range(0.06f, 0.14f) * (1.0f - 0.6f * r);
    AddBell(s, at, hz, amp, 0.05f);
  }
  return Finish(std::move(s), level::Sale);
}

// Something bought: a box set down, and a rising chime.
Samples Upgrade() {
  Samples s = Silence(0.95f);
  AddThud(s, 0.0f, 140.0f, 90.0f, 0.03f, 0.35f, 0.04f);
  AddNoiseBurst(s, 0.0f, 0.25f, 0.01f, 900.0f, 1.0f, Seed("Upgrade"));
  constexpr std::array<float, 4> Notes{72.0f, 76.0f, 79.0f, 84.0f};
  for (std::size_t i = 0; i < Notes.size(); ++i) {
    const float at = 0.07f * static_cast<float>(i);
    const float tau = i + 1 == Notes.size() ? 0.3f : 0.15f;
    AddTone(s, at, NoteHz(Notes[i]), 0.45f, 0.004f, tau, Shape::Triangle);
    AddTone(s, at, NoteHz(Notes[i] + 12.0f), 0.18f, 0.004f, tau * 0.7f);
  }
  return Finish(std::move(s), level::Purchase);
}

Samples FindOre() {
  const std::uint32_t seed = Seed("FindOre");
  Samples s = Silence(1.4f);
  constexpr std::array<float, 4> Notes{79.0f, 83.0f, 86.0f, 91.0f};
  for (std::size_t i = 0; i < Notes.size(); ++i)
    AddBell(s, 0.08f * static_cast<float>(i), NoteHz(Notes[i]), 0.4f, 0.5f);
  AddNoiseBurst(s, 0.0f, 0.06f, 0.35f, 6000.0f, 0.0f, seed, 0.1f);
  Noise pick(seed + 1);
  for (int i = 0; i < 10; ++i) {
    const float at = pick.Range(0.1f, 0.8f);
    AddTone(s, at, pick.Range(4000.0f, 8000.0f), 0.06f, 0.001f, 0.04f);
  }
  return Finish(std::move(s), level::FindOre);
}

Samples PlaceLamp() {
  Samples s = Silence(0.4f);
  AddNoiseBurst(s, 0.0f, 0.5f, 0.003f, 2500.0f, 1.0f, Seed("PlaceLamp"));
  AddThud(s, 0.0f, 260.0f, 170.0f, 0.02f, 0.4f, 0.03f);
  AddBell(s, 0.005f, 2637.0f, 0.35f, 0.12f);
  return Finish(std::move(s), level::Lamp);
}

Samples DestroyLamp() {
  const std::uint32_t seed = Seed("DestroyLamp");
  Samples s = Silence(0.7f);
  AddNoiseBurst(s, 0.0f, 0.7f, 0.07f, 2500.0f, 0.0f, seed);
  AddThud(s, 0.0f, 200.0f, 120.0f, 0.03f, 0.35f, 0.04f);
  Noise pick(seed + 1);
  for (int i = 0; i < 12; ++i) {
    const float r = pick.Next01();
    const float hz = pick.Range(2500.0f, 7000.0f);
    const float level = pick.Range(0.1f, 0.3f);
    const float tau = pick.Range(0.02f, 0.06f);
    AddTone(s, 0.35f * r * r, hz, level, 0.0005f, tau);
  }
  return Finish(std::move(s), level::Lamp);
}

Samples BatteryTips() {
  Samples s = Silence(0.45f);
  const Adsr env{0.004f, 0.02f, 0.8f, 0.02f, 0.11f};
  for (float at : {0.0f, 0.2f}) {
    AddHeldTone(s, at, 1320.0f, 0.3f, env, Shape::Square);
    AddHeldTone(s, at, 660.0f, 0.2f, env);
  }
  OnePole soften = OnePole::LowPass(3500.0f, Rate);
  for (float& x : s) x = soften.Process(x);
  return Finish(std::move(s), level::Alert);
}

// The tool swung at nothing in its reach: a short whoosh through the air and a dry tick.
Samples OutOfReach() {
  const float length = 0.22f;
  Samples s = Silence(length);
  Noise noise(Seed("OutOfReach"));
  StateVariable filter(500.0f, 0.9f, Rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float phase = Seconds(i) / length;
    const float arc = SineTurns(0.5f * phase);  // 0 -> 1 -> 0
    filter.SetCutoff(500.0f + 1300.0f * arc);
    filter.Process(noise.Next());
    s[i] = filter.Band() * arc * arc;
  }
  AddNoiseBurst(s, 0.12f, 0.5f, 0.004f, 1600.0f, 2.0f, Seed("OutOfReach", 1));
  AddTone(s, 0.12f, 700.0f, 0.15f, 0.001f, 0.02f, Shape::Triangle);
  return Finish(std::move(s), level::OutOfReach);
}

// The helmet against the roof: a dull knock and a trickle of dirt.
Samples RoofBump() {
  const std::uint32_t seed = Seed("RoofBump");
  Samples s = Silence(0.5f);
  AddThud(s, 0.0f, 120.0f, 60.0f, 0.04f, 1.0f, 0.05f);
  AddNoiseBurst(s, 0.0f, 0.6f, 0.02f, 600.0f, 1.0f, seed);
  AddBell(s, 0.0f, 620.0f, 0.12f, 0.04f);  // the helmet's own knock
  AddGrains(s, 12, 0.05f, 0.45f, 0.35f, 0.01f, 500.0f, 2500.0f, seed + 1);
  return Finish(std::move(s), level::RoofBump);
}

// The battery running flat: a whine that winds down and dies, then a last click.
Samples BatteryEmpty() {
  const float length = 0.9f;
  const float fall = 0.7f;
  Samples s = Silence(length);
  Oscillator whine(Shape::Square, 900.0f, Rate);
  Oscillator body(Shape::Sine, 450.0f, Rate);
  OnePole soften = OnePole::LowPass(2500.0f, Rate);
  for (std::size_t i = 0; i < Frames(fall); ++i) {
    const float t = Seconds(i) / fall;                         // 0 .. 1
    const float hz = 900.0f * engine::DetMath::Pow(0.12f, t);  // 900 Hz down to about 110 Hz
    whine.SetFrequency(hz);
    body.SetFrequency(0.5f * hz);
    const float level = std::min(1.0f, Seconds(i) / 0.01f) * (1.0f - t) * (1.0f - t);
    s[i] = soften.Process(0.35f * whine.Next() + 0.5f * body.Next()) * level;
  }
  AddNoiseBurst(s, fall + 0.05f, 0.5f, 0.004f, 1200.0f, 1.5f, Seed("BatteryEmpty"));
  AddThud(s, fall + 0.05f, 140.0f, 90.0f, 0.02f, 0.4f, 0.03f);
  return Finish(std::move(s), level::BatteryEmpty);
}

// --- digging tool ---------------------------------------------------------------------------

// A tap tool's own part of a strike: the swing's whoosh and the blade's metal clink, which grows
// with the tool's level. What the ground gives back is the crunch, played over it.
Samples DigStrike(int level) {
  const std::uint32_t seed = Seed("DigStrike", static_cast<std::uint32_t>(level));
  const auto l = static_cast<float>(level);
  Samples s = Silence(0.3f);
  AddNoiseBurst(s, 0.0f, 0.25f, 0.02f, 900.0f + 80.0f * l, 0.7f, seed, 0.012f);
  AddThud(s, 0.0f, 150.0f + 6.0f * l, 80.0f, 0.03f, 0.35f, 0.03f);
  AddBell(s, 0.0f, 1400.0f + 220.0f * l, 0.1f + 0.04f * l, 0.03f + 0.01f * l);
  return Finish(std::move(s), level::ToolClink);
}

// What the struck ground gives back, one recipe per material: how heavy its thud is, how sharp
// its crack, how many chips fly and how high, and whether it rings. Soft ground crumbles low;
// the deeper the rock, the sharper the crack and the longer the ring. Bedrock gives nothing: a
// clang that bounces the tool off. Magma hisses.
struct CrunchShape {
  float ThudHz, ThudTau, ThudAmp;         // the body's thud (falls to half the pitch)
  float CrackHz, CrackTau, CrackAmp;      // the crack: high-passed noise
  float GritHz, GritQ, GritTau, GritAmp;  // the crumble: band-passed noise
  int Chips;
  float ChipLow, ChipHigh, ChipAmp, ChipTau, ChipSpread;
  float RingHz, RingAmp, RingTau;
  float HissAmp;  // magma: a long high hiss
  float Peak;
};

constexpr std::array<CrunchShape, 7> CrunchShapes{{
    // Soil: a soft thump and crumbling earth.
    {95.0f,  0.09f,   1.0f, 2500.0f, 0.004f, 0.15f, 450.0f, 0.7f, 0.09f, 0.9f, 22,
     300.0f, 1400.0f, 0.6f, 0.016f,  0.24f,  0.0f,  0.0f,   0.0f, 0.0f,  0.8f},
    // Clay: dense and muffled, a short squelch.
    {80.0f,  0.08f,  1.0f, 2000.0f, 0.003f, 0.1f, 260.0f, 1.4f, 0.06f, 1.0f, 10,
     200.0f, 900.0f, 0.5f, 0.02f,   0.16f,  0.0f, 0.0f,   0.0f, 0.0f,  0.78f},
    // Stone: a crack and bright chips.
    {130.0f,  0.1f,    1.0f, 2200.0f, 0.012f, 0.45f,   900.0f, 0.9f,  0.06f, 0.9f, 24,
     1500.0f, 5000.0f, 0.7f, 0.009f,  0.25f,  2300.0f, 0.1f,   0.05f, 0.0f,  0.82f},
    // Dark stone: harder, a little ring.
    {110.0f,  0.14f,   1.0f,  2600.0f, 0.014f, 0.45f,   800.0f, 1.0f,  0.07f, 0.9f, 22,
     1200.0f, 4200.0f, 0.75f, 0.011f,  0.24f,  1750.0f, 0.16f,  0.08f, 0.0f,  0.84f},
    // Deep rock: a heavy blow, a sharp crack and a ping.
    {85.0f,  0.13f,   1.0f, 3000.0f, 0.016f, 0.55f,   700.0f, 1.1f,  0.06f, 0.8f, 16,
     900.0f, 3200.0f, 0.7f, 0.013f,  0.2f,   1300.0f, 0.22f,  0.12f, 0.0f,  0.86f},
    // Bedrock: a hard clang and nothing breaks.
    {160.0f, 0.06f, 0.8f, 3500.0f, 0.006f, 0.5f,   1200.0f, 1.5f,  0.015f, 0.2f, 0,
     0.0f,   0.0f,  0.0f, 0.0f,    0.0f,   880.0f, 0.9f,    0.32f, 0.0f,   0.8f},
    // Magma: a soft blow into a hiss and crackle.
    {70.0f,   0.08f,   0.8f,  2500.0f, 0.004f, 0.2f, 400.0f, 0.8f, 0.05f, 0.5f, 26,
     2000.0f, 6000.0f, 0.35f, 0.005f,  0.28f,  0.0f, 0.0f,   0.0f, 0.35f, 0.75f},
}};

Samples Crunch(StrikeMaterial material, int variant) {
  const auto m = static_cast<std::uint32_t>(material);
  const std::uint32_t seed = Seed("Crunch", m * 16u + static_cast<std::uint32_t>(variant));
  const CrunchShape& c = CrunchShapes[m];
  // The second variant: a slightly lower, slightly longer blow.
  const float v = variant == 1 ? 1.0f : 0.92f;
  Samples s = Silence(0.3f);
  AddThud(s, 0.0f, c.ThudHz * v, 0.5f * c.ThudHz * v, 0.05f, c.ThudAmp, c.ThudTau / v);
  AddNoiseBurst(s, 0.0f, c.CrackAmp, c.CrackTau, c.CrackHz, 0.0f, seed);
  AddNoiseBurst(s, 0.0f, c.GritAmp, c.GritTau / v, c.GritHz * v, c.GritQ, seed + 1, 0.002f);
  if (c.Chips > 0)
    AddGrains(s, c.Chips, 0.005f, c.ChipSpread, c.ChipAmp, c.ChipTau, c.ChipLow * v, c.ChipHigh * v, seed + 2);
  if (c.RingAmp > 0.0f) AddBell(s, 0.0f, c.RingHz * v, c.RingAmp, c.RingTau);
  if (c.HissAmp > 0.0f) {
    AddNoiseBurst(s, 0.01f, c.HissAmp, 0.12f, 3500.0f, 0.0f, seed + 3, 0.03f);
  }
  return Finish(std::move(s), c.Peak * level::Crunch);
}

// A drill grinding, one second made to loop: a motor whose pitch rises with the level, and grit.
// Every periodic part repeats a whole number of times per second, so the loop point is seamless.
Samples DigDrill(int level) {
  const std::uint32_t seed = Seed("DigDrill", static_cast<std::uint32_t>(level));
  const auto l = static_cast<float>(level);
  const float loop = 1.0f;
  Samples s = Silence(loop + 0.06f);
  Oscillator motor(Shape::Saw, 70.0f + 12.0f * l, Rate);
  Oscillator whine(Shape::Saw, 2.0f * (70.0f + 12.0f * l) + 3.0f, Rate);
  Oscillator wobble(Shape::Sine, 7.0f, Rate);
  Oscillator chatter(Shape::Sine, 13.0f, Rate);
  OnePole motorTone = OnePole::LowPass(600.0f + 200.0f * l, Rate);
  Biquad grit = Biquad::BandPass(1800.0f + 150.0f * l, 1.2f, Rate);
  Noise noise(seed);
  for (float& x : s) {
    const float body = motorTone.Process(0.35f * motor.Next() + 0.15f * whine.Next()) * (1.0f + 0.15f * wobble.Next());
    x = body + grit.Process(noise.Next()) * 0.5f * (0.7f + 0.3f * chatter.Next());
  }
  engine::synth::CrossfadeLoop(s, Frames(loop));
  engine::synth::Normalize(s, level::Drill);
  return s;
}

// --- footsteps ------------------------------------------------------------------------------

// On earth: a soft low thump and a short crunch.
Samples StepGround(int variant) {
  const std::uint32_t seed = Seed("StepGround", static_cast<std::uint32_t>(variant));
  const auto v = static_cast<float>(variant);
  Samples s = Silence(0.25f);
  Noise noise(seed);
  OnePole low1 = OnePole::LowPass(260.0f, Rate);
  OnePole low2 = OnePole::LowPass(260.0f, Rate);
  Decay thump(0.03f, Rate);
  for (std::size_t i = 0; i < Frames(0.2f); ++i) s[i] += low2.Process(low1.Process(noise.Next())) * 4.0f * thump.Next();
  AddNoiseBurst(s, 0.0f, 0.5f, 0.035f, 1100.0f + 250.0f * v, 0.8f, seed + 1, 0.005f);
  AddGrains(s, 4, 0.01f, 0.08f, 0.2f, 0.006f, 1500.0f, 3500.0f, seed + 2);
  return Finish(std::move(s), level::Step);
}

// On anything else (stone, metal, wood): a click and a short resonant knock.
Samples StepOther(int variant) {
  const std::uint32_t seed = Seed("StepOther", static_cast<std::uint32_t>(variant));
  const auto v = static_cast<float>(variant);
  Samples s = Silence(0.22f);
  AddNoiseBurst(s, 0.0f, 0.5f, 0.004f, 2500.0f, 0.0f, seed);
  const float body = 380.0f + 70.0f * v;
  Biquad first = Biquad::BandPass(body, 8.0f, Rate);
  Biquad second = Biquad::BandPass(body * 2.3f, 6.0f, Rate);
  Noise noise(seed + 1);
  Decay strike(0.002f, Rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float x = noise.Next() * strike.Next();
    s[i] += 6.0f * first.Process(x) + 3.0f * second.Process(x);
  }
  return Finish(std::move(s), level::Step);
}

// --- jetpack and dynamite -----------------------------------------------------------------------

// Thrust, two seconds made to loop: a roar, a hiss, a low rumble and a slight flutter.
Samples Jetpack() {
  const float loop = 2.0f;
  Samples s = Silence(loop + 0.08f);
  Noise noise(Seed("Jetpack"));
  OnePole roar1 = OnePole::LowPass(700.0f, Rate);
  OnePole roar2 = OnePole::LowPass(700.0f, Rate);
  OnePole hiss = OnePole::HighPass(3000.0f, Rate);
  OnePole rumbleTone = OnePole::LowPass(200.0f, Rate);
  Oscillator rumble(Shape::Saw, 55.0f, Rate);
  Oscillator flutter(Shape::Sine, 9.0f, Rate);
  for (float& x : s) {
    const float n = noise.Next();
    x = (2.5f * roar2.Process(roar1.Process(n)) + 0.15f * hiss.Process(n) + 0.4f * rumbleTone.Process(rumble.Next())) *
        (1.0f + 0.08f * flutter.Next());
  }
  engine::synth::CrossfadeLoop(s, Frames(loop));
  engine::synth::Normalize(s, level::Jetpack);
  return s;
}

// The whoosh of a throw: noise through a band-pass that sweeps up and back down.
Samples DynamiteThrow() {
  const float length = 0.45f;
  Samples s = Silence(length);
  Noise noise(Seed("DynamiteThrow"));
  StateVariable filter(300.0f, 0.6f, Rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float phase = Seconds(i) / length;
    const float arc = SineTurns(0.5f * phase);  // 0 -> 1 -> 0
    filter.SetCutoff(300.0f + 1500.0f * arc);
    filter.Process(noise.Next());
    s[i] = filter.Band() * arc * arc;
  }
  return Finish(std::move(s), level::Throw);
}

// A burning fuse, one and a half seconds made to loop: hiss with crackles.
Samples DynamiteFuse() {
  const std::uint32_t seed = Seed("DynamiteFuse");
  const float loop = 1.5f;
  Samples s = Silence(loop + 0.05f);
  Noise noise(seed);
  OnePole hiss = OnePole::HighPass(3500.0f, Rate);
  OnePole flicker = OnePole::LowPass(30.0f, Rate);
  for (float& x : s) {
    const float grit = hiss.Process(noise.Next());
    x = grit * 0.25f * (0.6f + 4.0f * std::fabs(flicker.Process(noise.Next())));
  }
  AddGrains(s, 36, 0.0f, loop + 0.05f, 0.9f, 0.0015f, 1500.0f, 5000.0f, seed + 1);
  engine::synth::CrossfadeLoop(s, Frames(loop));
  engine::synth::Normalize(s, level::Fuse);
  return s;
}

// The blast: a crack, a boom whose brightness dies away, a sub-bass drop and falling debris.
// It is over within 1.9 s: the charge is destroyed 2 s after the blast and the blast sound
// starts 0.05 s after it, so a longer sound would be cut off.
Samples DynamiteExplode() {
  const std::uint32_t seed = Seed("DynamiteExplode");
  Samples s = Silence(1.9f);
  AddNoiseBurst(s, 0.0f, 1.0f, 0.006f, 1500.0f, 0.0f, seed);
  Noise noise(seed + 1);
  StateVariable boom(2500.0f, 1.2f, Rate);
  Decay body(0.35f, Rate);
  Decay brightness(0.15f, Rate / 16);  // stepped once every 16 samples
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i % 16 == 0) boom.SetCutoff(120.0f + 2400.0f * brightness.Next());
    boom.Process(noise.Next());
    const float attack = std::min(1.0f, Seconds(i) / 0.005f);
    s[i] += boom.Low() * 1.6f * attack * body.Next();
  }
  AddThud(s, 0.0f, 48.0f, 32.0f, 0.5f, 0.9f, 0.3f);
  AddThud(s, 0.0f, 90.0f, 40.0f, 0.15f, 0.6f, 0.12f);
  AddGrains(s, 40, 0.15f, 1.6f, 0.3f, 0.012f, 800.0f, 4000.0f, seed + 2);
  // Driven into a soft saturation, so the boom stays near its peak for its first half second
  // instead of one spike and a tail: the loudest sound in the game by far, not only on its
  // first millisecond.
  engine::synth::Normalize(s, 1.0f);
  for (float& x : s) x = SoftClip(3.5f * x);
  s = Finish(std::move(s), level::Blast);
  engine::synth::FadeOut(s, Frames(0.3f));
  return s;
}

// --- music --------------------------------------------------------------------------------------

// A calm loop at 75 beats a minute: eight bars over four chords (two bars each), a slow pad, a
// soft bass and a sparse plucked line with echoes. Rendered with a tail that is folded back onto
// the start, so the ringing at the loop point carries on.
Samples MusicCalm() {
  constexpr float Beat = 0.8f;
  constexpr float Bar = 4.0f * Beat;
  constexpr float Loop = 8.0f * Bar;
  constexpr float Tail = 3.0f;  // the last chord's release, the last plucks and their echoes
  constexpr std::array<std::array<float, 4>, 4> Chords{{
      {60.0f, 64.0f, 67.0f, 71.0f},  // C major 7
      {57.0f, 60.0f, 64.0f, 67.0f},  // A minor 7
      {53.0f, 57.0f, 60.0f, 64.0f},  // F major 7
      {55.0f, 59.0f, 62.0f, 64.0f},  // G 6
  }};
  constexpr std::array<float, 4> BassRoots{48.0f, 45.0f, 41.0f, 43.0f};

  const std::size_t loopFrames = Frames(Loop);
  Samples left = Silence(Loop + Tail);
  Samples right = Silence(Loop + Tail);
  Samples mono = Silence(Loop + Tail);  // the plucks, dry (their echoes are made from it)
  Noise pick(Seed("MusicCalm"));

  // The pad: each chord note as two voices a few cents apart, one to each side, for a slow
  // shimmer. Its notes lie under 500 Hz, so it is made at a quarter of the rate and brought up
  // by interpolation (the images of that sit near 11 kHz, some 55 dB down). The right side is
  // made on a thread of its own: the pad is most of the work.
  const Adsr pad{1.2f, 1.0f, 0.7f, 2.0f, 2.0f * Bar};
  auto padSide = [&Chords, &pad](Samples& side, float detune) {
    constexpr int Factor = 4;
    Samples low(side.size() / Factor + 2, 0.0f);
    for (std::size_t c = 0; c < Chords.size(); ++c)
      for (float note : Chords[c])
        AddHeldTone(low, static_cast<float>(c) * 2.0f * Bar, NoteHz(note) * detune, 0.06f, pad, Shape::Sine,
                    Rate / Factor);
    for (std::size_t i = 0; i < side.size(); ++i) {
      const std::size_t k = i / Factor;
      const float frac = static_cast<float>(i % Factor) * (1.0f / Factor);
      side[i] += low[k] + (low[k + 1] - low[k]) * frac;
    }
  };
  engine::SideThreads rightPad;
  rightPad.Start(padSide, std::ref(right), 1.0015f);
  padSide(left, 0.9985f);

  for (std::size_t c = 0; c < Chords.size(); ++c) {
    const float start = static_cast<float>(c) * 2.0f * Bar;
    // The plucked line: eighth notes from the chord, an octave or two up, with rests.
    for (int e = 0; e < 16; ++e) {
      const float chance = pick.Next01();
      const auto tone = static_cast<std::size_t>(pick.NextU32() % 4u);
      const float octave = pick.Next01() < 0.3f ? 24.0f : 12.0f;
      if (chance > 0.5f) continue;
      const std::size_t first = Frames(start + static_cast<float>(e) * 0.5f * Beat);
      Pluck string(NoteHz(Chords[c][tone] + octave), Rate, pick.NextU32(), 0.995f, 0.45f);
      const std::size_t end = std::min(mono.size(), first + Frames(2.5f));
      for (std::size_t i = first; i < end; ++i) mono[i] += string.Next() * 0.22f;
    }
  }

  rightPad.JoinAll();

  // The plucks in the middle, and their echoes at different delays on each side, softened on
  // every repeat. Only the last delay's worth of the dry line and of each echo is kept.
  const std::size_t delayLeft = Frames(0.75f * Beat);
  const std::size_t delayRight = Frames(0.5f * Beat);
  Samples dryRing(delayLeft, 0.0f);
  Samples echoLeft(delayLeft, 0.0f);
  Samples echoRight(delayRight, 0.0f);
  OnePole dampLeft = OnePole::LowPass(2500.0f, Rate);
  OnePole dampRight = OnePole::LowPass(2500.0f, Rate);
  std::size_t l = 0;                         // i mod delayLeft
  std::size_t r = 0;                         // i mod delayRight
  std::size_t ago = delayLeft - delayRight;  // (i - delayRight) mod delayLeft
  for (std::size_t i = 0; i < left.size(); ++i) {
    const float outLeft = dampLeft.Process(dryRing[l] + 0.35f * echoLeft[l]);
    const float outRight = dampRight.Process(dryRing[ago] + 0.35f * echoRight[r]);
    echoLeft[l] = outLeft;
    echoRight[r] = outRight;
    dryRing[l] = mono[i];
    left[i] += mono[i] * 0.7f + outLeft * 0.35f;
    right[i] += mono[i] * 0.7f + outRight * 0.35f;
    if (++l == delayLeft) l = 0;
    if (++r == delayRight) r = 0;
    if (++ago == delayLeft) ago = 0;
  }

  // The bass, in the middle; like the pad it is low enough to make at a quarter of the rate.
  constexpr int Factor = 4;
  Samples bass(left.size() / Factor + 2, 0.0f);
  for (std::size_t c = 0; c < Chords.size(); ++c) {
    for (int b = 0; b < 2; ++b) {
      const float barStart = static_cast<float>(2 * c + static_cast<std::size_t>(b)) * Bar;
      const float bassHz = NoteHz(BassRoots[c]) * 0.5f;
      AddTone(bass, barStart, bassHz, 0.2f, 0.02f, 1.2f, Shape::Sine, Bar, Rate / Factor);
      AddTone(bass, barStart, bassHz * 2.0f, 0.04f, 0.02f, 0.6f, Shape::Sine, Bar, Rate / Factor);
      AddTone(bass, barStart + 2.0f * Beat, bassHz, 0.11f, 0.02f, 0.9f, Shape::Sine, 2.0f * Beat, Rate / Factor);
    }
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::size_t k = i / Factor;
    const float low = bass[k] + (bass[k + 1] - bass[k]) * static_cast<float>(i % Factor) * (1.0f / Factor);
    left[i] += low;
    right[i] += low;
  }

  engine::synth::WrapTail(left, loopFrames);
  engine::synth::WrapTail(right, loopFrames);
  // Interleave into left, from the end so nothing is overwritten before it is read.
  left.resize(loopFrames * 2);
  for (std::size_t i = loopFrames; i-- > 0;) {
    left[2 * i + 1] = right[i];
    left[2 * i] = left[i];
  }
  engine::synth::Normalize(left, 0.5f);
  return left;
}

}  // namespace

std::vector<Recipe> All() {
  std::vector<Recipe> all;
  auto add = [&all](std::string name, std::function<Samples()> make, int channels = 1) {
    all.push_back({std::move(name), channels, std::move(make)});
  };
  for (int v = 0; v < 3; ++v) add("PickUp" + std::to_string(v + 1), [v]() { return PickUp(v); });
  add("InventoryFull1", InventoryFull);
  for (int v = 0; v < 2; ++v) add("OreDestroy" + std::to_string(v + 1), [v]() { return OreDestroy(v); });
  add("Sell1", Sell);
  add("Upgrade1", Upgrade);
  add("FindOre1", FindOre);
  add("PlaceLamp1", PlaceLamp);
  add("DestroyLamp1", DestroyLamp);
  add("BatteryTips1", BatteryTips);
  add("OutOfReach1", OutOfReach);
  add("RoofBump1", RoofBump);
  add("BatteryEmpty1", BatteryEmpty);
  for (int l = 1; l <= GameSounds::ToolLevels; ++l) add(GameSounds::DigStrikeName(l), [l]() { return DigStrike(l); });
  for (int l = 1; l <= GameSounds::ToolLevels; ++l) add(GameSounds::DigDrillName(l), [l]() { return DigDrill(l); });
  for (int m = 0; m < StrikeMaterialCount; ++m)
    for (int v = 1; v <= GameSounds::CrunchVariants; ++v) {
      const auto material = static_cast<StrikeMaterial>(m);
      add(GameSounds::CrunchName(material, v), [material, v]() { return Crunch(material, v); });
    }
  for (int v = 1; v <= GameSounds::StepVariants; ++v)
    add(GameSounds::GroundStepName(v), [v]() { return StepGround(v); });
  for (int v = 1; v <= GameSounds::StepVariants; ++v) add(GameSounds::OtherStepName(v), [v]() { return StepOther(v); });
  add(GameSounds::Jetpack, Jetpack);
  add(GameSounds::DynamiteThrow, DynamiteThrow);
  add(GameSounds::DynamiteFuse, DynamiteFuse);
  add(GameSounds::DynamiteExplode, DynamiteExplode);
  add(GameSounds::MusicCalm, MusicCalm, 2);
  return all;
}

}  // namespace game::recipes
