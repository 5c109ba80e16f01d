// SPDX-License-Identifier: MIT
// Poll key and read keys: extended keys, soft-key texts and Ctrl-Break.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/esc_prefix.h"
#include "console/keys.h"
#include "tests/console/console_fixture.h"

namespace console_tests {
namespace {

using console::poll_key;
using console::read_keys;
using testing_support::keys;

// What poll_key gives for `key`.
std::string poll_key_text(const console::Key& key) {
  // The braces build the string from two characters, so the leading zero is kept as data and does
  // not end the text.
  if (key.extended()) return std::string{'\0', static_cast<char>(key.scan)};
  return std::string(1, static_cast<char>(key.code));
}

TEST_F(ConsoleTest, PollKeyGivesOneCharacterOrZeroAndScanCode) {
  terminal.add(keys({"a", "F4", "Enter", "Alt-F10"}));
  terminal.add({console::char_key(255)});
  EXPECT_EQ(poll_key(con), "a");
  // The length is passed because a plain literal would stop at the zero. F4 has scan code 62,
  // which is 0x3E.
  EXPECT_EQ(poll_key(con), std::string("\0\x3e", 2));
  EXPECT_EQ(poll_key(con), "\r");
  EXPECT_EQ(poll_key(con), std::string("\0\x71", 2));
  EXPECT_EQ(poll_key(con), "\xff");
}

TEST_F(ConsoleTest, PollKeyOrInputEndsForTheDescriptorButPendingSoftKeyCharactersComeFirst) {
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  terminal.add(keys({"F3", "z"}));
  console::set_soft_key(con, 3, "AB");
  EXPECT_EQ(console::poll_key_or_input(con, other[0]), std::optional<std::string>("A"));
  // From here the descriptor is readable, yet "B", left over from F3's text, is still given first.
  // Only the call after that finds no pending character and returns nullopt.
  ASSERT_EQ(write(other[1], "!", 1), 1);
  EXPECT_EQ(console::poll_key_or_input(con, other[0]), std::optional<std::string>("B"));
  EXPECT_EQ(console::poll_key_or_input(con, other[0]), std::nullopt);
  char byte = 0;
  // The poll only reports the input and leaves the byte in the pipe. It is taken out here so that
  // the next call can wait for "z".
  ASSERT_EQ(read(other[0], &byte, 1), 1);
  EXPECT_EQ(console::poll_key_or_input(con, other[0]), std::optional<std::string>("z"));
  EXPECT_EQ(terminal.input_wakes, 1);
  close(other[0]);
  close(other[1]);
}

TEST_F(ConsoleTest, ReadKeysDropsTheScanCodeOfAnExtendedKey) {
  terminal.add(keys({"F4"}));
  EXPECT_EQ(read_keys(con, 1), std::string(1, '\0'));
  terminal.add(keys({"x", "F4", "y"}));
  // Three keys give three characters, F4 counting as its zero alone; poll_key would have given two
  // for it.
  EXPECT_EQ(read_keys(con, 3), std::string("x\0y", 3));
  EXPECT_TRUE(terminal.script.empty());
}

TEST_F(ConsoleTest, ReadKeysWaitsForExactlyCountKeys) {
  terminal.add(keys({"abcd"}));
  EXPECT_EQ(read_keys(con, 2), "ab");
  EXPECT_EQ(terminal.keys_taken, 2);
  // A count of zero returns at once, though "c" and "d" are still in the script.
  EXPECT_EQ(read_keys(con, 0), "");
  EXPECT_EQ(terminal.keys_taken, 2);
}

TEST_F(ConsoleTest, KeyFunctionsLeaveTheScreenAndCursorAlone) {
  terminal.keep_screens = true;
  terminal.add(keys({"a", "b"}));
  console::move_cursor(con, 5, 5);
  poll_key(con);
  read_keys(con, 1);
  EXPECT_FALSE(con.screen.cursor_visible);
  expect_cursor(5, 5);
  // One kept screen for each of the two waits. The check is fatal because the next line indexes
  // the list.
  ASSERT_EQ(terminal.screens_at_wait.size(), 2u);
  EXPECT_FALSE(terminal.screens_at_wait[0].cursor_visible);
  EXPECT_EQ(row(5), "");
}

TEST_F(ConsoleTest, SoftKeyTextIsDeliveredCharacterByCharacter) {
  console::set_soft_key(con, 2, "LIST");
  terminal.add(keys({"F2", "z"}));
  EXPECT_EQ(poll_key(con), "L");
  // F2 is a single keystroke however long its text is; "IST" stays pending for the later calls,
  // whichever function makes them.
  EXPECT_EQ(terminal.keys_taken, 1);
  EXPECT_EQ(poll_key(con), "I");
  EXPECT_EQ(read_keys(con, 2), "ST");
  EXPECT_EQ(terminal.keys_taken, 1);  // the rest came from the pending text
  EXPECT_EQ(poll_key(con), "z");
}

TEST_F(ConsoleTest, SoftKeyTextServesReadKeysAcrossTheKeystroke) {
  console::set_soft_key(con, 10, "AB");
  terminal.add(keys({"F10", "F10"}));
  // The count is of delivered characters here: each F10 supplies two, so two keystrokes fill four.
  EXPECT_EQ(read_keys(con, 4), "ABAB");
}

TEST_F(ConsoleTest, FunctionKeyWithEmptyTextAndOtherKeysAreNotReplaced) {
  console::set_soft_key(con, 1, "RUN");
  terminal.add(keys({"F3", "Alt-F1", "Shift-F1"}));
  // F3 has no text, so it arrives as an extended key. F1's text belongs to the plain key only, and
  // its Alt and Shift forms keep their own scan codes, 0x68 and 0x54.
  EXPECT_EQ(poll_key(con), std::string("\0\x3d", 2));
  EXPECT_EQ(poll_key(con), std::string("\0\x68", 2));
  EXPECT_EQ(poll_key(con), std::string("\0\x54", 2));
  EXPECT_EQ(con.pending, "");
}

TEST_F(ConsoleTest, CtrlBreakIsCharacter3AndStopsTheTone) {
  terminal.add(keys({"Ctrl-Break"}));
  console::beep(con);
  EXPECT_EQ(poll_key(con), "\x03");
  EXPECT_EQ(terminal.tones_stopped, 1);
  terminal.add(keys({"Ctrl-Break"}));
  EXPECT_EQ(read_keys(con, 1), "\x03");
  // There was no second beep, so the stop is requested at each Ctrl-Break, whether or not a tone
  // was started since the last one.
  EXPECT_EQ(terminal.tones_stopped, 2);
}

// Where Ctrl-Break always stops the program, poll key and read keys end it as the line reader
// does: a line end and "*Break*" written, then Break thrown. Other keys come as ever.
TEST_F(ConsoleTest, CtrlBreakAlwaysStopsWhereTheProgramSaysSo) {
  con.break_always_stops = true;
  terminal.add(keys({"a", "Ctrl-C", "Ctrl-Break"}));
  EXPECT_EQ(poll_key(con), "a");
  EXPECT_THROW(poll_key(con), console::Break);
  // The line end comes before the text, so the first message leaves row 1 for row 2 and the second
  // goes on to row 3.
  EXPECT_EQ(row(2), "*Break*");
  EXPECT_THROW(read_keys(con, 1), console::Break);
  EXPECT_EQ(row(3), "*Break*");
}

TEST_F(ConsoleTest, AnOrdinaryKeyLeavesTheToneSounding) {
  terminal.add(keys({"a", "F1"}));
  console::beep(con);
  poll_key(con);
  poll_key(con);
  EXPECT_EQ(terminal.tones_stopped, 0);
}

TEST_F(ConsoleTest, ScriptThatRunsOutEndsTheRun) {
  try {
    poll_key(con);
    // Reached only if poll_key returns; the scripted terminal throws when it has no key left, so a
    // test that asks for too many ends instead of hanging.
    ADD_FAILURE() << "poll key returned without a key";
  } catch (const testing_support::KeysRanOut&) {
  }
}

// The menus' Esc prefix: which key the second of two keys becomes.
TEST_F(ConsoleTest, EscPrefixGivesTheAltFormOfAFunctionKeyThatMeansSomething) {
  // The Alt forms this menu knows. Esc then F4 therefore stays plain F4, scan code 0x3E.
  const uint8_t forms[] = {console::scan::kAltF3, console::scan::kAltF10};
  const std::string alt_f10("\0\x71", 2);
  const std::string f10("\0\x44", 2);
  struct Case {
    const char* what;
    std::vector<console::Key> keys;
    int64_t apart_ms;  // between the two keys
    std::string second;
  };
  // An Alt form's scan code is 45 above the plain key's: F10 goes from 68 to 113 (0x71), F3 from
  // 61 to 106 (0x6A). The time limit is inclusive, so 2000 ms still joins the keys and 2001 ms
  // does not.
  const std::vector<Case> cases = {
      {"Esc, F10 at once", keys({"Esc", "F10"}), 100, alt_f10},
      {"Esc, F10 2 seconds later", keys({"Esc", "F10"}), 2000, alt_f10},
      {"Esc, F10 later than that", keys({"Esc", "F10"}), 2001, f10},
      {"Esc, F3", keys({"Esc", "F3"}), 100, std::string("\0\x6a", 2)},
      {"an Alt form the menu does not know", keys({"Esc", "F4"}), 100, std::string("\0\x3e", 2)},
      {"not a function key", keys({"Esc", "Up"}), 100, std::string("\0\x48", 2)},
      {"a character", keys({"Esc", "a"}), 100, "a"},
      {"Esc twice", keys({"Esc", "Esc"}), 100, "\x1b"},
      {"no Esc before", keys({"a", "F10"}), 100, f10},
      {"an Alt form typed as such", keys({"Esc", "Alt-F10"}), 100, alt_f10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The console, the key count and the prefix start afresh for each row, so that nothing from
    // the row before affects it.
    console::start_console(con, terminal);
    terminal.keys_taken = 0;
    // Key 1 is the second, counting from 0. The terminal's own interval between keys is subtracted
    // so that the whole gap comes to apart_ms.
    terminal.pause_before = {{1, c.apart_ms - terminal.kKeyInterval}};
    terminal.add(c.keys);
    console::EscPrefix prefix;
    // The first key is handed over as itself, even Esc, without waiting to see what follows. The
    // prefix object carries what the second call needs to know about it.
    const std::string first = console::poll_key_with_esc_prefix(con, prefix, forms);
    EXPECT_EQ(first, poll_key_text(c.keys[0]));
    EXPECT_EQ(console::poll_key_with_esc_prefix(con, prefix, forms), c.second);
  }
}

}  // namespace
}  // namespace console_tests
