// SPDX-License-Identifier: MIT
// The screen program run in-process with scripted keys: the database handed over, the menu, the
// dialogues, progress, and the hand-over to VESPRANO that opens the database at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/keys.h"
#include "manager/kalidor.h"
#include "manager/operations/steps.h"
#include "tests/manager/screen_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/numbered.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

TEST_F(ScreenTest, TheHandedDatabaseIsShownAndGoesBackToVespranoToOpenAtOnce) {
  write_mail();
  install_program("vesprano");
  // With no keys scripted the run ends at the first wait, so the screen read here is the menu as
  // first drawn. The mode 0 handed over does not keep the database from being shown.
  KalidorRun run = start({"B:MAIL", 0}, {});
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "KALIDOR");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "        DATABASE: B:MAIL");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "        3 FIELDS, 3 RECORDS");
  EXPECT_EQ(trimmed_row(run.screen(), 6), "            (F1) CREATE A DATABASE");
  EXPECT_EQ(trimmed_row(run.screen(), 11), "            (F6) BROWSE THE RECORDS");
  EXPECT_EQ(trimmed_row(run.screen(), 12), "            (F7) TAKE A DATABASE FROM DRIVE A");
  EXPECT_EQ(trimmed_row(run.screen(), 13), "            (F9) GO TO VESPRANO");
  EXPECT_EQ(trimmed_row(run.screen(), 14), "           (F10) END");
  EXPECT_EQ(trimmed_row(run.screen(), 23), "         WHICH ONE?");
  // The prompt ends in column 19, after 9 blanks and 10 characters; a blank follows, and the
  // cursor waits behind it in column 21.
  EXPECT_EQ(run.screen().cursor_column, 21);

  run = start({"B:MAIL", 0}, keys({"F9"}));
  ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver) << screen_dump(run.screen());
  EXPECT_EQ(run.outcome.program, "vesprano");
  EXPECT_EQ(run.outcome.database_name, "B:MAIL");
  // A mode other than 0 goes with a name that is to be opened without asking. The run below hands
  // the pair on as it came and reaches the main menu with no key pressed.
  EXPECT_NE(run.outcome.operation_mode, 0);
  // VESPRANO started with what was handed over opens the database without its selection.
  VespranoRun vesprano =
      run_vesprano(drives_, *fs_, {run.outcome.database_name, run.outcome.operation_mode}, {});
  EXPECT_EQ(trimmed_row(vesprano.screen(), 1), std::string(29, ' ') + "MAIN MENU");
}

TEST_F(ScreenTest, WithoutADatabaseTheOperationsAskForOneAndVespranoGetsModeZero) {
  install_program("vesprano");
  KalidorRun run = start({"", 0}, keys({"F3"}));
  EXPECT_EQ(trimmed_row(run.screen(), 3), "        NO DATABASE CHOSEN");
  EXPECT_EQ(trimmed_row(run.screen(), 24), "         CHOOSE A DATABASE FIRST (F2)");
  EXPECT_EQ(run.terminal->tones.size(), 1u);
  // A name that cannot be found is not handed on: the mode 1 that came in goes back as 0, and the
  // name goes back empty.
  run = start({"B:NOSUCH", 1}, keys({"F9"}));
  ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver);
  EXPECT_EQ(run.outcome.database_name, "");
  EXPECT_EQ(run.outcome.operation_mode, 0);
}

