/*
 * Checks when a source's sounds start and end, and which commands that produces, without listening
 * to any output. Tests build a source on the fixture's engine, call it, step the manual clock,
 * then read IsPlaying, Time and OneShotCount, so a sound's end shows up only after a frame has
 * run. One test swaps in a backend that logs voice commands, to check their order and voice ids.
 * The last builds an engine with no audio engine at all and expects the same end time.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio_fixture.h"
#include "engine/core/game_object.h"

namespace {

using engine::AudioSource;
using engine::VoiceCommand;

class AudioSourceTest : public audiotest::AudioFixture {
protected:
  // Makes a new object per call, so a test that loops gets a source with no state from the
  // previous pass. The test does not own the returned pointer; the object can be ended through
  // Eng.Destroy. A null clip is allowed.
  AudioSource* MakeSource(engine::AudioClipRef clip) {
    engine::GameObject* object = Eng.CreateObject("speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
};

// Frames of 1/60 s, 1/30 s and 0.1 s: the sound ends on the first frame at or past its length.
TEST_F(AudioSourceTest, PlaysForTheClipsLength) {
  for (double frame : {1.0 / 60.0, 1.0 / 30.0, 0.1}) {
    AudioSource* source = MakeSource(audiotest::ConstantClip("c", 0.5f));
    source->Play();
    double played = 0.0;
    while (source->IsPlaying()) {
      Step(frame);
      played += frame;
      // Ends the test if the sound never stops; otherwise the while loop would not return.
      ASSERT_LT(played, 1.0);
    }
    // The small tolerance absorbs rounding from summing frames such as 0.1, which have no exact
    // binary form.
    EXPECT_GE(played, 0.5 - 1e-9) << frame;
    EXPECT_LT(played, 0.5 + frame) << frame;
    EXPECT_EQ(source->Time(), 0.0f);
  }
}

TEST_F(AudioSourceTest, PlaybackRunsOnRealTime) {
  AudioSource* source = MakeSource(audiotest::ConstantClip("c", 0.5f));
  Eng.Time().SetTimeScale(0.0f);  // a paused game does not hold a sound
  source->Play();
  RunFor(0.375);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Time(), 0.375f);
  RunFor(0.125);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, LoopRunsOnUntilStoppedOrTurnedOff) {
  AudioSource* source = MakeSource(audiotest::ConstantClip("c", 1.0f));
  source->SetLoop(true);
  source->Play();
  RunFor(2.25);
  EXPECT_TRUE(source->IsPlaying());
  // 2.25 s into a 1 s clip is two whole passes plus 0.25 s; Time reports the position within the
  // current pass.
  EXPECT_FLOAT_EQ(source->Time(), 0.25f);
  source->SetLoop(false);  // the pass in progress finishes
  RunFor(0.625);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Time(), 0.875f);
  RunFor(0.125);
  EXPECT_FALSE(source->IsPlaying());
  source->SetLoop(true);  // an ended sound is not revived by looping
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClip) {
  AudioSource* source = MakeSource(audiotest::ConstantClip("jet", 2.0f));
  source->PlayOneShot(audiotest::ConstantClip("step", 0.25f));
  EXPECT_FALSE(source->IsPlaying()) << "a one-shot is not the source's clip";
  EXPECT_EQ(source->OneShotCount(), 1);
  source->Play();
  source->PlayOneShot(audiotest::ConstantClip("step", 0.25f));
  EXPECT_EQ(source->OneShotCount(), 2);
  RunFor(0.25);
  // Both steps are gone, the one begun before Play and the one begun after, while the 2 s clip
  // runs on.
  EXPECT_EQ(source->OneShotCount(), 0);
  EXPECT_TRUE(source->IsPlaying());
  source->PlayOneShot(audiotest::ConstantClip("step", 0.25f));
  source->Stop();
  EXPECT_EQ(source->OneShotCount(), 0) << "Stop ends the one-shots too";
}

// A pitched one-shot plays faster or slower and lasts as long as that takes.
TEST_F(AudioSourceTest, APitchedOneShotLastsItsPlayingTime) {
  // The source needs no clip of its own here, since a one-shot brings its own. Playing time is
  // length divided by pitch: 0.5 / 2 = 0.25 s and 0.25 / 0.5 = 0.5 s.
  AudioSource* source = MakeSource(nullptr);
  source->PlayOneShot(audiotest::ConstantClip("high", 0.5f), 1.0f, 2.0f);
  source->PlayOneShot(audiotest::ConstantClip("low", 0.25f), 1.0f, 0.5f);
  RunFor(0.25);
  EXPECT_EQ(source->OneShotCount(), 1) << "the high one is over after 0.25 s";
  RunFor(0.25);
  EXPECT_EQ(source->OneShotCount(), 0) << "the low one after 0.5 s";
}

TEST_F(AudioSourceTest, DisabledSourcesStopAndRefuseToPlay) {
  AudioSource* source = MakeSource(audiotest::ConstantClip("c", 1.0f));
  source->Play();
  source->GetGameObject().SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  source->GetGameObject().SetActive(true);
  EXPECT_FALSE(source->IsPlaying()) << "not played on awake unless asked";
  source->PlayOnAwake = true;
  source->SetEnabled(false);
  source->SetEnabled(true);
  EXPECT_TRUE(source->IsPlaying());
  // A new clip stops the old one; Play then starts the new one.
  source->SetClip(audiotest::ConstantClip("d", 0.125f));
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  // Exactly the new clip's length; the old 1 s clip would still be playing at this point.
  RunFor(0.125);
  EXPECT_FALSE(source->IsPlaying());
  source->SetClip(nullptr);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
}

// A backend that keeps what it was sent.
class RecordingBackend final : public engine::AudioBackend {
public:
  explicit RecordingBackend(std::vector<VoiceCommand>* log) : m_Log(log) {}
  std::string Name() const override { return "recording"; }
  void Open(const engine::AudioMixer& /*mixer*/) override {}
  // Appends rather than replaces, so indexes into the log run on across frames.
  void Submit(std::span<const VoiceCommand> commands) override {
    m_Log->insert(m_Log->end(), commands.begin(), commands.end());
  }
  void Close() override {}

