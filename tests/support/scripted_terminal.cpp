// SPDX-License-Identifier: MIT
#include "tests/support/scripted_terminal.h"

namespace testing_support {

void ScriptedTerminal::add(std::vector<console::Key> keys) {
  script.insert(script.end(), keys.begin(), keys.end());
}

console::Key ScriptedTerminal::wait_key(const console::Screen& screen) {
  if (keep_screens) screens_at_wait.push_back(screen);
  // Runs before the check for an empty script, so the hook can still add keys and keep the run
  // going. It gets 0 at the first wait.
  if (on_wait) on_wait(keys_taken);
  if (script.empty()) {
    // Ends the program from inside its wait for a key; run_in_process() catches this and closes
    // the files.
    throw KeysRanOut{};
  }
  console::Key key = script.front();
  script.pop_front();
  // Looked up before keys_taken is raised: an entry under 0 delays the first key, one under 3 the
  // fourth.
  const auto pause = pause_before.find(keys_taken);
  clock_ms += kKeyInterval + (pause == pause_before.end() ? 0 : pause->second);
  ++keys_taken;
  return key;
}

void ScriptedTerminal::tone(int hertz, int milliseconds) {
  tones.push_back({hertz, milliseconds});
}

void ScriptedTerminal::show(const console::Screen& screen) {
  ++shows;
  last_shown = screen;
}

std::string row_of(const console::Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= console::kColumns; ++column) {
    text.push_back(static_cast<char>(screen.at(row, column).code));
  }
  return text;
}

std::string trimmed_row(const console::Screen& screen, int row) {
  std::string text = row_of(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string screen_dump(const console::Screen& screen) {
  std::string dump;
  for (int row = 1; row <= console::kRows; ++row) {
    // Pads rows 1 to 9 so that the bars line up with those of two-digit rows.
    if (row < 10) dump += ' ';
    dump += std::to_string(row);
    dump += '|';
    dump += trimmed_row(screen, row);
    dump += '\n';
  }
  return dump;
}

}  // namespace testing_support