TEST_F(ScreenTest, ACopyWithoutIndexIsRefusedToVespranoUntilItsIndexIsBuiltWithProgress) {
  const database::FieldList header = database::make_field_list({"N"}, {3});
  std::string data;
  for (int i = 0; i < 600; ++i) data += database::build_data_record(header, {std::to_string(i)});
  fixture_.write_file('B', "COPY.HDR", database::header_file_text(header));
  // Two end markers follow the 600 records of 4 bytes, 2408 bytes in all. The first one ends the
  // data: the progress and the check both count 600 records, not 601.
  fixture_.write_file('B', "COPY.DTA",
                      data + database::data_end_marker(4) + database::data_end_marker(4));
  install_program("vesprano");
  // F9 does not hand over a database without an index. It shows the reason and waits, so the run
  // ends for want of keys and not by leaving the program.
  KalidorRun refused = start({"B:COPY", 1}, keys({"F9"}));
  EXPECT_EQ(trimmed_row(refused.screen(), 1), "B:COPY CANNOT BE OPENED YET:");
  EXPECT_EQ(trimmed_row(refused.screen(), 2), "THERE IS NO INDEX FILE B:COPY.INX");
  EXPECT_EQ(trimmed_row(refused.screen(), 4), "PRESS ANY KEY TO GO ON");
  EXPECT_TRUE(refused.script_ended);

  console::Screen progress;
  // `taken` counts the keys used so far, so 1 is the wait after F4, when the building is over. The
  // x then leaves the result, and F9, refused before, now hands over.
  KalidorRun run =
      start({"B:COPY", 1}, keys({"F4", "x", "F9"}), [&](ScriptedTerminal& terminal, int taken) {
        if (taken == 1) progress = terminal.last_shown;
      });
  // The last progress shown before the result: the title and the count.
  EXPECT_EQ(trimmed_row(progress, 10), "BUILDING THE INDEX OF B:COPY");
  EXPECT_EQ(trimmed_row(progress, 12), std::string(34, ' ') + "600 OF 600");
  EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
  EXPECT_EQ(run.outcome.database_name, "B:COPY");
  EXPECT_EQ(command({"check", "COPY"}).out, "B:COPY: 600 records, consistent\n");
}

TEST_F(ScreenTest, CreatingAsksNamesAndWidthsOneByOneWithTheChecksOfTheCommandLine) {
  write_mail();
  // A wrong answer brings the same question again, so the script carries on in place: the taken
  // name MAIL, a field name of 14 letters, then x and 67 as widths. The empty Enter where field 3
  // would be named ends the list, and y confirms.
  KalidorRun run =
      start({"", 0}, keys({"F1",    "MAIL",  "Enter",          "NEW",   "Enter", "NAME",  "Enter",
                           "20",    "Enter", "ABCDEFGHIJKLMN", "Enter", "ZIP#",  "Enter", "x",
                           "Enter", "67",    "Enter",          "5",     "Enter", "Enter", "y"}),
            [](ScriptedTerminal& terminal, int) { terminal.keep_screens = true; });
  std::string dump;
  for (const console::Screen& screen : run.terminal->screens_at_wait) dump += screen_dump(screen);
  for (const char* line :
       {"B:MAIL ALREADY EXISTS", "THE FIELD NAME ABCDEFGHIJKLMN IS LONGER THAN 13 CHARACTERS",
        "THE WIDTH MUST BE A WHOLE NUMBER FROM 1",
        "FIELD 2: THE WIDTH 67 IS MORE THAN THE 66 THE FORM SHOWS", "FIELD 2 WIDTH: 5",
        "CREATE B:NEW WITH 2 FIELDS? (Y/N)"}) {
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  }
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:NEW IS CREATED");
  EXPECT_EQ(fixture_.read_file('B', "NEW.HDR"), "NAME\r\n20\r\nZIP#\r\n5\r\n");
  EXPECT_TRUE(vesprano_opens("NEW"));

  // Records of 13 x 66 + 1 bytes: the database can hold fewer than 9999 of them, and says so.
  std::vector<console::Key> wide = keys({"F1", "WIDE", "Enter"});
  for (int i = 1; i <= 13; ++i) {
    const std::string field = numbered("N", i);  // "F1" would be a function key
    for (const console::Key& key : keys({field, "Enter", "66", "Enter"})) wide.push_back(key);
  }
  for (const console::Key& key : keys({"Enter", "y"})) wide.push_back(key);
  run = start({"", 0}, wide);
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:WIDE IS CREATED: IT CAN HOLD 9766 RECORDS")
      << screen_dump(run.screen());

  run = start({"", 0}, keys({"F1", "NEW2", "Enter", "A", "Enter", "1", "Enter", "Enter", "n"}));
  EXPECT_FALSE(fixture_.file_exists('B', "NEW2.HDR"));
  EXPECT_EQ(trimmed_row(run.screen(), 3), "        NO DATABASE CHOSEN");

  // A name given twice is refused before its width is asked; a database on drive A is made there.
  run = start({"", 0},
              keys({"F1", "A:TWICE", "Enter", "A", "Enter", "1", "Enter", "A", "Enter", "B",
                    "Enter", "2", "Enter", "Enter", "y"}),
              [](ScriptedTerminal& terminal, int) { terminal.keep_screens = true; });
  dump.clear();
  for (const console::Screen& screen : run.terminal->screens_at_wait) dump += screen_dump(screen);
  // screen_dump begins a row with its number and a bar, so this one string covers two rows: the
  // refusal and, directly under it in row 10, the name asked again with no width question between.
  EXPECT_NE(dump.find("THE NAME A IS THE NAME OF FIELD 1 ALREADY\n10|FIELD 2 NAME: B"),
            std::string::npos)
      << dump;
  EXPECT_EQ(trimmed_row(run.screen(), 1), "A:TWICE IS CREATED");
  EXPECT_EQ(fixture_.read_file('A', "TWICE.HDR"), "A\r\n1\r\nB\r\n2\r\n");
}

