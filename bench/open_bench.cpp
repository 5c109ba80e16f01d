// How long VESPRANO takes to open a database of 9999 records (start-up up to the main menu: the
// header loaded, the end marker found entry by entry, the previous record read) against reading
// its three files once from start to end.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"
#include "entry/vesprano.h"
#include "tests/support/scripted_terminal.h"

namespace {

constexpr int kRecords = 9999;

// A temporary drive folder pair with the database BIG of 9999 records on drive B.
struct BigDatabase {
  BigDatabase() {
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
    for (int k = 1; k <= kRecords; ++k) {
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

  std::string root;
  files::Drives drives;
};

void BM_OpenDatabaseOf9999Records(benchmark::State& state) {
  BigDatabase big;
  for (auto _ : state) {
    testing_support::ScriptedTerminal terminal;  // no keys: the run ends at the menu
    entry::Vesprano v;
    program::Machine machine;
    machine.terminal = &terminal;
    machine.fs = &files::real_file_system();
    machine.drives = big.drives;
    machine.shared = {"BIG", 1};
    const files::Outcome outcome = entry::run_vesprano(machine, v);
    if (v.end_position != kRecords + 1 || outcome.kind != files::StopKind::kScriptEnded) {
      state.SkipWithError("the database did not open");
      break;
    }
  }
}
BENCHMARK(BM_OpenDatabaseOf9999Records)->Unit(benchmark::kMillisecond);

void BM_ReadItsFilesOnce(benchmark::State& state) {
  BigDatabase big;
  for (auto _ : state) {
    size_t bytes = 0;
    for (const char* name : {"BIG.HDR", "BIG.INX", "BIG.DTA"}) {
      std::ifstream in(big.path(name), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
      bytes += content.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadItsFilesOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
