// SPDX-License-Identifier: MIT
// Display and modify mode: the record selection with every key and its bounds, the record number
// question, reading through the index entry, and saving in place.

#include "entry/records.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "entry/record_selection.h"
#include "files/numbers.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;
using Record = std::vector<std::string>;

// Drives display and modify mode with scripted keys and checks the position, the screen and the
// bytes of the index and data files. A key at the selection prompt sets a position, the index
// entry at that position names a data record, and that record is shown or rewritten. RecordsTest
// starts from the MAIL database as write_mail leaves it, while ShuffledRecordsTest orders the
// index differently so that a position and its data record number cannot be confused. The rounding
// of typed numbers is tested directly on entry::typed_position.
const handoff::SharedVariables kMail{"MAIL", 1};
const std::string kNotFound = "RECORD NOT FOUND (press enter)";
// Names in position order, so position p is found at p - 1. This holds for the plain MAIL database
// but not for the shuffled one.
const std::vector<std::string> kMailNames = {"SMITH", "JONES", "BROWN"};

// The keys that bring up display mode and answer one selection with `answer`.
std::vector<console::Key> display(std::initializer_list<std::string_view> answer) {
  // F4 goes in front because the program starts at the menu. The answer may hold several keys,
  // including ones that follow the first selection.
  std::vector<console::Key> script = keys({"F4"});
  const std::vector<console::Key> rest = keys(answer);
  script.insert(script.end(), rest.begin(), rest.end());
  return script;
}

class RecordsTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    write_mail();
  }
  // Reads the file anew on each call, so a test that needs the old bytes must keep a copy before
  // it starts the program.
  std::string index() const { return read_file(path_b("MAIL.INX")); }
  std::string data() const { return read_file(path_b("MAIL.DTA")); }
};

// Three records are present, so start-up leaves the position at 4. From there "-" gives 3 and
// shows it, while "*" stays at 4, is not found and is pulled back to 3. "-" on record 1 is
// likewise held at 1. A key that is no choice also answers not found, even when the position names
// a good record, and leaves the position alone.
TEST_F(RecordsTest, SelectionKeysMoveThePositionWithinTheRecords) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    bool not_found;  // the script ends at the not-found answer, else at a record shown
    float position;
  };
  const std::vector<Case> cases = {
      // Right after start-up the position is one past the last record.
      {"* after start-up", display({"*"}), true, 3},
      {"+ after start-up", display({"+"}), true, 3},
      {"* after the answer shows the last", display({"*", "Enter", "*"}), false, 3},
      {"- shows the last at once", display({"-"}), false, 3},
      {"\\ shows the last", display({"\\"}), false, 3},
      {"- twice", display({"-", "-"}), false, 2},
      {"+ on the last record", display({"\\", "+"}), true, 3},
      {"- on record 1", display({"#", "1", "Enter", "-"}), true, 1},
      {"+ from record 1", display({"#", "1", "Enter", "+"}), false, 2},
      {"* repeats", display({"#", "2", "Enter", "*"}), false, 2},
      {"a letter on a valid record", display({"#", "2", "Enter", "q"}), true, 2},
      {"a function key", display({"#", "2", "Enter", "F5"}), true, 2},
      {"Esc", display({"#", "2", "Enter", "Esc"}), true, 2},
      {"#2", display({"#", "2", "Enter"}), false, 2},
      {"#0", display({"#", "0", "Enter"}), true, 1},
      {"# negative", display({"#", "-5", "Enter"}), true, 1},
      {"# not a number", display({"#", "ABC", "Enter"}), true, 1},
      {"# empty", display({"#", "Enter"}), true, 1},
      {"# above the last", display({"#", "99", "Enter"}), true, 3},
      {"# with blanks inside", display({"#", " 2 ", "Enter"}), false, 2},
      {"# a half rounds up", display({"#", "2.5", "Enter"}), false, 3},
      {"# a fraction rounds down", display({"#", "1.4", "Enter"}), false, 1},
      {"# too large for a position", display({"#", "1E30", "Enter"}), true, 3},
      {"# very negative", display({"#", "-1E30", "Enter"}), true, 1},
      {"# beyond every number", display({"#", "1E39", "Enter"}), true, 3},
      {"# beyond every number, negative", display({"#", "-1E39", "Enter"}), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VespranoRun run = start(kMail, c.script);
    EXPECT_TRUE(run.script_ended);
    // The position is checked for failed selections too, because the next "+", "-" or "*" starts
    // from it.
    EXPECT_EQ(run.program->current_position, c.position);
    if (c.not_found) {
      EXPECT_EQ(row_of(run.screen(), 24).substr(9, kNotFound.size()), kNotFound);
    } else {
      // The record is shown with its number in the title line, the next prompt below it.
      std::string title =
          "VESPRANO DISPLAYING RECORD # " + files::number_to_text(c.position).substr(1);
      EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + title);
      // The field label takes the first 13 cells of the row; the value follows.
      EXPECT_EQ(trimmed_row(run.screen(), 3).substr(13), kMailNames[size_t(c.position) - 1]);
      // The prompt is back under the record, so the next selection can be typed without returning
      // to the menu.
      EXPECT_EQ(trimmed_row(run.screen(), 24), std::string(9, ' ') + "#n,+,*,-,\\");
    }
  }
}

