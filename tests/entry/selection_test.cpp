// Database selection on a fresh start: the listing read back from the screen, the name prompt and
// the retry screens.

#include <gtest/gtest.h>

#include "console/keys.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using console::keys;
using program::StopKind;

const handoff::SharedVariables kFresh{"", 0};
const std::string kPrompt = "Which file would you like to use? ";

class SelectionTest : public EntryTest {
 protected:
  void write_header_only(const std::string& name) {
    write_file(path_b(name + ".HDR"), database::header_file_text(people_header()));
  }
};

TEST_F(SelectionTest, ListShowsBaseNamesOnlyAndPromptsAtRow10) {
  write_mail();
  write_header_only("STOCK");
  VespranoRun run = start(kFresh, {});
  EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded);
  EXPECT_EQ(row_of(run.screen(), 1), "MAIL" + std::string(9, ' ') + "STOCK" + std::string(62, ' '));
  for (int row = 2; row <= 25; ++row) {
    if (row != 10) {
      EXPECT_EQ(trimmed_row(run.screen(), row), "") << "row " << row;
    }
  }
  EXPECT_EQ(trimmed_row(run.screen(), 10), "Which file would you like to use?");
  EXPECT_EQ(run.screen().cursor_row, 10);
  EXPECT_EQ(run.screen().cursor_column, 35);
}

TEST_F(SelectionTest, EverySlotOfAFullRowIsErased) {
  for (const char* name : {"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"}) write_header_only(name);
  VespranoRun run = start(kFresh, {});
  EXPECT_EQ(trimmed_row(run.screen(), 1),
            "A1           B2           C3           D4           "
            "E5           F6");
  EXPECT_EQ(trimmed_row(run.screen(), 2), "G7           H8");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "");
}

TEST_F(SelectionTest, TypedNameLeadsToTheMenu) {
  write_mail();
  write_header_only("STOCK");
  VespranoRun run = start(kFresh, keys({"MAIL", "Enter"}));
  EXPECT_EQ(run.outcome.database_name, "B:MAIL");
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
  EXPECT_EQ(run.program->end_position, 4);
}

TEST_F(SelectionTest, NameLongerThan8IsRefusedAndAskedAgainBelow) {
  write_mail();
  VespranoRun run = start(kFresh, keys({"MAILINGLS", "Enter", "MAIL", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");

  VespranoRun stopped = start(kFresh, keys({"MAILINGLS", "Enter"}));
  EXPECT_EQ(trimmed_row(stopped.screen(), 10), kPrompt + "MAILINGLS");
  EXPECT_EQ(trimmed_row(stopped.screen(), 11), "");
  EXPECT_EQ(trimmed_row(stopped.screen(), 12), "File name too long");
  EXPECT_EQ(trimmed_row(stopped.screen(), 13), "");
  EXPECT_EQ(trimmed_row(stopped.screen(), 14), "Which file would you like to use?");
}

// Names that do not open lead to the retry screen; each key tries the same name again.
TEST_F(SelectionTest, NamesThatDoNotOpenShowTheRetryScreen) {
  write_mail();
  for (const char* typed :
       {"MAIL.HDR", "", "NOSUCH", "../MAIL", "X/Y", "A:B:MAIL", "..", "B\\MAIL", "C:MAIL"}) {
    SCOPED_TRACE(typed);
    auto script = console::typed(typed);
    script.push_back(console::char_key(13));
    script.push_back(console::char_key('x'));  // one retry
    VespranoRun run = start(kFresh, script);
    EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded);
    EXPECT_EQ(run.outcome.database_name, std::string("B:") + typed);
    EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T FIND A HEADER FILE");
    EXPECT_EQ(trimmed_row(run.screen(), 2), "");
    EXPECT_EQ(trimmed_row(run.screen(), 3), "PRESS ANY KEY TO TRY AGAIN");
    EXPECT_EQ(run.screen().cursor_row, 3);
    EXPECT_EQ(run.screen().cursor_column, 28);
  }
}

TEST_F(SelectionTest, TypedPathsTouchNothingOutsideDriveB) {
  write_mail();
  write_file(root_ / "OUT.HDR", database::header_file_text(people_header()));
  const auto before = snapshot(root_.string());
  for (const char* typed : {"../OUT", "..\\OUT", "/tmp/OUT", "A:../OUT", "B:..", "B:/OUT"}) {
    auto script = console::typed(typed);
    script.push_back(console::char_key(13));
    VespranoRun run = start(kFresh, script);
    EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T FIND A HEADER FILE") << typed;
  }
  EXPECT_EQ(snapshot(root_.string()), before);
}

TEST_F(SelectionTest, NoHeaderFileRetriesTheListingBelowTheMessages) {
  // Each key brings the same screen again while drive B holds no header file.
  VespranoRun first = start(kFresh, keys({"x", "y"}));
  EXPECT_EQ(first.terminal->keys_taken, 2);
  EXPECT_EQ(trimmed_row(first.screen(), 1), "CAN'T FIND A HEADER FILE");
  EXPECT_EQ(trimmed_row(first.screen(), 3), "PRESS ANY KEY TO TRY AGAIN");
  EXPECT_EQ(trimmed_row(first.screen(), 4), "");

  // A header file appears before the second key.
  auto terminal_script = keys({"x", "x"});
  files::Drives drives = drives_;
  auto terminal = std::make_unique<ScriptedTerminal>(terminal_script);
  terminal->on_wait = [this](int taken) {
    if (taken == 1) write_mail();
  };
  auto program = std::make_unique<entry::Vesprano>();
  program::Machine machine;
  machine.terminal = terminal.get();
  machine.fs = fs_;
  machine.drives = drives;
  machine.shared = kFresh;
  entry::run_vesprano(machine, *program);
  const console::Screen& screen = program->rt.console.screen;
  // The listing stands below the messages; its ".HDR" stays, since the scan stops at the blank
  // row 2.
  EXPECT_EQ(trimmed_row(screen, 1), "CAN'T FIND A HEADER FILE");
  EXPECT_EQ(trimmed_row(screen, 3), "PRESS ANY KEY TO TRY AGAIN");
  EXPECT_EQ(trimmed_row(screen, 4), "MAIL    .HDR");
  EXPECT_EQ(trimmed_row(screen, 10), "Which file would you like to use?");
}

TEST_F(SelectionTest, DriveBWithoutDiskShowsTheRetryScreen) {
  std::filesystem::remove_all(root_ / "B");
  VespranoRun run = start(kFresh, {});
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T FIND A HEADER FILE");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "PRESS ANY KEY TO TRY AGAIN");
}

}  // namespace
}  // namespace testing_support
