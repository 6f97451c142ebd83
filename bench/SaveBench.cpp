// A save with its flush, beside a bare write and flush of the same bytes, for a player with 300
// and 3000 flags. x_write is the save's time over the bare write's at the same size. Between them,
// the fewest disk steps that replace the save and the permanent-flags file without a moment where
// either is lost (each through a flushed temporary renamed over it, then one folder flush): the
// floor of any save that writes both files safely; x_floor is the save's time over it, below 1
// when the flags file already holds its text and is left alone. The save's text alone, without
// the disk, shows the part that grows with the flags.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchRatio.h"
#include "data/player/MPlayer.h"
#include "data/saves/SaveJson.h"
#include "data/saves/SavedGame.h"
#include "engine/Log.h"
#include "engine/platform/UserDataFolder.h"
#include "support/FakeServices.h"

namespace {

// The loaded area that the save records: one of the demo's, with nothing else of an area.
constexpr const char* kSavedWaa = "gulch_main_street";

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / "gulch_save_bench";
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

struct SavedTexts {
  std::string save;
  std::string permaflags;
};

// A player with n flags of typical names and values, a tenth as many permanent flags, and a save
// folder of its own; the first save is made here, so that the measured ones replace a file.
SavedTexts PreparePlayer(int n) {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  engine::UserDataFolder::SetOverride(Folder().string());
  SavedGame::Reset();
  SavedGame::s_strSavePath = Folder().string();
  MPlayer::ResetInstance();
  MPlayer& player = MPlayer::instance();
  player.SetString("name", "Bench " + std::to_string(n));
  for (int i = 0; i < n; ++i) {
    if (i % 3 == 0)
      player.SetString("talked_to_" + std::to_string(i), "the sheriff of gulch " + std::to_string(i));
    else
      player.SetInt("quest_flag_" + std::to_string(i), i * 7 + 1);
  }
  for (int i = 0; i < n / 10; ++i) player.permaflags->SetInt("seen_" + std::to_string(i), 1);
  FakeWaaServices waa;
  waa.waaid = kSavedWaa;
  if (!SavedGame::Save()) return {};
  std::string id = player.GetStr(SavedGame::SAVE_ID_KEY, "");
  SavedTexts texts;
  if (!SavedGame::FTryReadFile(SavedGame::StrSavePathFromSaveid(id), texts.save) ||
      !SavedGame::FTryReadFile(SavedGame::StrPermaflagsSaveFile(), texts.permaflags))
    return {};
  return texts;
}

void Finish() {
  SavedGame::Reset();
  MPlayer::ResetInstance();
  engine::UserDataFolder::Reset();
  engine::Log::SetSink(nullptr);
}

// Open, write, flush to the disk, close: the least a save of these bytes can cost.
bool WriteAndFlush(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

bool FlushFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

void BM_SaveBytesWriteFlush(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = PreparePlayer(n).save;
  Finish();
  if (text.empty()) {
    state.SkipWithError("the first save failed");
    return;
  }
  const std::string path = (Folder() / "bare.json").string();
  bench::Stopwatch watch(bench::Stopwatch::Kind::Wall);
  for (auto _ : state) {
    watch.Start();
    if (!WriteAndFlush(path, text)) state.SkipWithError("write failed");
    watch.Stop();
  }
  bench::RecordBaseline("save_" + std::to_string(n), watch.seconds() / static_cast<double>(state.iterations()));
  state.counters["kilobytes"] = static_cast<double>(text.size()) / 1e3;
}

void BM_SafeReplaceFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SavedTexts texts = PreparePlayer(n);
  Finish();
  if (texts.save.empty()) {
    state.SkipWithError("the first save failed");
    return;
  }
  const std::string save = (Folder() / "floor_save.json").string();
  const std::string flags = (Folder() / "floor_flags.json").string();
  if (!WriteAndFlush(save, texts.save) || !WriteAndFlush(flags, texts.permaflags)) {
    state.SkipWithError("write failed");
    return;
  }
  bench::Stopwatch watch(bench::Stopwatch::Kind::Wall);
  for (auto _ : state) {
    watch.Start();
    bool ok = WriteAndFlush(save + ".tmp", texts.save) && ::rename((save + ".tmp").c_str(), save.c_str()) == 0 &&
              WriteAndFlush(flags + ".tmp", texts.permaflags) && ::rename((flags + ".tmp").c_str(), flags.c_str()) == 0 &&
              FlushFolder(Folder());
    watch.Stop();
    if (!ok) state.SkipWithError("write failed");
  }
  const double perSave = watch.seconds() / static_cast<double>(state.iterations());
  bench::RecordBaseline("floor_" + std::to_string(n), perSave);
  bench::ReportRatio(state, "save_" + std::to_string(n), "x_write", perSave);
}

void BM_Save(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (PreparePlayer(n).save.empty()) {
    Finish();
    state.SkipWithError("the first save failed");
    return;
  }
  bench::Stopwatch watch(bench::Stopwatch::Kind::Wall);
  bench::Stopwatch cpu(bench::Stopwatch::Kind::Cpu);
  for (auto _ : state) {
    watch.Start();
    cpu.Start();
    if (!SavedGame::Save()) state.SkipWithError("save failed");
    cpu.Stop();
    watch.Stop();
  }
  Finish();
  const double perSave = watch.seconds() / static_cast<double>(state.iterations());
  bench::ReportRatio(state, "save_" + std::to_string(n), "x_write", perSave);
  bench::ReportRatio(state, "floor_" + std::to_string(n), "x_floor", perSave);
  // The processor's part (building and writing the text, the system calls): it grows with the flags.
  state.counters["cpu_us"] = cpu.seconds() * 1e6 / static_cast<double>(state.iterations());
  state.counters["us_per_flag"] = perSave * 1e6 / n;
}

// The three measures in turns, one of each per iteration, so that the disk's latency, which
// drifts with whatever else the machine writes, weighs on all alike; the ratios are of the sums.
void BM_SaveInTurns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SavedTexts texts = PreparePlayer(n);
  if (texts.save.empty()) {
    Finish();
    state.SkipWithError("the first save failed");
    return;
  }
  const std::string bare = (Folder() / "turns_bare.json").string();
  const std::string save = (Folder() / "turns_save.json").string();
  const std::string flags = (Folder() / "turns_flags.json").string();
  FakeWaaServices waa;
  waa.waaid = kSavedWaa;
  bench::Stopwatch writeWatch(bench::Stopwatch::Kind::Wall);
  bench::Stopwatch floorWatch(bench::Stopwatch::Kind::Wall);
  bench::Stopwatch saveWatch(bench::Stopwatch::Kind::Wall);
  for (auto _ : state) {
    writeWatch.Start();
    bool ok = WriteAndFlush(bare, texts.save);
    writeWatch.Stop();
    floorWatch.Start();
    ok = ok && WriteAndFlush(save + ".tmp", texts.save) && ::rename((save + ".tmp").c_str(), save.c_str()) == 0 &&
         WriteAndFlush(flags + ".tmp", texts.permaflags) && ::rename((flags + ".tmp").c_str(), flags.c_str()) == 0 &&
         FlushFolder(Folder());
    floorWatch.Stop();
    saveWatch.Start();
    ok = SavedGame::Save() && ok;
    saveWatch.Stop();
    if (!ok) state.SkipWithError("a write failed");
  }
  Finish();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["write_us"] = writeWatch.seconds() * 1e6 / iterations;
  state.counters["floor_us"] = floorWatch.seconds() * 1e6 / iterations;
  state.counters["save_us"] = saveWatch.seconds() * 1e6 / iterations;
  if (writeWatch.seconds() > 0) state.counters["x_write"] = saveWatch.seconds() / writeWatch.seconds();
  if (floorWatch.seconds() > 0) state.counters["x_floor"] = saveWatch.seconds() / floorWatch.seconds();
  if (writeWatch.seconds() > 0) state.counters["floor_x_write"] = floorWatch.seconds() / writeWatch.seconds();
}

// The save's text alone, made as the save makes it, with no disk: what grows with the flags.
// per_flag_ns at both sizes shows whether it grows in proportion to them.
void BM_SaveText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (PreparePlayer(n).save.empty()) {
    Finish();
    state.SkipWithError("the first save failed");
    return;
  }
  MPlayer& player = MPlayer::instance();
  size_t bytes = 0;
  bench::Stopwatch cpu(bench::Stopwatch::Kind::Cpu);
  for (auto _ : state) {
    cpu.Start();
    std::string text;
    SaveJson::PrettyWriter writer(text, 2, ' ');
    writer.BeginObject();
    writer.Key(SavedGame::PLAYER_KEY);
    player.WriteSerialized(writer);
    writer.Key(SavedGame::WAA_KEY);
    writer.String("gulch_main_street");
    writer.EndObject();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
    cpu.Stop();
  }
  Finish();
  state.counters["kilobytes"] = static_cast<double>(bytes) / 1e3;
  state.counters["per_flag_ns"] = cpu.seconds() * 1e9 / static_cast<double>(state.iterations()) / n;
}

}  // namespace

BENCHMARK(BM_SaveText)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveBytesWriteFlush)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeReplaceFloor)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveInTurns)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
