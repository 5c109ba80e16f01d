// SPDX-License-Identifier: MIT
// Database selection on a fresh start: the listing read back from the screen, the name prompt and
// the retry screens.

#include <gtest/gtest.h>

#include <optional>

#include "console/keys.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/numbered.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

// Runs the program with no database name handed over, so that it has to list drive B and ask for
// one. The tests first put files on the fixture's drive B, then pass a key script to start or
// start_prepared, and judge the run by its last screen, its outcome or the program's state. A
// script that runs out leaves the program waiting for a key, which is how a test stops on the
// screen it wants to examine. Where that screen would be replaced by a later one, a second run
// with a shorter or longer script covers the other half.
const handoff::SharedVariables kFresh{"", 0};
const std::string kPrompt = "Which file would you like to use? ";
const std::string kRetryHint = "(ESC: BACK TO THE LIST OF FILES   CTRL-C: END VESPRANO)";

class SelectionTest : public EntryTest {
 protected:
  // Writes the header alone, without data or index file. That is enough for a name to be listed,
  // so the tests use it for names that are shown but not typed.
  void write_header_only(const std::string& name) {
    write_file(path_b(name + ".HDR"), database::header_file_text(people_header()));
  }
};

TEST_F(SelectionTest, ListShowsBaseNamesOnlyAndPromptsAtRow10) {
  write_mail();
  write_header_only("STOCK");
  VespranoRun run = start(kFresh, {});
  EXPECT_TRUE(run.script_ended);
  // A slot is 13 columns wide: MAIL and 9 blanks, then STOCK from column 14. The 62 blanks fill
  // the row to 80, so a leftover of either ".HDR" would fail the comparison.
  EXPECT_EQ(row_of(run.screen(), 1), "MAIL" + std::string(9, ' ') + "STOCK" + std::string(62, ' '));
  for (int row = 2; row <= 25; ++row) {
    if (row != 10) {
      EXPECT_EQ(trimmed_row(run.screen(), row), "") << "row " << row;
    }
  }
  EXPECT_EQ(trimmed_row(run.screen(), 10), "Which file would you like to use?");
  EXPECT_EQ(run.screen().cursor_row, 10);
  // The prompt is 34 characters long with its closing blank, so typing starts in column 35.
  EXPECT_EQ(run.screen().cursor_column, 35);
}

TEST_F(SelectionTest, EverySlotOfAFullRowIsErased) {
  for (const char* name : {"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"}) write_header_only(name);
  VespranoRun run = start(kFresh, {});
  // Six slots of 13 columns take 78 of the 80, so the seventh and eighth names wrap to row 2.
  // Erasing the extensions has to reach the last slot of the full row and go on to the next row.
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
  // Positions count from 1 and the end marker follows the last record, so 4 means three records.
  EXPECT_EQ(run.program->end_position, 4);
}

