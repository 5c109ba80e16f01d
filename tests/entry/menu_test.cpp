// SPDX-License-Identifier: MIT
// The main menu: its layout, the keys it ignores, the quit question and the hand-overs.

#include <gtest/gtest.h>

#include <optional>

#include "console/keys.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

// Feeds scripted keys to a complete run of the program and checks what is left when the program
// stops or the script runs out: the screen, the outcome, the handed-over values and the file
// table. A test lists its keys and the expected ending, start or start_prepared plays them against
// the MAIL database written in SetUp, and the returned VespranoRun carries the terminal, the
// program state and the outcome. Programs meant to receive control must be installed before the
// run, because a missing one turns the hand-over into an error report.
const handoff::SharedVariables kHandedMail{"MAIL", 1};

// Where each text of the menu begins; every other cell of rows 1-22 and 24-25 is blank.
struct MenuText {
  // Row and column both count from 1, as the cursor does, so the column needs 1 taken off to
  // become an offset into a string.
  int row;
  int column;
  std::string text;
};
// Texts that share a row must not overlap, since later ones would overwrite earlier ones. The
// blank that ends "WHICH ONE? " matters for the cursor: 11 characters from column 10 put it at
// column 21.
const std::vector<MenuText> kMenu = {
    {1, 30, "MAIN MENU"},
    {4, 45, "DURING ADD OR MODIFY:"},
    {5, 13, "(F1) ADD RECORDS"},
    {5, 35, "(copy data field from previous record)"},
    {6, 13, "(F2) MODIFY RECORDS"},
    {6, 39, "(copy entire previous record)"},
    {7, 9, "(ALT-F3) PURGE DELETED RECORDS"},
    {8, 13, "(F4) DISPLAY RECORDS"},
    {9, 9, "(ALT-F5) SPLIT THE FILE"},
    {10, 12, "(F10) END"},
    {11, 8, "(ALT-F10) GO TO KALIDOR"},
    {23, 10, "WHICH ONE? "},
};

// Builds the complete expected picture first and then compares whole rows, so a stray character in
// a cell that should be blank fails as surely as a missing text.
void expect_menu(const console::Screen& screen) {
  // There are 26 strings for 25 rows: index 0 stays unused so that screen rows can index the
  // vector directly.
  std::vector<std::string> expected(26, std::string(80, ' '));
  for (const MenuText& item : kMenu) {
    // Overwrites as many cells as the text is long, which keeps the row at 80 characters. "MAIN
    // MENU" at column 30 fills offsets 29 to 37.
    expected[item.row].replace(item.column - 1, item.text.size(), item.text);
  }
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_of(screen, row), expected[row]) << "row " << row << "\n" << screen_dump(screen);
  }
  EXPECT_EQ(screen.cursor_row, 23);
  EXPECT_EQ(screen.cursor_column, 21);
}

class MenuTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    write_mail();
  }
};

