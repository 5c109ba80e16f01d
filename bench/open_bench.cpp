// SPDX-License-Identifier: MIT
// How long VESPRANO takes to open a database of 1, 1000 and 9999 records (start-up up to the main
// menu: the header loaded, the end marker found entry by entry, the previous record read) against
// reading its three files once from start to end with plain reads.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"
#include "entry/vesprano.h"
#include "files/open_files.h"
#include "tests/support/scripted_terminal.h"

namespace {

// A temporary drive folder pair with the database BIG of `records` records on drive B.
struct BigDatabase {
  explicit BigDatabase(int count) : records(count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "open-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root = pattern;
    drives.folder_a = root + "/A";
    drives.folder_b = root + "/B";
    drives.program_folder = root;
    drives.current_drive = 'A';
    std::filesystem::create_directory(drives.folder_a);
    std::filesystem::create_directory(drives.folder_b);
    const database::FieldList header =
        database::make_field_list({"NAME", "CITY", "ZIP#"}, {20, 15, 5});
    std::string index;
    std::string data;
    for (int k = 1; k <= records; ++k) {
      const std::vector<std::string> values = {
          database::fit_to_width("NAME " + std::to_string(k), 20),
          database::fit_to_width("CITY", 15), database::fit_to_width(std::to_string(k), 5)};
      index += database::build_index_entry(values, k);
      data += database::build_data_record(header, values);
    }
    index += database::index_end_marker(header.index_length);
    data += database::data_end_marker(header.data_length);
    write(path("BIG.HDR"), database::header_file_text(header));
    write(path("BIG.INX"), index);
    write(path("BIG.DTA"), data);
  }
  ~BigDatabase() { std::filesystem::remove_all(root); }

  std::string path(const std::string& name) const { return drives.folder_b + "/" + name; }
  static void write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  int records;
  std::string root;
  files::Drives drives;
};

// One database per size, made once and shared by both benchmarks of that size.
const BigDatabase& database_of(int records) {
  static std::map<int, std::unique_ptr<BigDatabase>> made;
  std::unique_ptr<BigDatabase>& entry = made[records];
  if (!entry) entry = std::make_unique<BigDatabase>(records);
  return *entry;
}

void BM_OpenDatabase(benchmark::State& state) {
  const BigDatabase& big = database_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    testing_support::ScriptedTerminal terminal;  // no keys: the run ends at the menu
    entry::Vesprano v;
    program::Machine machine;
    machine.terminal = &terminal;
    machine.fs = &files::real_file_system();
    machine.drives = big.drives;
    machine.shared = {"BIG", 1};
    bool at_menu = false;
    try {
      entry::run_vesprano(machine, v);
    } catch (const testing_support::KeysRanOut&) {
      at_menu = true;  // waiting for a key at the menu
      files::close_all(v.rt.files);
    }
    if (v.end_position != big.records + 1 || !at_menu) {
      state.SkipWithError("the database did not open");
      break;
    }
  }
}
BENCHMARK(BM_OpenDatabase)->Arg(1)->Arg(1000)->Arg(9999)->Unit(benchmark::kMicrosecond);

// Each file opened and read to its end in blocks of 64 KiB, as the least any opening must do.
void BM_ReadItsFilesOnce(benchmark::State& state) {
  const BigDatabase& big = database_of(static_cast<int>(state.range(0)));
  std::vector<char> block(64 * 1024);
  for (auto _ : state) {
    size_t bytes = 0;
    for (const char* name : {"BIG.HDR", "BIG.INX", "BIG.DTA"}) {
      const int fd = ::open(big.path(name).c_str(), O_RDONLY);
      if (fd < 0) {
        state.SkipWithError("a file did not open");
        return;
      }
      ssize_t got = 0;
      while ((got = ::read(fd, block.data(), block.size())) > 0) bytes += static_cast<size_t>(got);
      ::close(fd);
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadItsFilesOnce)->Arg(1)->Arg(1000)->Arg(9999)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