TEST_F(RecordsTest, PromptRestsAtColumn22AndEchoesTheKey) {
  VespranoRun run = start_prepared(
      kMail, display({"#"}), [](ScriptedTerminal& terminal) { terminal.keep_screens = true; });
  // The prompt stands below the menu, the cursor after its two blanks.
  const console::Screen& asked = run.terminal->screens_at_wait.at(1);
  EXPECT_EQ(trimmed_row(asked, 23), std::string(9, ' ') + "WHICH ONE?");
  EXPECT_EQ(trimmed_row(asked, 24), std::string(9, ' ') + "#n,+,*,-,\\");
  EXPECT_EQ(asked.cursor_column, 22);
  // "#" is echoed there; the number question stands at column 40.
  EXPECT_EQ(row_of(run.screen(), 24), std::string(9, ' ') + "#n,+,*,-,\\  #" +
                                          std::string(17, ' ') + "WHAT RECORD NUMBER? " +
                                          std::string(21, ' '));
  // The question starts at column 40 and is 20 characters long with its final blank, so typing
  // begins at column 60.
  EXPECT_EQ(run.screen().cursor_column, 60);
}

// The first run needs its Enter to dismiss the answer and stay in the selection. The second
// presses Enter with no answer showing, and there the same key leaves for the menu.
TEST_F(RecordsTest, NotFoundAnswerIsClearedAndThePromptComesBack) {
  VespranoRun run = start(kMail, display({"*", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 24), std::string(9, ' ') + "#n,+,*,-,\\");
  EXPECT_EQ(run.screen().cursor_row, 24);
  EXPECT_EQ(run.screen().cursor_column, 22);
  // Enter at the prompt leaves for the menu.
  run = start(kMail, display({"Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
}

// With no record to fall back on, the position must stay at 1, the lower bound, whichever way the
// key moves.
TEST_F(RecordsTest, EmptyDatabaseAnswersEveryKeyWithNotFound) {
  write_database("NEW", people_header(), {});
  for (const char* key : {"*", "-", "\\", "+"}) {
    SCOPED_TRACE(key);
    VespranoRun run = start({"NEW", 1}, keys({"F4", key}));
    EXPECT_EQ(row_of(run.screen(), 24).substr(9, kNotFound.size()), kNotFound);
    EXPECT_EQ(run.program->current_position, 1);
  }
}

TEST_F(RecordsTest, TypedPositionIsWholeOrFarAway) {
  struct Case {
    std::string line;
    float position;
  };
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Whole numbers beyond the 16-bit
  // range, such as 40000, are kept. 1E39 does not fit a float and becomes 1e30 with the sign of
  // the input, which the selection then limits like any other far position. Empty or non-numeric
  // text gives 0.
  for (const Case& c : {Case{"3", 3}, Case{"2.5", 3}, Case{"-2.5", -3}, Case{"7.49", 7},
                        Case{"32766.6", 32767}, Case{"40000", 40000}, Case{"1E39", 1e30f},
                        Case{" -1E39", -1e30f}, Case{"", 0}, Case{"X", 0}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(entry::typed_position(c.line), c.position);
  }
}

// Index order 3, 1, 2: position 1 names data record 3, position 2 data record 1.
class ShuffledRecordsTest : public RecordsTest {
 protected:
  void SetUp() override {
    // Calls the set-up of EntryTest and skips that of RecordsTest, because this class writes its
    // own MAIL database.
    EntryTest::SetUp();
    write_database("MAIL", people_header(), kRecords, {3, 1, 2});
  }
  // Listed in data record order; the index order passed in SetUp decides which position shows
  // which person.
  const std::vector<Record> kRecords = {
      {"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}};
};

// The title shows the position, 1, while the fields come from data record 3. Mixing up the two
// numbers would show SMITH here.
TEST_F(ShuffledRecordsTest, DisplayFollowsTheIndexToItsDataRecord) {
  VespranoRun run = start(kMail, display({"#", "1", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO DISPLAYING RECORD # 1");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         BROWN");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "CITY         ROME");
  EXPECT_EQ(trimmed_row(run.screen(), 5), "ZIP#         00100");
  EXPECT_EQ(run.program->data_record_number, 3);
  // Display fills the previous record and the entry values alike.
  EXPECT_EQ(run.program->previous_record[0], database::fit_to_width("BROWN", 20));
  EXPECT_EQ(run.program->entry_values[0], database::fit_to_width("BROWN", 20));
}

// "W" overtypes the S of SMITH. "YORK" needs its two trailing blanks to cover the six letters of
// LONDON. Esc and Y save, and "+" then selects position 3.
TEST_F(ShuffledRecordsTest, ModifyWritesInPlaceThroughTheIndex) {
  const std::string old_index = index();
  const std::string old_data = data();
  // Position 2 names data record 1 (SMITH).
  VespranoRun run =
      start(kMail, keys({"F2", "#", "2", "Enter", "W", "Down", "YORK  ", "Esc", "Y", "+"}));
  EXPECT_EQ(run.program->current_position, 3);  // "+" went on from the record saved
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO MODIFYING RECORD # 3");
  std::string expected_index = old_index;
  // Entries are 10 bytes, so position 2 starts at byte 10. The new entry takes two characters from
  // each field, WM, YO and 12, followed by the unchanged data record number 0001.
  expected_index.replace(10, 10, "WMYO120001");
  std::string expected_data = old_data;
  // Position 2 names data record 1, so the 41 bytes at the start of the data file change, not the
  // second record.
  expected_data.replace(0, 41,
                        database::build_data_record(people_header(), {"WMITH", "YORK", "12345"}));
  // Comparing whole files also proves that no neighbouring entry or record was touched and that
  // neither file grew.
  EXPECT_EQ(index(), expected_index);
  EXPECT_EQ(data(), expected_data);
  // The record saved is the previous record now.
  EXPECT_EQ(run.program->previous_record[1], database::fit_to_width("YORK", 15));
}

TEST_F(ShuffledRecordsTest, ModifyShowsTheRecordAndQuitWritesNothing) {
  // Taken before both runs, so the comparison at the end covers the plain look at the record as
  // well as the abandoned change.
  const auto before = snapshot(fixture_.folder('B'));
  VespranoRun run = start(kMail, keys({"F2", "#", "3", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO MODIFYING RECORD # 3");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         JONES");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "CITY         PARIS");
  EXPECT_EQ(run.screen().cursor_row, 3);
  EXPECT_EQ(run.screen().cursor_column, 14);
  run = start(kMail, keys({"F2", "#", "3", "Enter", "CHANGED", "F10", "y"}));
  // Quitting the form returns to the selection prompt, not to the menu, with the position
  // unchanged.
  EXPECT_EQ(trimmed_row(run.screen(), 24), std::string(9, ' ') + "#n,+,*,-,\\");
  EXPECT_EQ(run.program->current_position, 3);
  EXPECT_EQ(snapshot(fixture_.folder('B')), before);
}

// The record is saved without a change, which still has to write and sync both files.
TEST_F(ShuffledRecordsTest, ModifiedRecordIsDurableBeforeTheSelectionComesBack) {
  using Kind = RecordingFileSystem::Kind;
  RecordingFileSystem recording(files::real_file_system());
  fs_ = &recording;
  size_t events_at_selection = 0;
  const auto script = keys({"F2", "#", "1", "Enter", "Esc", "Y", "Enter"});
  // The last Enter only leaves the selection. Of the 7 keys, 6 have been taken when the prompt
  // waits for it, and that wait marks the moment by which the save must be complete.
  const int taken_at_selection = int(script.size()) - 1;
  start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
    terminal.on_wait = [&](int taken) {
      // Remembers how many events there were at that wait, so that writes or syncs made later,
      // while leaving, cannot satisfy the checks.
      if (taken == taken_at_selection) events_at_selection = recording.events.size();
    };
  });
  // The recorder is local to this test, so the fixture must not keep pointing at it.
  fs_ = &files::real_file_system();
  // Both files were written, the index entry before the data record it names, and each was
  // synced after its last write.
  int first_write[2] = {-1, -1};
  for (int f = 0; f < 2; ++f) {
    const std::string file = f == 0 ? "/MAIL.INX" : "/MAIL.DTA";
    SCOPED_TRACE(file);
    int last_write = -1, last_sync = -1;
    for (size_t i = 0; i < events_at_selection; ++i) {
      const RecordingFileSystem::Event& e = recording.events[i];
      if (!e.path.ends_with(file)) continue;
      if (e.kind == Kind::kWrite && first_write[f] < 0) first_write[f] = int(i);
      if (e.kind == Kind::kWrite) last_write = int(i);
      if (e.kind == Kind::kSync) last_sync = int(i);
    }
    EXPECT_GE(last_write, 0);
    // A sync before the last write would leave that write uncovered, so the order counts and not
    // just the presence of a sync.
    EXPECT_GT(last_sync, last_write);
  }
  EXPECT_LT(first_write[0], first_write[1]);
}

// Position 3 shows JONES, the second Enter leaves for the menu, F1 opens the add form and F2
// copies the whole previous record into it. The new record still gets number 4, not the number of
// its source.
TEST_F(ShuffledRecordsTest, DisplayThenAddCopiesTheRecordShownLast) {
  VespranoRun run = start(kMail, keys({"F4", "#", "3", "Enter", "Enter", "F1", "F2"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO ADDING RECORD # 4");
  EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         JONES");
  EXPECT_EQ(trimmed_row(run.screen(), 5), "ZIP#         75001");
}

// An index entry whose data record number names no data record of the database.
TEST_F(RecordsTest, EntryNamingNoDataRecordIsNotFound) {
  // The cases cover numbers past the three records, zero, letters, an exponent, a sign and a
  // fraction. All fill the four digits of the entry, so the file keeps its layout.
  for (const char* digits : {"0009", "0004", "0000", "00AB", "9E99", "-001", "01.5"}) {
    SCOPED_TRACE(digits);
    // Restores the files first, because the round before left a damaged entry behind.
    write_mail();
    std::string bytes = index();
    // Entry 2 starts at byte 10 and its first six bytes are the key characters, so its record
    // number starts at byte 16.
    bytes.replace(16, 4, digits);  // entry 2
    write_file(path_b("MAIL.INX"), bytes);
    // Taken after the entry was damaged: neither mode may repair or otherwise write the files.
    const auto before = snapshot(fixture_.folder('B'));
    for (const char* mode : {"F4", "F2"}) {
      SCOPED_TRACE(mode);
      VespranoRun run = start(kMail, keys({mode, "#", "2", "Enter"}));
      EXPECT_TRUE(run.script_ended);
      EXPECT_EQ(row_of(run.screen(), 24).substr(9, kNotFound.size()), kNotFound);
      EXPECT_EQ(run.program->current_position, 2);
      // The position stays; after the answer the selection goes on as usual.
      run = start(kMail, keys({mode, "#", "2", "Enter", "Enter", "+"}));
      // The first Enter after the number confirms it, the second dismisses the answer, and "+"
      // moves from position 2 to the intact entry 3.
      EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         BROWN");
      EXPECT_EQ(snapshot(fixture_.folder('B')), before);
    }
  }
}

}  // namespace
}  // namespace testing_support
