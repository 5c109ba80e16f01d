// SPDX-License-Identifier: MIT
// TORVALK's copy over the real file system, in-process: the time of a purge of 9999 records of
// 507 bytes (for profiling; bench/run times whole processes against whole processes), and the
// data-file bytes a split of 100 of 9999 sorted records reads (target, counted from the records
// made: the first record, the few before the range that share the lower bound's index key, the
// range, and the one that ends the copy).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "database/formats.h"
#include "split/torvalk.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 9999;
constexpr int kPerIndexKey = 15;  // records that share one two-letter index key
constexpr int kRangeStart = 5000;
constexpr int kRangeLength = 100;

// Drive folders with BIG on drive B: KEY (6: two letters and four digits, sorted) and REST (500),
// R = 507; every 50th record deleted.
struct Drives {
  std::string root;
  files::Drives drives;

  Drives() {
    std::string pattern = (fs::temp_directory_path() / "split-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    drives.folder_a = root + "/A";
    drives.folder_b = root + "/B";
    drives.program_folder = root + "/program";
    for (const std::string& folder : {drives.folder_a, drives.folder_b, drives.program_folder}) {
      fs::create_directory(folder);
    }
    write(drives.program_folder + "/vesprano", "#!/bin/sh\n");
    fs::permissions(drives.program_folder + "/vesprano", fs::perms::owner_all);
    const database::FieldList header = database::make_field_list({"KEY", "REST"}, {6, 500});
    std::string data;
    std::string index;
    for (int k = 1; k <= kRecords; ++k) {
      const std::vector<std::string> values = {
          key(k), k % 50 == 0 ? std::string(6, '/') : "record " + std::to_string(k)};
      data += database::build_data_record(header, values);
      index += database::build_index_entry(
          {database::fit_to_width(values[0], 6), database::fit_to_width(values[1], 500)}, k);
    }
    data += database::data_end_marker(507);
    index += database::index_end_marker(8);
    write(drives.folder_b + "/BIG.HDR", database::header_file_text(header));
    write(drives.folder_b + "/BIG.DTA", data);
    write(drives.folder_b + "/BIG.INX", index);
  }
  ~Drives() { fs::remove_all(root); }

  // Record k's key: the two-letter prefix changes every kPerIndexKey records.
  static std::string key(int k) {
    const int group = (k - 1) / kPerIndexKey;
    std::string text = {static_cast<char>('A' + group / 26), static_cast<char>('A' + group % 26)};
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%04d", k % 10000);
    return text + digits;
  }

  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  void empty_drive_a() const {
    fs::remove_all(drives.folder_a);
    fs::create_directory(drives.folder_a);
  }
};

const Drives& drives() {
  static const Drives instance;
  return instance;
}

program::Outcome run(files::FileSystem& fs, float mode, std::vector<console::Key> script) {
  testing_support::ScriptedTerminal terminal(std::move(script));
  program::Machine machine;
  machine.terminal = &terminal;
  machine.fs = &fs;
  machine.drives = drives().drives;
  machine.shared = {"BIG", mode};
  return split::run_torvalk_program(machine);
}

void BM_Purge(benchmark::State& state) {
  const Drives& d = drives();
  for (auto _ : state) {
    state.PauseTiming();
    d.empty_drive_a();
    state.ResumeTiming();
    const program::Outcome outcome =
        run(files::real_file_system(), 2, testing_support::keys({"x", "NEW", "Enter", "x"}));
    if (outcome.kind != program::StopKind::kHandedOver) state.SkipWithError("purge failed");
  }
}
BENCHMARK(BM_Purge)->Unit(benchmark::kMillisecond);

// Of the sorted keys: the first record (read before the range is asked for), those after it whose
// index key is the lower bound's but whose key is below it (the index cannot tell them apart), the
// keys from lower to upper, and the first key above upper (it ends the copy).
int records_a_split_needs(const std::string& lower, const std::string& upper) {
  int needed = 1;
  for (int k = 2; k <= kRecords; ++k) {
    const std::string key = Drives::key(k);
    if (key > upper) return needed + 1;
    if (key >= lower || database::index_key(key) == database::index_key(lower)) needed += 1;
  }
  return needed;
}

void BM_SplitRangeDataBytes(benchmark::State& state) {
  const Drives& d = drives();
  const std::string lower = Drives::key(kRangeStart);
  const std::string upper = Drives::key(kRangeStart + kRangeLength - 1);
  uint64_t bytes = 0;
  for (auto _ : state) {
    d.empty_drive_a();
    testing_support::RecordingFileSystem recording(files::real_file_system());
    const program::Outcome outcome =
        run(recording, 1,
            testing_support::keys(
                {"x", "NEW", "Enter", "KEY", "Enter", lower, "Enter", upper, "Enter", "x"}));
    if (outcome.kind != program::StopKind::kHandedOver) state.SkipWithError("split failed");
    bytes = recording.bytes_read("/B/BIG.DTA");
  }
  state.counters["data_bytes_read"] = benchmark::Counter(static_cast<double>(bytes));
  state.counters["target_bytes"] =
      benchmark::Counter(static_cast<double>(records_a_split_needs(lower, upper) * 507));
  state.counters["data_file_bytes"] = benchmark::Counter((kRecords + 1) * 507.0);
}
BENCHMARK(BM_SplitRangeDataBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