// A case passes only if the program is still waiting at an unchanged menu after its last key. The
// quit cases also show that "YES" is not accepted as a yes and that an empty answer returns to the
// menu.
TEST_F(MenuTest, MenuStandsCellForCellAndIgnoresOtherKeys) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;
  };
  const std::vector<Case> cases = {
      {"no key", {}},
      {"letters, digits, Enter and Esc are dropped", keys({"ab", "7", "Enter", "Esc", "Tab"})},
      {"F3 and F5 redraw", keys({"F3", "F5"})},
      {"extended keys that are no choice redraw", keys({"F6", "F9", "Home", "Alt-F1"})},
      {"Quit? answered n, YES and nothing",
       keys({"F10", "n", "Enter", "F10", "YES", "Enter", "Alt-F10", "Enter"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VespranoRun run = start(kHandedMail, c.script);
    EXPECT_TRUE(run.script_ended);
    // Without this count, a program that left keys unread could still show a correct menu and
    // pass.
    EXPECT_EQ(run.terminal->keys_taken, static_cast<int>(c.script.size()));
    expect_menu(run.screen());
  }
}

// The script stops in the middle of the answer, so the question is still open on the final screen.
// "Quit? " takes 6 cells and "maybe" 5, which leaves the cursor at column 12.
TEST_F(MenuTest, QuitQuestionStandsOnRow24) {
  VespranoRun run = start(kHandedMail, keys({"F10", "maybe"}));
  EXPECT_EQ(trimmed_row(run.screen(), 24), "Quit? maybe");
  EXPECT_EQ(run.screen().cursor_row, 24);
  EXPECT_EQ(run.screen().cursor_column, 12);
}

TEST_F(MenuTest, QuitAnsweredYesEndsOrGoesToKalidor) {
  // Alt-F10 needs this file to exist; without it a yes would end in the "File not found" report
  // instead of a hand-over.
  install_program("kalidor");
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    StopKind kind;
  };
  const std::vector<Case> cases = {
      {"F10 y", keys({"F10", "y", "Enter"}), StopKind::kEnded},
      {"F10 Y", keys({"F10", "Y", "Enter"}), StopKind::kEnded},
      {"Alt-F10 y", keys({"Alt-F10", "y", "Enter"}), StopKind::kHandedOver},
      {"Alt-F10 n, then F10 Y", keys({"Alt-F10", "n", "Enter", "F10", "Y", "Enter"}),
       StopKind::kEnded},
      {"F10 n, then Alt-F10 y", keys({"F10", "n", "Enter", "Alt-F10", "y", "Enter"}),
       StopKind::kHandedOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name goes in with drive A and is expected back with drive B, so a run that merely
    // returned the name it was given would fail.
    VespranoRun run = start({"A:MAIL", 1}, c.script);
    EXPECT_EQ(run.outcome.kind, c.kind);
    EXPECT_EQ(run.outcome.exit_status, 0);
    EXPECT_EQ(run.outcome.database_name, "B:MAIL");
    EXPECT_EQ(run.outcome.operation_mode, 1);
    // The program name is compared just for a hand-over; a plain end has no receiver to check.
    if (c.kind == StopKind::kHandedOver) {
      EXPECT_EQ(run.outcome.program, "kalidor");
    }
    // The exit path cleared the screen and closed every file.
    EXPECT_EQ(trimmed_row(run.screen(), 1), "");
    for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
  }
}

// Both keys lead to the same program, so the operation mode is what tells the two requests apart:
// 2 for Alt-F3 and 1 for Alt-F5. The run starts in mode 1, which means the 2 must have been set on
// the way out.
TEST_F(MenuTest, AltF3AndAltF5HandTheBareNameToTorvalk) {
  install_program("torvalk");
  struct Case {
    const char* key;
    float mode;
  };
  for (const Case& c : {Case{"Alt-F3", 2}, Case{"Alt-F5", 1}}) {
    SCOPED_TRACE(c.key);
    VespranoRun run = start({"MAIL", 1}, keys({c.key}));
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
    EXPECT_EQ(run.outcome.program, "torvalk");
    EXPECT_EQ(run.outcome.program_path, drives_.program_folder + "/torvalk");
    EXPECT_EQ(run.outcome.database_name, "MAIL");
    EXPECT_EQ(run.outcome.operation_mode, c.mode);
    for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
  }
}

// No program is installed here, so each hand-over fails with error 53. The line in the report
// depends on the route: 400 for the two torvalk keys, 410 for kalidor after its quit question.
TEST_F(MenuTest, MissingProgramFileEndsWithTheStandardReport) {
  struct Case {
    std::vector<console::Key> script;
    std::string report;
  };
  const std::vector<Case> cases = {
      {keys({"Alt-F3"}), "File not found in line 400"},
      {keys({"Alt-F5"}), "File not found in line 400"},
      {keys({"Alt-F10", "y", "Enter"}), "File not found in line 410"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    VespranoRun run = start(kHandedMail, c.script);
    EXPECT_EQ(run.outcome.kind, StopKind::kErrorReport);
    EXPECT_EQ(run.outcome.error_number, 53);
    EXPECT_NE(run.outcome.exit_status, 0);
    EXPECT_EQ(run.outcome.message, c.report);
    bool shown = false;
    // The report may stand on any row, so the whole screen is searched for a row that equals it.
    for (int row = 1; row <= 25; ++row) shown |= trimmed_row(run.screen(), row) == c.report;
    EXPECT_TRUE(shown) << screen_dump(run.screen());
  }
}

// Where the terminal keeps the Alt forms for itself, Esc and then the function key gives them at
// the menu, at a person's pace: up to 2 seconds apart. Any other key after Esc, or a function key
// later than that, is itself.
TEST_F(MenuTest, EscThenAFunctionKeySoonAfterIsItsAltForm) {
  install_program("kalidor");
  install_program("torvalk");
  // The MAIL database holds three records, so the add form opens on number 4.
  const std::string kAdding = std::string(24, ' ') + "VESPRANO ADDING RECORD # 4";
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    int pause_ms;                  // before the key that follows the last Esc
    std::optional<StopKind> kind;  // kScriptRanOut: the script ran out on the add form
    std::string program;           // the program handed over to
    float mode;
  };
  const std::vector<Case> cases = {
      {"Esc, F10 half a second later", keys({"Esc", "F10", "y", "Enter"}), 500,
       StopKind::kHandedOver, "kalidor", 1},
      {"Esc, F10 just under 2 seconds later", keys({"Esc", "F10", "y", "Enter"}), 1900,
       StopKind::kHandedOver, "kalidor", 1},
      {"Esc, F10 too late", keys({"Esc", "F10", "y", "Enter"}), 2500, StopKind::kEnded, "", 1},
      {"Esc, F3", keys({"Esc", "F3"}), 800, StopKind::kHandedOver, "torvalk", 2},
      {"Esc, F5", keys({"Esc", "F5"}), 800, StopKind::kHandedOver, "torvalk", 1},
      {"Esc, Esc, F10", keys({"Esc", "Esc", "F10", "y", "Enter"}), 300, StopKind::kHandedOver,
       "kalidor", 1},
      {"Esc, F1 still adds", keys({"Esc", "F1"}), 300, kScriptRanOut, "", 1},
      {"Esc, a letter, F10 is F10", keys({"Esc", "x", "F10", "y", "Enter"}), 100, StopKind::kEnded,
       "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int after_esc = 0;
    for (size_t i = 0; i < c.script.size(); ++i) {
      // Keeps the index just after the last Esc, counted from 0. For Esc, Esc, F10 that is 2, so
      // the pause falls before F10; for Esc, x, F10 it is 1, so the pause falls before the letter.
      if (c.script[i] == console::char_key(27)) after_esc = int(i) + 1;
    }
    // The pause has to be set before the program starts reading, which is why this run is prepared
    // through a callback.
    VespranoRun run = start_prepared({"MAIL", 1}, c.script, [&](ScriptedTerminal& terminal) {
      terminal.pause_before[after_esc] = c.pause_ms;
    });
    EXPECT_EQ(run.stop(), c.kind) << screen_dump(run.screen());
    EXPECT_EQ(run.outcome.program, c.program);
    if (c.kind == kScriptRanOut) {
      EXPECT_EQ(trimmed_row(run.screen(), 1), kAdding);
    } else {
      EXPECT_EQ(run.outcome.operation_mode, c.mode);
    }
  }
}

// The break arrives while the quit question is waiting for its answer, and must still leave no
// file open.
TEST_F(MenuTest, CtrlBreakAtQuitEndsTheProgram) {
  VespranoRun run = start(kHandedMail, keys({"F10", "Ctrl-Break"}));
  EXPECT_EQ(run.outcome.kind, StopKind::kBreak);
  for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
}

}  // namespace
}  // namespace testing_support
