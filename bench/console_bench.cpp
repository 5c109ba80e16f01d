// SPDX-License-Identifier: MIT
// How fast the screen model takes output: full rows printed with scrolling, and one row read back
// cell by cell the way the database listing is read.

#include <benchmark/benchmark.h>

#include "console/console.h"
#include "tests/support/scripted_terminal.h"

namespace {

void BM_PrintScrollingRows(benchmark::State& state) {
  testing_support::ScriptedTerminal terminal;
  console::Console console;
  console::start_console(console, terminal);
  const std::string row(79, 'x');
  for (auto _ : state) {
    console::print_line(console, row);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintScrollingRows);

void BM_ReadBackRow(benchmark::State& state) {
  testing_support::ScriptedTerminal terminal;
  console::Console console;
  console::start_console(console, terminal);
  console::print_line(console, "MAIL    .HDR STOCK   .HDR");
  for (auto _ : state) {
    std::string text;
    for (int column = 1; column <= console::kColumns; ++column) {
      text.push_back(static_cast<char>(console::character_at(console, 1, column)));
    }
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ReadBackRow);

}  // namespace

BENCHMARK_MAIN();
