// SPDX-License-Identifier: MIT
#include "tests/support/scripted_terminal.h"

#include <poll.h>

namespace testing_support {

// Feeds a program under test its keys from a queue and records what the program shows and sounds.
// Both waits first pass through arrive(), which can keep the screen and calls on_wait, and then
// take_key() pops the front key, moves the clock and raises keys_taken. That count ties keys to
// the entries of refused_before and pause_before. An empty script ends the run through KeysRanOut.
void ScriptedTerminal::add(std::vector<console::Key> keys) {
  script.insert(script.end(), keys.begin(), keys.end());
}

void ScriptedTerminal::arrive(const console::Screen& screen) {
  if (keep_screens) screens_at_wait.push_back(screen);
  // A wait that ended for the other descriptor took no key, so the next wait meets the same count
  // and does not repeat the call. arrived_at_ starts at -1, which lets the wait before key 0
  // through.
  if (on_wait && arrived_at_ != keys_taken) on_wait(keys_taken);
  arrived_at_ = keys_taken;
}

std::optional<console::Key> ScriptedTerminal::wait_key_or_input(const console::Screen& screen,
                                                                int other) {
  arrive(screen);
  pollfd watched{other, POLLIN, 0};
  // Timeout 0 makes this a check, not a wait; input that on_wait has just made ready in arrive()
  // is already seen.
  if (other >= 0 && ::poll(&watched, 1, 0) > 0) {
    ++input_wakes;
    return std::nullopt;
  }
  return take_key();
}

console::Key ScriptedTerminal::wait_key(const console::Screen& screen) {
  arrive(screen);
  return take_key();
}

console::Key ScriptedTerminal::take_key() {
  if (script.empty()) {
    throw KeysRanOut{};
  }
  console::Key key = script.front();
  script.pop_front();
  if (const auto found = refused_before.find(keys_taken); found != refused_before.end()) {
    refused = found->second;
  }
  const auto pause = pause_before.find(keys_taken);
  // With pause_before[0] = 500 the first key comes at 600 ms and the second at 700. keys_taken is
  // raised only afterwards, since both lookups count keys from 0.
  clock_ms += kKeyInterval + (pause == pause_before.end() ? 0 : pause->second);
  ++keys_taken;
  return key;
}

char32_t ScriptedTerminal::take_refused_character() {
  const char32_t last = refused;
  refused = 0;
  return last;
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
    if (row < 10) dump += ' ';
    dump += std::to_string(row);
    dump += '|';
    dump += trimmed_row(screen, row);
    dump += '\n';
  }
  return dump;
}

}  // namespace testing_support
