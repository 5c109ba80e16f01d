// SPDX-License-Identifier: MIT
#pragma once
// The tests' terminal: keys come from a script; when it runs out the run ends (KeysRanOut), so a
// test never hangs. Tones and shows are recorded.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "tests/support/key_script.h"

namespace testing_support {

// Thrown by the scripted terminal when its keys have run out: it passes through the program to the
// test that started it, with the screen as it was at that wait.
struct KeysRanOut {};

class ScriptedTerminal : public console::Terminal {
 public:
  ScriptedTerminal() = default;
  explicit ScriptedTerminal(std::vector<console::Key> keys) { add(std::move(keys)); }

  // Appends keys to the script.
  void add(std::vector<console::Key> keys);

  console::Key wait_key(const console::Screen& screen) override;
  // Before each key: when `other` has something to read (a real descriptor: the test changed
  // what it watches), no key is given and `input_wakes` counts it; else the next key.
  std::optional<console::Key> wait_key_or_input(const console::Screen& screen, int other) override;
  int64_t milliseconds_now() override { return clock_ms; }
  void tone(int hertz, int milliseconds) override;
  void stop_tone() override { ++tones_stopped; }
  void show(const console::Screen& screen) override;
  char32_t take_refused_character() override;

  struct Tone {
    int hertz;
    int milliseconds;
  };
  std::deque<console::Key> script;
  std::vector<Tone> tones;  // every tone asked for, in order
  int tones_stopped = 0;
  int keys_taken = 0;
  int input_wakes = 0;         // waits that ended for the other descriptor, not a key
  int shows = 0;               // calls of show()
  console::Screen last_shown;  // the screen at the last show()
  std::vector<console::Screen> screens_at_wait;  // the screen as shown at each wait for a key
  bool keep_screens = false;                     // fill screens_at_wait (off: saves memory)
  // Called at each wait with the number of keys taken so far, before the next key is given: a
  // test changes the world there (puts a disk in, closes a drive door).
  std::function<void(int keys_taken)> on_wait;
  // The terminal's clock: each key comes kKeyInterval after the one before it, and key i
  // (counted from 0) pause_before[i] milliseconds later still.
  static constexpr int64_t kKeyInterval = 100;
  std::map<int, int64_t> pause_before;
  // Key i (counted from 0) comes after a typed character the terminal refused, this one.
  std::map<int, char32_t> refused_before;
  char32_t refused = 0;  // the last one, until it is asked for
  int64_t clock_ms = 0;

 private:
  // What every wait does first: the screen kept, on_wait called once for each number of keys.
  void arrive(const console::Screen& screen);
  // The next key of the script; KeysRanOut when there is none.
  console::Key take_key();
  int arrived_at_ = -1;
};

// Row r of a screen as text, blanks included (80 characters).
std::string row_of(const console::Screen& screen, int row);
// Row r with trailing blanks removed.
std::string trimmed_row(const console::Screen& screen, int row);
// The whole screen, one trimmed row per line, for readable failure messages.
std::string screen_dump(const console::Screen& screen);

}  // namespace testing_support
