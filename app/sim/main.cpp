// burrak-sim: the game without a window.
//   burrak-sim play --new|--continue [--data-dir D] [--seed N] [--seconds T] [--script FILE] [--trace FILE] [--log]
//                   [--bot]                 (--bot: the autoplay plays the run with the player's controls)
//                   [--audio-out FILE.wav]  (the game's mix, music included, rendered by the stepped clock)
//   burrak-sim save decode FILE        prints the JSON inside a save file
//   burrak-sim save encode FILE|-      prints the save-file text of a JSON text
// The last line of "play" is the final player state as one JSON object.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "balance_command.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/services/files.h"
#include "game/audio/background_music.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/save_writer.h"
#include "game/device/device_command.h"
#include "game/host/host_install.h"
#include "game/scenes/headless_game.h"
#include "layout_command.h"

namespace {

constexpr const char* Usage =
    "usage:\n"
    "  burrak-sim play --new|--continue [--data-dir D] [--seed N] [--seconds T] [--script FILE]\n"
    "                  [--trace FILE] [--log] [--bot] [--save-journal FILE] [--audio-out FILE.wav]\n"
    "                  [host options]\n"
    "  burrak-sim save decode FILE\n"
    "  burrak-sim save encode FILE|-\n"
    "  burrak-sim device --model M --gpu G [--no-instancing] [--android] [--screen WxH]\n"
    "                    [--first-run|--stored-level N]\n"
    "  burrak-sim layout --screen WxH [--lang en|zh-Hans] [--desktop] [--json]\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "burrak-sim: %s\n%s", why.c_str(), Usage);
  return 2;
}

int Play(int argc, char** argv) {
  game::HeadlessOptions options;
  game::RunOptions run;
  // The simulator answers every rewarded advert with "watch" unless told otherwise.
  run.Host = game::HeadlessOptions::DefaultHeadlessHost();
  bool modeGiven = false;
  std::filesystem::path audioOut;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--new" || arg == "--continue") {
      options.Continue = arg == "--continue";
      modeGiven = true;
    } else if (arg == "--data-dir") {
      if (i + 1 >= argc) return UsageError("--data-dir needs a folder");
      options.DataDir = argv[++i];
    } else if (arg == "--save-journal") {
      // One line per committed save, what it holds (the crash test checks continues against it).
      if (i + 1 >= argc) return UsageError("--save-journal needs a file");
      game::SaveWriter::Shared().SetJournal(argv[++i]);
    } else if (arg == "--audio-out") {
      if (i + 1 >= argc) return UsageError("--audio-out needs a file");
      audioOut = argv[++i];
    } else if (std::string error;
               int used = game::ParseRunOption(arg, i + 1 < argc ? argv[i + 1] : nullptr, run, &error)) {
      if (used < 0) return UsageError(error);
      i += used - 1;
    } else {
      return UsageError("unknown option " + std::string(arg));
    }
  }
  if (!modeGiven) return UsageError("play needs --new or --continue");
  options.Seed = run.Seed;
  options.Host = run.Host;
  options.Without = run.Without;

  int stderrSink = 0;
  if (run.Log)
    stderrSink = engine::Log::AddSink(
        [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); });

  engine::OfflineAudioBackend* mix = nullptr;
  if (!audioOut.empty()) {
    options.MakeAudioBackend = [&mix, audioOut]() {
      auto backend =
          std::make_unique<engine::OfflineAudioBackend>(engine::OfflineAudioBackend::DefaultFrequency, audioOut);
      mix = backend.get();  // the audio engine owns it
      return backend;
    };
  }
  game::HeadlessGame sim(std::move(options));
  if (mix && !mix->FileOk()) {
    if (stderrSink) engine::Log::RemoveSink(stderrSink);
    return UsageError("cannot write " + audioOut.string());
  }
  std::vector<game::ScriptLine> script;
  if (!run.ScriptPath.empty()) {
    std::string error;
    std::optional<std::vector<game::ScriptLine>> loaded = game::LoadScript(run.ScriptPath, sim.Console(), &error);
    if (!loaded) {
      if (stderrSink) engine::Log::RemoveSink(stderrSink);
      return UsageError(error);
    }
    script = std::move(*loaded);
  }
  std::unique_ptr<game::TraceWriter> trace;
  if (!run.TracePath.empty()) {
    trace = std::make_unique<game::TraceWriter>(run.TracePath);
    if (!trace->IsOpen()) {
      if (stderrSink) engine::Log::RemoveSink(stderrSink);
      return UsageError("cannot write the trace " + run.TracePath);
    }
    sim.Engine().AddSystem(*trace, engine::SystemOrder::Dispatcher);
  }
  sim.PrintScript(true);
  sim.SetScript(std::move(script));
  if (sim.Start()) {
    // As in the game: the music of a game started straight away.
    if (mix) game::EnsureBackgroundMusic();
    if (run.Bot) {
      const game::ConsoleResult started = sim.Console().Execute("bot");
      if (!started.Ok) std::printf("The bot did not start: %s\n", started.Text.c_str());
    }
    sim.RunFor(run.Seconds.value_or(10.0));
    // A save asked for near the end is written, and its outcome traced, before the state is told.
    if (game::GameManager::Exists()) game::GameManager::Inst().FinishSaves();
  } else {
    std::printf("The game did not start: %s\n", game::GameManager::LoadFailure().c_str());
  }
  nlohmann::json state = sim.State();
  if (mix) {
    // What the mix came to; the file itself is finished when the game closes its audio.
    const engine::AudioLevels& levels = mix->Levels();
    state["Audio"] = {{"File", audioOut.string()},
                      {"Seconds", levels.Seconds(mix->Frequency())},
                      {"PeakDbfs", levels.PeakDecibels()},
                      {"RmsDbfs", levels.RmsDecibels()},
                      {"FullScaleSamples", levels.FullScaleSamples}};
  }
  if (trace) {
    trace->DrainLog();
    sim.Engine().RemoveSystem(*trace);
    trace.reset();
  }
  if (stderrSink) engine::Log::RemoveSink(stderrSink);
  std::printf("%s\n", state.dump().c_str());
  return 0;
}

int Save(int argc, char** argv) {
  if (argc != 2) return UsageError("save takes decode|encode and a file");
  std::string_view verb = argv[0];
  std::string text;
  if (std::string_view(argv[1]) == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::optional<std::string> file = engine::ReadFile(argv[1], 64u << 20);
    if (!file) return UsageError(std::string("cannot read ") + argv[1]);
    text = std::move(*file);
  }
  const std::string& key = game::GameConfig::SaveKeyText();
  if (verb == "decode") {
    std::string json = game::GameConfig::DecryptDES(text, key);
    std::printf("%s\n", json.c_str());
    return json == text ? 1 : 0;  // unchanged: it was not a save file of this build's key
  }
  if (verb == "encode") {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::printf("%s\n", game::GameConfig::EncryptDES(text, key).c_str());
    return 0;
  }
  return UsageError("save takes decode or encode");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no command");
  std::string_view command = argv[1];
  if (command == "play") return Play(argc - 2, argv + 2);
  if (command == "save") return Save(argc - 2, argv + 2);
  if (command == "balance") return RunBalanceCommand(argc - 2, argv + 2);
  if (command == "layout") return RunLayoutCommand(argc - 2, argv + 2);
  if (command == "device") return game::RunDeviceCommand(argc - 1, argv + 1);
  if (command == "--help" || command == "-h") {
    std::printf("%splay options:\n%s%s", Usage, game::RunOptionsUsage, game::HostOptionsUsage);
    return 0;
  }
  return UsageError("unknown command " + std::string(command));
}