TEST_F(SelectionTest, NameLongerThan8IsRefusedAndAskedAgainBelow) {
  write_mail();
  // MAILINGLS has 9 characters, one over the limit. The good name typed next shows that the second
  // prompt still works.
  VespranoRun run = start(kFresh, keys({"MAILINGLS", "Enter", "MAIL", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");

  // The same refusal without a good name after it, so that the message and the second prompt are
  // still on the screen.
  VespranoRun stopped = start(kFresh, keys({"MAILINGLS", "Enter"}));
  EXPECT_EQ(trimmed_row(stopped.screen(), 10), kPrompt + "MAILINGLS");
  EXPECT_EQ(trimmed_row(stopped.screen(), 11), "");
  EXPECT_EQ(trimmed_row(stopped.screen(), 12), "File name too long");
  EXPECT_EQ(trimmed_row(stopped.screen(), 13), "");
  EXPECT_EQ(trimmed_row(stopped.screen(), 14), "Which file would you like to use?");
}

// Names that do not open lead to the retry screen; each key tries the same name again.
TEST_F(SelectionTest, NamesThatDoNotOpenShowTheRetryScreen) {
  // MAIL does exist, so the variants of its name fail because of their form and not for want of a
  // file. None is longer than 8 characters, since a longer one would get the length message
  // instead of this screen.
  write_mail();
  for (const char* typed :
       {"MAIL.HDR", "", "NOSUCH", "../MAIL", "X/Y", "A:B:MAIL", "..", "B\\MAIL", "C:MAIL"}) {
    SCOPED_TRACE(typed);
    auto script = testing_support::typed(typed);
    script.push_back(console::char_key(13));
    script.push_back(console::char_key('x'));  // one retry
    VespranoRun run = start(kFresh, script);
    EXPECT_TRUE(run.script_ended);
    // The typed text is kept as it is behind the drive prefix, even with a drive letter of its
    // own: C:MAIL becomes B:C:MAIL.
    EXPECT_EQ(run.outcome.database_name, std::string("B:") + typed);
    EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T FIND A HEADER FILE");
    EXPECT_EQ(trimmed_row(run.screen(), 2), "");
    EXPECT_EQ(trimmed_row(run.screen(), 3), "PRESS ANY KEY TO TRY AGAIN");
    EXPECT_EQ(run.screen().cursor_row, 3);
    // The text ends in column 26 and the cursor stands in column 28, one blank further on.
    EXPECT_EQ(run.screen().cursor_column, 28);
  }
}

// The retry screen is no trap: its own row says how to leave it. Esc goes back to the listing and
// the name prompt, Ctrl-Break (Ctrl-C) ends the program, any other key tries again.
TEST_F(SelectionTest, RetryScreenLeadsBackWithEscAndEndsWithCtrlBreak) {
  write_mail();
  const std::string kMenuTitle = std::string(29, ' ') + "MAIN MENU";
  using Rows = std::vector<std::pair<int, std::string>>;  // row, trimmed text at the end
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    // What run.stop() has to equal: kBreak when a key ended the program, kScriptRanOut when it was
    // still waiting for one.
    std::optional<StopKind> kind;
    Rows rows;
  };
  // Shared by the first two cases, because a retry of the same missing name has to bring back the
  // same screen. The blank row 10 shows that the name prompt is gone.
  const Rows retry = {{1, "CAN'T FIND A HEADER FILE"},
                      {3, "PRESS ANY KEY TO TRY AGAIN"},
                      {5, kRetryHint},
                      {10, ""}};
  const std::vector<Case> cases = {
      {"the retry screen", keys({"NOPE", "Enter"}), kScriptRanOut, retry},
      {"a key tries the same name again", keys({"NOPE", "Enter", "x"}), kScriptRanOut, retry},
      {"Esc: the listing and the prompt again",
       keys({"NOPE", "Enter", "Esc"}),
       kScriptRanOut,
       {{1, "MAIL"}, {3, ""}, {5, ""}, {10, "Which file would you like to use?"}}},
      {"Esc, then a name that opens",
       keys({"NOPE", "Enter", "x", "Esc", "MAIL", "Enter"}),
       kScriptRanOut,
       {{1, kMenuTitle}}},
      {"Ctrl-C ends the program", keys({"NOPE", "Enter", "Ctrl-C"}), StopKind::kBreak, {}},
      {"Ctrl-Break ends the program",
       keys({"NOPE", "Enter", "x", "Ctrl-Break"}),
       StopKind::kBreak,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VespranoRun run = start(kFresh, c.script);
    EXPECT_EQ(run.stop(), c.kind) << screen_dump(run.screen());
    // Only the rows a case names are compared; the break cases name none.
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(trimmed_row(run.screen(), row), text) << screen_dump(run.screen());
    }
    if (c.kind == StopKind::kBreak) {
      EXPECT_TRUE(run.screen().cursor_visible);  // the console was reset
      // Ending by a break must also leave no file open in the table.
      for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
    }
  }
  // With no header file at all, Esc lists drive B again from a cleared screen.
  std::filesystem::remove(path_b("MAIL.HDR"));
  VespranoRun none = start(kFresh, keys({"x", "Esc"}));
  // Both keys were taken by the retry screen: x repeats the listing and so does Esc, as there is
  // no name prompt to return to while nothing can be listed.
  EXPECT_EQ(none.terminal->keys_taken, 2);
  EXPECT_EQ(trimmed_row(none.screen(), 1), "CAN'T FIND A HEADER FILE");
  EXPECT_EQ(trimmed_row(none.screen(), 5), kRetryHint);
}

// A header the record form cannot hold, chosen from the list: the reason is shown, and a key
// leads back to the listing and the name prompt.
TEST_F(SelectionTest, HeaderTheFormCannotHoldIsToldAndTheNameAskedAgain) {
  write_mail();
  std::vector<std::string> names;
  // One name more than the 42 fields a form may have.
  for (int i = 1; i <= 43; ++i) names.push_back(numbered("F", i));
  struct Case {
    const char* what;
    std::string header;  // WIDE.HDR
    std::string reason;
  };
  // Each header breaks one limit: 43 fields that are only 2 wide, no field at all, a width of 0,
  // and a second field of 67 where 66 is the most.
  const std::vector<Case> cases = {
      {"43 fields",
       database::header_file_text(database::make_field_list(names, std::vector<int>(43, 2))),
       "IT HAS MORE THAN 42 FIELDS"},
      {"no field", "", "IT HAS NO FIELD"},
      {"a field of width 0", "NAME\r\n0\r\n",
       "THE WIDTH OF FIELD 1 IS NOT A WHOLE NUMBER OF 1 OR MORE"},
      {"a field too wide for the form",
       database::header_file_text(database::make_field_list({"NAME", "NOTE"}, {10, 67})),
       "FIELD 2 IS WIDER THAN THE FORM HOLDS (66)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Overwrites the header of the case before. WIDE gets no data or index file, so the refusal
    // has to come from the header alone.
    write_file(path_b("WIDE.HDR"), c.header);
    VespranoRun told = start(kFresh, keys({"WIDE", "Enter"}));
    EXPECT_TRUE(told.script_ended) << screen_dump(told.screen());
    EXPECT_EQ(trimmed_row(told.screen(), 1), "CAN'T USE B:WIDE.HDR");
    EXPECT_EQ(trimmed_row(told.screen(), 3), c.reason);
    EXPECT_EQ(trimmed_row(told.screen(), 5), "PRESS ANY KEY TO CHOOSE AGAIN");
    // The x only leaves the reason screen; MAIL is then typed at the new prompt and opens, so the
    // refused header leaves nothing behind that blocks another choice.
    VespranoRun again = start(kFresh, keys({"WIDE", "Enter", "x", "MAIL", "Enter"}));
    EXPECT_EQ(trimmed_row(again.screen(), 1), std::string(29, ' ') + "MAIN MENU")
        << screen_dump(again.screen());
    EXPECT_EQ(again.outcome.database_name, "B:MAIL");
  }
  // WIDE.HDR still holds the last case's header, so Ctrl-C is pressed on the reason screen.
  VespranoRun ended = start(kFresh, keys({"WIDE", "Enter", "Ctrl-C"}));
  EXPECT_EQ(ended.outcome.kind, StopKind::kBreak);
}

TEST_F(SelectionTest, TypedPathsTouchNothingOutsideDriveB) {
  write_mail();
  // A valid header just outside the folder of drive B. If a typed path reached it, the message
  // about a missing header would not appear.
  write_file(root_ / "OUT.HDR", database::header_file_text(people_header()));
  const auto before = snapshot(root_.string());
  for (const char* typed : {"../OUT", "..\\OUT", "/tmp/OUT", "A:../OUT", "B:..", "B:/OUT"}) {
    auto script = testing_support::typed(typed);
    script.push_back(console::char_key(13));
    VespranoRun run = start(kFresh, script);
    EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T FIND A HEADER FILE") << typed;
  }
  // Compared once after all the names, so a file created, changed or removed under the root by any
  // of the runs shows up here.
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
  VespranoRun second = start_prepared(kFresh, keys({"x", "x"}), [this](ScriptedTerminal& t) {
    // on_wait receives the number of keys taken so far. At 1 the first x has already retried in
    // vain and the program waits for the second, so only the second retry can find MAIL.
    t.on_wait = [this](int taken) {
      if (taken == 1) write_mail();
    };
  });
  const console::Screen& screen = second.screen();
  // The listing stands below the messages; its ".HDR" stays, since the scan stops at the blank
  // row 2.
  EXPECT_EQ(trimmed_row(screen, 1), "CAN'T FIND A HEADER FILE");
  EXPECT_EQ(trimmed_row(screen, 3), "PRESS ANY KEY TO TRY AGAIN");
  // The name is padded to 8 columns before its extension, which makes 12 characters in a slot of
  // 13.
  EXPECT_EQ(trimmed_row(screen, 4), "MAIL    .HDR");
  EXPECT_EQ(trimmed_row(screen, 10), "Which file would you like to use?");
}

TEST_F(SelectionTest, DriveBWithoutDiskShowsTheRetryScreen) {
  // Removes the folder that stands for drive B itself, not just its files; the program has to
  // treat this like a drive without header files.
  std::filesystem::remove_all(root_ / "B");
  VespranoRun run = start(kFresh, {});
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T FIND A HEADER FILE");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "PRESS ANY KEY TO TRY AGAIN");
}

}  // namespace
}  // namespace testing_support