private:
  std::vector<VoiceCommand>* m_Log;
};

TEST_F(AudioSourceTest, CommandsReachTheBackendAtTheEndOfTheFrame) {
  std::vector<VoiceCommand> sent;
  Audio.SetBackend(std::make_unique<RecordingBackend>(&sent));
  AudioSource* source = MakeSource(audiotest::ConstantClip("c", 1.0f));
  source->SetOutputGroup(engine::MixerGroup::SFX);
  source->SetVolume(0.5f);
  source->Play();
  // Stopping in the same frame does not cancel the queued Play: both are sent, in call order.
  source->Stop();
  EXPECT_TRUE(sent.empty()) << "nothing goes out mid-frame";
  Step(0.02);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Type, VoiceCommand::Kind::Play);
  EXPECT_EQ(sent[0].Group, engine::MixerGroup::SFX);
  EXPECT_EQ(sent[0].Volume, 0.5f);
  EXPECT_EQ(sent[0].Clip, source->Clip());
  EXPECT_EQ(sent[1].Type, VoiceCommand::Kind::Stop);
  EXPECT_EQ(sent[1].Voice, sent[0].Voice);
  source->Play();
  source->Play();  // a restart is a new voice, and the old one is stopped
  Step(0.02);
  // The log now holds Play, Stop, then Play, Stop, Play: the second Play call first stops voice
  // sent[2], then starts sent[4].
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3].Type, VoiceCommand::Kind::Stop);
  EXPECT_EQ(sent[3].Voice, sent[2].Voice);
  EXPECT_NE(sent[4].Voice, sent[2].Voice);
  // Destroying the object stops what it plays.
  Eng.Destroy(&source->GetGameObject());
  Step(0.02);
  Step(0.02);
  // One more entry after two frames, so the destroyed source's voice is stopped once, not once per
  // frame.
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[5].Type, VoiceCommand::Kind::Stop);
  EXPECT_EQ(sent[5].Voice, sent[4].Voice);
}

TEST(AudioSourceWithoutAudioEngineTest, KeepsTheSameTiming) {
  audiotest::DataFolder data;
  engine::ManualClock clock;
  engine::Engine eng(clock);
  auto* source = eng.CreateObject("speaker")->AddComponent<AudioSource>();
  source->SetClip(audiotest::ConstantClip("c", 0.5f));
  source->Play();
  // Reaches 0.375 s of the 0.5 s clip; the last 0.125 s below lands on its end.
  for (double step : {0.25, 0.125}) {
    clock.Advance(step);
    eng.Frame();
  }
  EXPECT_TRUE(source->IsPlaying());
  clock.Advance(0.125);
  eng.Frame();
  EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