TEST_F(ScreenTest, SortingMatchesTheFieldNameExactlyAsTheSplitDialogueDoes) {
  write_mail();
  KalidorRun run = start({"B:MAIL", 0}, keys({"F3", "name", "Enter", "CITY", "Enter"}));
  const std::string dump = screen_dump(run.screen());
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:MAIL IS SORTED BY CITY") << dump;
  // LONDON, PARIS and ROME are already in the order of the data, so sorting by CITY shows the
  // records as they were written. The lower-case name typed first was refused, not taken for NAME.
  EXPECT_EQ(records_of("MAIL", people_header()),
            (std::vector<std::vector<std::string>>{
                {"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"}}));
  run = start({"B:MAIL", 0}, keys({"F3", "name", "Enter"}));
  EXPECT_NE(screen_dump(run.screen()).find("name IS NOT IN B:MAIL"), std::string::npos);
  // The fields are listed down the left column and then down the right one, so field 3 stands
  // beside field 1. MAIL has three fields, which leaves number 4 without a name.
  EXPECT_EQ(trimmed_row(run.screen(), 3), " 1" + std::string(12, ' ') + "NAME" +
                                              std::string(24, ' ') + " 3" + std::string(12, ' ') +
                                              "ZIP#");
  EXPECT_EQ(trimmed_row(run.screen(), 4),
            " 2" + std::string(12, ' ') + "CITY" + std::string(24, ' ') + " 4");
  // Puts BROWN first, so that SMITH, whose ZIP# is 1, comes first again only through the sort by
  // ZIP#.
  ASSERT_EQ(command({"sort", "MAIL", "NAME"}).status, 0);
  run = start({"B:MAIL", 0}, keys({"F3", "ZIP#", "Enter"}));
  EXPECT_EQ(records_of("MAIL", people_header())[0][0], "SMITH");
}

TEST_F(ScreenTest, ChoosingListsDriveBAndCheckingShowsTheProblems) {
  write_mail();
  fixture_.write_file('B', "BAD.HDR", database::header_file_text(people_header()));
  fixture_.write_file('B', "BAD.DTA", fixture_.read_file('B', "MAIL.DTA"));
  // An index of 10-byte entries: one that names data record 0007, then the end marker. One entry
  // means one record, so the data's marker is looked for at position 2, where JONES stands; and
  // the data file is 4 records long, its three and the marker, so 7 is out of range.
  fixture_.write_file('B', "BAD.INX", "SMLO1 0007\\         ");
  KalidorRun run = start({"", 0}, keys({"F2"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), "BAD          MAIL");
  EXPECT_EQ(trimmed_row(run.screen(), 10), "Which file would you like to use?");
  run = start({"", 0}, keys({"F2", "BAD", "Enter", "F5"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:BAD HAS THESE PROBLEMS:");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "DATA FILE HAS NO END MARKER AT POSITION 2");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "ENTRY 1 NAMES DATA RECORD 7 OF 4");
  run = start({"", 0}, keys({"F2", "MAIL", "Enter", "F5"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:MAIL: 3 RECORDS, CONSISTENT");
  // F10 asks "Quit? " as VESPRANO does: Y ends, anything else is the menu again.
  run = start({"", 0}, keys({"F2", "MAIL", "Enter", "F10"}));
  EXPECT_EQ(trimmed_row(run.screen(), 24), "Quit?");
  EXPECT_TRUE(run.script_ended);
  run = start({"", 0}, keys({"F10", "n", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 23), "         WHICH ONE?");
  EXPECT_TRUE(run.script_ended);
  run = start({"", 0}, keys({"F2", "MAIL", "Enter", "F10", "y", "Enter"}));
  EXPECT_EQ(run.outcome.kind, StopKind::kEnded);
}

TEST_F(ScreenTest, AFailureIsShownWithItsStepAndTheMenuComesBackWithNoFileLeftOpen) {
  // A header that breaks off after a name: reading it fails in the middle, with the header open.
  fixture_.write_file('B', "BROKEN.HDR", "NAME\r\n4\r\nCITY\r\n");
  fixture_.write_file('B', "BROKEN.DTA", "\\   \r");
  const std::string failed_read =
      "INPUT PAST END IN LINE " + std::to_string(manager::step::kReadFieldWidth);
  KalidorRun run = start({"B:BROKEN", 0}, keys({"x", "F5"}), {}, /*keep_screens=*/true);
  // Three waits: the failure at the start, the menu after x, and the failed check after F5. The
  // screens are read by index below, so any other number has to stop the test here.
  ASSERT_EQ(run.terminal->screens_at_wait.size(), 3u);
  const console::Screen& at_start = run.terminal->screens_at_wait[0];
  const console::Screen& menu = run.terminal->screens_at_wait[1];
  EXPECT_EQ(trimmed_row(at_start, 1), "CAN'T READ B:BROKEN");
  EXPECT_EQ(trimmed_row(at_start, 2), failed_read);
  EXPECT_EQ(trimmed_row(at_start, 4), "PRESS ANY KEY TO GO ON");
  EXPECT_EQ(trimmed_row(menu, 3), "        DATABASE: B:BROKEN");
  EXPECT_EQ(trimmed_row(menu, 4), "        CAN'T BE READ");
  // The same failure again, not a header file still open from the first.
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T CHECK B:BROKEN");
  EXPECT_EQ(trimmed_row(run.screen(), 2), failed_read);
  EXPECT_TRUE(run.script_ended);

  // A rename that fails once: the sort is reported, the old index stays, and the next sort works.
  write_mail();
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  files::FaultyFileSystem faulty(files::real_file_system());
  // Only the first rename fails. The same file system object stays in use for the next run, whose
  // renames succeed, so the later sort needs nothing but another try.
  faulty.fail(files::FsOperation::kRename, 1, files::Fault::kMediaError);
  fs_ = &faulty;
  run = start({"B:MAIL", 0}, keys({"F3", "NAME", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T SORT B:MAIL");
  EXPECT_EQ(trimmed_row(run.screen(), 2),
            "DISK MEDIA ERROR IN LINE " + std::to_string(manager::step::kRenameIntoPlace));
  EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), index);
  // The new index is written under this temporary name and renamed over the old one, which is why
  // a failed rename can leave the old index byte for byte; the temporary file must be gone as
  // well.
  EXPECT_FALSE(fixture_.file_exists('B', "MAIL.INX.new"));
  run = start({"B:MAIL", 0}, keys({"F3", "NAME", "Enter", "x", "F3", "NAME", "Enter"}));
  // fs_ points at a local object, so it goes back to the real file system before that object is
  // gone.
  fs_ = &files::real_file_system();
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:MAIL IS SORTED BY NAME");
  EXPECT_EQ(records_of("MAIL", people_header())[0][0], "BROWN");
}

// Ctrl-C and Ctrl-Break end KALIDOR with "*Break*" at every screen, as at its line prompts: the
// menu, a screen waiting for any key, the browse; the files closed, the console reset.
TEST_F(ScreenTest, CtrlBreakEndsTheProgramAtEveryScreen) {
  write_mail();
  struct Case {
    const char* what;
    std::vector<console::Key> script;
  };
  const Case cases[] = {
      {"the menu, Ctrl-C", keys({"Ctrl-C"})},
      {"the menu, Ctrl-Break", keys({"Ctrl-Break"})},
      {"the check's result", keys({"F5", "Ctrl-C"})},
      {"the browse", keys({"F6", "Ctrl-C"})},
      {"a line prompt", keys({"F3", "Ctrl-C"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KalidorRun run = start({"B:MAIL", 0}, c.script);
    ASSERT_EQ(run.stop(), StopKind::kBreak) << screen_dump(run.screen());
    bool shown = false;
    // The text may stand in any row, depending on the screen that was interrupted, so the rows are
    // searched; rfind at position 0 accepts it only at the start of a row.
    for (int row = 1; row <= console::kRows; ++row) {
      shown = shown || trimmed_row(run.screen(), row).rfind("*Break*", 0) == 0;
    }
    EXPECT_TRUE(shown) << screen_dump(run.screen());
    EXPECT_TRUE(run.screen().cursor_visible);
    // A slot of the file table that has a value is a file still open; a break must leave none,
    // whichever screen it interrupted.
    for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
  }
}

TEST_F(ScreenTest, ADatabaseAnotherProgramHoldsIsShownInUseAndNothingIsWritten) {
  write_mail();
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  files::FileSystem& fs = files::real_file_system();
  int holder = -1;
  ASSERT_EQ(fs.open(fixture_.folder('B'), "MAIL.DTA", files::OpenHow::kReadWrite, &holder), 0);
  // Locked through an open of the test's own, which the program meets as another's lock although
  // both run in one process. kTry does not wait, so a lock that cannot be had fails the test
  // instead of hanging it.
  ASSERT_EQ(fs.lock(holder, files::LockKind::kExclusive, files::LockWait::kTry), 0);
  KalidorRun run = start({"B:MAIL", 0}, keys({"F3"}), {}, /*keep_screens=*/true);
  ASSERT_EQ(run.terminal->screens_at_wait.size(), 2u);
  // The message takes the row that otherwise shows the counts of fields and records. The menu
  // still comes up, and F3 then fails before it asks for a field.
  EXPECT_EQ(trimmed_row(run.terminal->screens_at_wait[0], 4),
            "        B:MAIL IS IN USE BY ANOTHER PROGRAM");
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T SORT B:MAIL");
  EXPECT_EQ(trimmed_row(run.screen(), 2), "B:MAIL IS IN USE BY ANOTHER PROGRAM");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "PRESS ANY KEY TO GO ON");
  // Once the holder has let go, the same keys sort.
  fs.close(holder);
  run = start({"B:MAIL", 0}, keys({"F3", "NAME", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), "B:MAIL IS SORTED BY NAME");
  EXPECT_NE(fixture_.read_file('B', "MAIL.INX"), index);
}

// F7 that fails at its renames says which step failed, why, and what stays; the next opening of
// the name finishes the replace and the menu says so before it is drawn.
TEST_F(ScreenTest, ATakeThatFailsNamesItsStepAndTheNextOpeningFinishesIt) {
  write_mail();
  const DatabaseBytes result = database_bytes(people_header(), {{"NEW", "ONE", "9"}}, {});
  // A:MAIL gets no index file, yet B holds three files at the end: the index comes from the take
  // itself.
  fixture_.write_file('A', "MAIL.HDR", result.header);
  fixture_.write_file('A', "MAIL.DTA", result.data);
  files::FaultyFileSystem faulty(files::real_file_system());
  faulty.fail(files::FsOperation::kRename, 1, files::Fault::kMediaError);
  fs_ = &faulty;
  // The second, empty Enter keeps the same name for the target, B:MAIL, and y agrees to replace
  // it.
  KalidorRun failed = start({"", 0}, keys({"F7", "MAIL", "Enter", "Enter", "y"}));
  fs_ = &files::real_file_system();
  EXPECT_EQ(trimmed_row(failed.screen(), 1), "CAN'T TAKE A:MAIL TO B:MAIL");
  EXPECT_EQ(trimmed_row(failed.screen(), 2),
            "DISK MEDIA ERROR IN LINE " + std::to_string(manager::step::kReplaceRename));
  // The message is longer than a row and breaks at a blank, which joining rows 3 and 4 puts back.
  // The failure comes after the replace was recorded, so it is carried forward and not taken back.
  EXPECT_EQ(trimmed_row(failed.screen(), 3) + " " + trimmed_row(failed.screen(), 4),
            "RENAMING THE NEW FILES INTO PLACE: INPUT/OUTPUT ERROR; THE REPLACE IS RECORDED: "
            "THE NEXT PROGRAM THAT OPENS THE DATABASE FINISHES IT");

  // Finishing the replace needs no key: opening the name does it, and the notice then waits for
  // one before the menu.
  KalidorRun next = start({"B:MAIL", 0}, {});
  EXPECT_EQ(trimmed_row(next.screen(), 1),
            "B:MAIL: AN INTERRUPTED REPLACE WAS FINISHED: THE NEW DATABASE IS IN PLACE");
  EXPECT_EQ(trimmed_row(next.screen(), 3), "PRESS ANY KEY TO GO ON");
  EXPECT_EQ(records_of("MAIL", people_header()),
            (std::vector<std::vector<std::string>>{{"NEW", "ONE", "9"}}));
  EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
}

}  // namespace
}  // namespace testing_support
