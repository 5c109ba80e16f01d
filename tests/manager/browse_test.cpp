// SPDX-License-Identifier: MIT
// The screen program's browse (F6) and take (F7), and choosing a database on drive A: the table
// and how its keys move it, finding a text, marking a record deleted through the command line's
// operation, and a database taken from drive A with the question before a replace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "tests/manager/screen_fixture.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/numbered.h"

namespace testing_support {
namespace {

using testing_support::keys;
using Records = std::vector<std::vector<std::string>>;

// The sideways scrolling test writes "BackTab" in its table and makes the key from this code
// itself, without asking keys() for it.
constexpr uint8_t kShiftTab = 15;  // the scan code of Shift-Tab

// Thirty people P01 .. P30 in LONDON, every fifth in PARIS; shown in reverse data order.
Records thirty() {
  Records records;
  for (int i = 1; i <= 30; ++i) {
    const std::string n = numbered(i < 10 ? "0" : "", i);
    records.push_back({"P" + n, i % 5 == 0 ? "PARIS" : "LONDON", n});
  }
  return records;
}

// Serves as the index order: with 30 records, position 1 names data record 30, so position p shows
// data record 31 - p. Position 6, for example, is P25. The expected rows in the tests below rest
// on this sum.
std::vector<int> reversed(int count) {
  std::vector<int> order;
  for (int i = count; i >= 1; --i) order.push_back(i);
  return order;
}

class BrowseTest : public ScreenTest {
 protected:
  // Google Test calls this before each test, so a record marked or a file cut by one test is whole
  // again in the next.
  void SetUp() override { write_database("MAIL", people_header(), thirty(), reversed(30)); }
  KalidorRun browse(std::vector<std::string> more_keys) {
    // F6 goes in front, so each run begins in the table of B:MAIL. A word can stand for several
    // keys, such as a text to search for, so everything keys() returns for it is appended.
    std::vector<console::Key> script = keys({"F6"});
    for (const std::string& word : more_keys) {
      const std::vector<console::Key> key = keys({word});
      script.insert(script.end(), key.begin(), key.end());
    }
    return start({"B:MAIL", 0}, script);
  }
};

TEST_F(BrowseTest, TheRecordsStandOneARowUnderTheFieldNamesWithTheirPositions) {
  ASSERT_EQ(command({"delete", "MAIL", "2"}).status, 0);
  const KalidorRun run = browse({});
  EXPECT_EQ(trimmed_row(run.screen(), 1),
            "BROWSE B:MAIL" + std::string(52, ' ') + "RECORD 1 OF 30");
  EXPECT_EQ(trimmed_row(run.screen(), 2), "     # NAME                 CITY            ZIP#");
  EXPECT_EQ(trimmed_row(run.screen(), 3), ">   1  P30                  PARIS           30");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "    2* //////////////////// LONDON          29");
  EXPECT_EQ(trimmed_row(run.screen(), 23), "   21  P10                  PARIS           10");
  EXPECT_EQ(trimmed_row(run.screen(), 25).substr(0, 30), "ENTER RECORD  # GO  / FIND  S ");
  EXPECT_EQ(run.screen().cursor_row, 3);
}

TEST_F(BrowseTest, ControlCodesInAValueShowAsTheirGlyphsAndDoNothing) {
  // The name is written as two literals because a hex escape takes in every hex digit behind it:
  // the B would become part of \x07.
  write_database("ODD", people_header(),
                 {{"A\x07"
                   "B\rC\x1b",
                   "X", "1"}});
  const KalidorRun run = start({"B:ODD", 0}, keys({"F6"}));
  // The six characters of the name, control codes included, take one cell each, and 14 blanks fill
  // the field to its width of 20. If a code were carried out, the columns behind it would shift.
  EXPECT_EQ(trimmed_row(run.screen(), 3),
            ">   1  A\x07"
            "B\rC\x1b" +
                std::string(14, ' ') + " X" + std::string(14, ' ') + " 1");
  // Code 7 would sound the bell, and a carried out carriage return would move the rest of the row.
  EXPECT_TRUE(run.terminal->tones.empty());
  EXPECT_EQ(trimmed_row(run.screen(), 4), "");
}

TEST_F(BrowseTest, KeysMoveTheCursorAndTheRowsFollowIt) {
  const struct {
    std::vector<std::string> keys;
    int cursor;  // position under the cursor
    int top;     // position on row 3
  } cases[] = {
      {{"Down", "Down"}, 3, 1},
      {{"Up"}, 1, 1},
      {{"End"}, 30, 10},
      {{"End", "Up", "Home"}, 1, 1},
      {{"PageDown"}, 22, 10},
      {{"PageDown", "PageDown", "PageUp"}, 9, 1},
      {{"Ctrl-End", "Down"}, 30, 10},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.keys[0] + " ... " + each.keys.back());
    const KalidorRun run = browse(each.keys);
    const int row = 3 + each.cursor - each.top;
    EXPECT_EQ(trimmed_row(run.screen(), row).substr(0, 5),
              numbered(each.cursor < 10 ? ">   " : ">  ", each.cursor));
    EXPECT_EQ(trimmed_row(run.screen(), 3).substr(1, 4),
              std::string(each.top < 10 ? "   " : "  ") + std::to_string(each.top));
    EXPECT_EQ(run.screen().cursor_row, row);
    EXPECT_NE(trimmed_row(run.screen(), 1).find("RECORD " + std::to_string(each.cursor) + " OF 30"),
              std::string::npos);
  }
}

TEST_F(BrowseTest, ColumnsAreAsWideAsTheirFieldsAndLeftAndRightScrollToTheCurrentOne) {
  const database::FieldList wide =
      database::make_field_list({"FIRST", "SECOND", "THIRD", "FOURTH"}, {40, 30, 26, 5});
  write_database("WIDE", wide,
                 {{std::string(40, 'a'), std::string(30, 'b'), std::string(26, 'c'), "dd"}});
  const std::string from_first = "     # FIRST" + std::string(35, ' ') + " SECOND";
  const std::string from_second =
      "     # SECOND" + std::string(24, ' ') + " THIRD" + std::string(21, ' ') + " FOURTH";
  const struct {
    std::vector<std::string> keys;
    std::string names;  // row 2
    int current_start;  // the first column of the current field's name, in reverse video
  } cases[] = {
      // The first field whole (40), the second in the 31 columns left.
      {{}, from_first, 8},
      {{"Right"}, from_first, 49},
      // THIRD is off the screen: the columns scroll until it is shown whole.
      {{"Right", "Right"}, from_second, 39},
      {{"Right", "Right", "Right", "Tab", "Right"}, from_second, 66},
      {{"Right", "Right", "Left", "Left"}, from_first, 8},
      {{"Tab", "BackTab", "BackTab", "Ctrl-Left"}, from_first, 8},
  };
  for (const auto& each : cases) {
    std::vector<console::Key> script = keys({"F6"});
    for (const std::string& word : each.keys) {
      script.push_back(word == "BackTab" ? console::extended_key(kShiftTab) : keys({word})[0]);
    }
    const KalidorRun run = start({"B:WIDE", 0}, script);
    EXPECT_EQ(trimmed_row(run.screen(), 2), each.names) << each.keys.size();
    EXPECT_EQ(run.screen().at(2, each.current_start).attribute, 0x70) << each.keys.size();
    EXPECT_EQ(run.screen().at(2, each.current_start - 1).attribute, 0x07) << each.keys.size();
    EXPECT_LE(run.screen().row_text(3).find_last_not_of(' '), 78u);
  }
  const KalidorRun first = start({"B:WIDE", 0}, keys({"F6"}));
  EXPECT_EQ(trimmed_row(first.screen(), 3),
            ">   1  " + std::string(40, 'a') + " " + std::string(30, 'b'));
}

TEST_F(BrowseTest, ACutValueEndsWithAMarkAndLessAndMoreNarrowAndWidenTheColumn) {
  const database::FieldList fields = database::make_field_list({"TEXT", "NEXT"}, {40, 3});
  write_database("CUT", fields, {{std::string(40, 'x'), "n"}, {"short", "m"}});
  std::vector<console::Key> narrower = keys({"F6"});
  for (int i = 0; i < 10; ++i) narrower.push_back(console::char_key('<'));
  const KalidorRun run = start({"B:CUT", 0}, narrower);
  // 30 columns: a value that goes on shows "»" in its last cell; one cut only in blanks none.
  EXPECT_EQ(trimmed_row(run.screen(), 3), ">   1  " + std::string(29, 'x') + "\xAF n");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "    2  short" + std::string(25, ' ') + " m");
  std::vector<console::Key> wider = narrower;
  for (int i = 0; i < 10; ++i) wider.push_back(console::char_key('>'));
  const KalidorRun widened = start({"B:CUT", 0}, wider);
  EXPECT_EQ(trimmed_row(widened.screen(), 3), ">   1  " + std::string(40, 'x') + " n");
  // Narrowed down to one column, and no further.
  std::vector<console::Key> narrowest = keys({"F6"});
  for (int i = 0; i < 45; ++i) narrowest.push_back(console::char_key('<'));
  const KalidorRun one = start({"B:CUT", 0}, narrowest);
  EXPECT_EQ(trimmed_row(one.screen(), 3), ">   1  \xAF n");
}

TEST_F(BrowseTest, SlashFindsTheNextRecordHoldingTheTextAndGoesRound) {
  const struct {
    std::vector<std::string> keys;
    int cursor;
    std::string message;  // row 24
  } cases[] = {
      {{"/", "paris", "Enter"}, 6, "FOUND IN CITY"},                 // P25, any letter case
      {{"/", "PARIS", "Enter", "/", "Enter"}, 11, "FOUND IN CITY"},  // the same text again: P20
      {{"End", "/", "P30", "Enter"}, 1, "FOUND IN NAME"},  // round from the last to the first
      {{"/", "07", "Enter"}, 24, "FOUND IN NAME"},         // P07 before its ZIP# 07
      {{"/", "07", "Enter", "/", "Enter"}, 24, "FOUND IN ZIP#"},  // the next match, same record
      {{"/", "P3", "Enter"}, 1, "FOUND IN NAME"},  // only the record under the cursor holds it
      {{"Down", "/", "ROME", "Enter"}, 2, "NOT FOUND: ROME"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.keys[1]);
    const KalidorRun run = browse(each.keys);
    EXPECT_NE(trimmed_row(run.screen(), 1).find("RECORD " + std::to_string(each.cursor) + " OF"),
              std::string::npos)
        << trimmed_row(run.screen(), 1);
    EXPECT_EQ(trimmed_row(run.screen(), 24), each.message);
  }
}

TEST_F(BrowseTest, F8MarksTheRecordUnderTheCursorDeletedAfterTheQuestion) {
  // The three runs work on the same files, so the refused one has to come before the one that
  // writes.
  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  KalidorRun asked = browse({"Down", "F8"});
  EXPECT_EQ(trimmed_row(asked.screen(), 24), "MARK RECORD 2 DELETED? (Y/N)");

  // A key that is neither answer sounds one tone and leaves the question open; the "n" then ends
  // it without a write.
  KalidorRun refused = browse({"Down", "F8", "x", "n"});
  EXPECT_EQ(refused.terminal->tones.size(), 1u);
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), data);
  EXPECT_EQ(trimmed_row(refused.screen(), 4), ">   2  P29                  LONDON          29");

  KalidorRun marked = browse({"Down", "F8", "y"});
  EXPECT_EQ(trimmed_row(marked.screen(), 24), "RECORD 2 IS MARKED DELETED");
  EXPECT_EQ(trimmed_row(marked.screen(), 4), ">   2* //////////////////// LONDON          29");
  // Data record 29, the one at position 2, and nothing else.
  std::string expected = data;
  // A record is 20 + 15 + 5 bytes and a carriage return, 41 in all, so data record 29 starts at
  // byte 28 * 41 = 1148. Only its NAME field is overwritten; the city and the number stay.
  expected.replace(28 * 41, 20, std::string(20, '/'));
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), expected);
  EXPECT_EQ(command({"check", "MAIL"}).status, 0);
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

TEST_F(BrowseTest, AMarkAfterAnotherProgramChangedTheIndexIsRefused) {
  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  // The index is sorted by another program while the browse shows the old order.
  KalidorRun run = start({"B:MAIL", 0}, keys({"F6", "F8", "y"}), [&](ScriptedTerminal&, int taken) {
    // Two keys taken means F6 and F8: the question is on the screen and the "y" is still to come.
    // The sort puts P01 at position 1, where the table shows P30, so carrying on would mark the
    // wrong person.
    if (taken == 2) {
      EXPECT_EQ(command({"sort", "MAIL", "NAME"}).status, 0);
    }
  });
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T MARK RECORD 1 OF B:MAIL");
  EXPECT_EQ(trimmed_row(run.screen(), 2),
            "B:MAIL WAS CHANGED BY ANOTHER PROGRAM: RECORD 1 IS NO LONGER THE ONE SHOWN");
  // The copy dates from before the sort, so this also shows that sorting rewrites the index and
  // not the data.
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), data);
}

TEST_F(BrowseTest, ADataFileCutShortWhileBrowsingReadsAsBlankRecords) {
  // Another program cuts the data file to five records once the table is drawn.
  KalidorRun run = start(
      {"B:MAIL", 0}, keys({"F6", "/", "P2", "Enter", "End"}), [&](ScriptedTerminal&, int taken) {
        if (taken == 1) {
          // 205 bytes are five records of 41. The index keeps its 30 entries, so 25 of them now
          // name records beyond the end of the data.
          fixture_.write_file('B', "MAIL.DTA", fixture_.read_file('B', "MAIL.DTA").substr(0, 205));
        }
      });
  EXPECT_TRUE(run.script_ended);
  // Only data records 1 to 5 are left: the search finds P02 (position 29), the rest is blank.
  EXPECT_EQ(trimmed_row(run.screen(), 23), ">  30  P01                  LONDON          01");
  EXPECT_EQ(trimmed_row(run.screen(), 22), "   29  P02                  LONDON          02");
  // After End the top is position 10, data record 21, which is gone: its row shows the position
  // alone.
  EXPECT_EQ(trimmed_row(run.screen(), 3), "   10");
}

// A file system that notes the length of every read asked of it.
class NotedReads : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    lengths.push_back(count);
    return inner_.read(handle, offset, count, out);
  }
  std::vector<size_t> lengths;
};

TEST_F(BrowseTest, TheRecordsOfAScreenComeInOneReadAndThoseCutOffReadBlank) {
  NotedReads reads(*fs_);
  fs_ = &reads;
  // The reads of whole data records, in records (the header's and the index's are longer or
  // shorter).
  const auto record = static_cast<size_t>(people_header().data_length);
  const auto records_read = [&] {
    std::vector<size_t> counts;
    for (size_t length : reads.lengths) {
      if (length % record == 0 && length <= 30 * record) counts.push_back(length / record);
    }
    return counts;
  };
  // The first screen shows data records 30 to 10; PageDown then the last nine (9 to 1), of which
  // another program has left only 5 to 1 in the data file.
  const KalidorRun run =
      start({"B:MAIL", 0}, keys({"F6", "PageDown"}), [&](ScriptedTerminal&, int taken) {
        if (taken != 1) return;
        EXPECT_EQ(records_read(), std::vector<size_t>{21});
        fixture_.write_file('B', "MAIL.DTA",
                            fixture_.read_file('B', "MAIL.DTA").substr(0, 5 * record));
      });
  fs_ = &files::real_file_system();
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(records_read(), (std::vector<size_t>{21, 9}));
  EXPECT_EQ(trimmed_row(run.screen(), 3), "   10  P21                  LONDON          21");
  EXPECT_EQ(trimmed_row(run.screen(), 15), ">  22");
  EXPECT_EQ(trimmed_row(run.screen(), 18), "   25");
  EXPECT_EQ(trimmed_row(run.screen(), 19), "   26  P05                  PARIS           05");
  EXPECT_EQ(trimmed_row(run.screen(), 23), "   30  P01                  LONDON          01");
}

TEST_F(BrowseTest, EscGoesBackToTheMenuAndADatabaseWithoutIndexIsRefused) {
  KalidorRun back = browse({"Down", "Esc"});
  EXPECT_EQ(trimmed_row(back.screen(), 1), std::string(29, ' ') + "KALIDOR");
  // Header and data are copied without the index, so the missing index is the only reason to
  // refuse.
  fixture_.write_file('B', "NOINX.HDR", fixture_.read_file('B', "MAIL.HDR"));
  fixture_.write_file('B', "NOINX.DTA", fixture_.read_file('B', "MAIL.DTA"));
  KalidorRun refused = start({"B:NOINX", 0}, keys({"F6"}));
  EXPECT_EQ(trimmed_row(refused.screen(), 1), "CAN'T BROWSE B:NOINX");
  EXPECT_EQ(trimmed_row(refused.screen(), 2), "B:NOINX HAS NO INDEX YET: PRESS F4 TO BUILD IT");
  write_database("EMPTY", people_header(), {});
  // With no record under the cursor F8 has nothing to ask about: it sounds a tone.
  KalidorRun empty = start({"B:EMPTY", 0}, keys({"F6", "F8"}));
  EXPECT_NE(trimmed_row(empty.screen(), 1).find("NO RECORDS"), std::string::npos);
  EXPECT_EQ(empty.terminal->tones.size(), 1u);
}

class TakeTest : public ScreenTest {
 protected:
  // TORVALK's purge result on drive A: a header and a data file of two end markers, no index.
  void write_purge_result(const std::string& name, const Records& records) {
    // The empty order does not matter here, because the index bytes are never written to the
    // drive.
    const DatabaseBytes bytes = database_bytes(people_header(), records, {});
    fixture_.write_file('A', name + ".HDR", bytes.header);
    fixture_.write_file('A', name + ".DTA", bytes.data + database::data_end_marker(41));
  }
};

TEST_F(TakeTest, F7BringsADatabaseFromDriveAAndAsksBeforeItReplacesOne) {
  write_mail();
  write_purge_result("MAIL", {{"ADAMS", "ROME", "7"}});
  KalidorRun listed = start({"", 0}, keys({"F7"}));
  EXPECT_EQ(trimmed_row(listed.screen(), 1), "TAKE A DATABASE FROM DRIVE A");
  EXPECT_EQ(trimmed_row(listed.screen(), 3), "MAIL    .HDR");

  const auto before = snapshot(fixture_.root);
  KalidorRun kept = start({"", 0}, keys({"F7", "MAIL", "Enter", "Enter", "x", "n"}));
  EXPECT_EQ(kept.terminal->tones.size(), 1u);
  EXPECT_EQ(snapshot(fixture_.root), before);

  KalidorRun taken = start({"", 0}, keys({"F7", "MAIL", "Enter", "Enter", "y"}));
  EXPECT_EQ(trimmed_row(taken.screen(), 1), "A:MAIL IS NOW B:MAIL: 1 RECORD, ITS INDEX BUILT");
  EXPECT_EQ(fixture_.list('A'), std::vector<std::string>{});
  EXPECT_EQ(records_of("MAIL", people_header()), (Records{{"ADAMS", "ROME", "7"}}));
  EXPECT_TRUE(vesprano_opens("MAIL"));

  // Under another name nothing is in the way, and the taken database is the chosen one.
  write_purge_result("NEW", {{"BAKER", "OSLO", "8"}});
  KalidorRun wrong_drive = start({"", 0}, keys({"F7", "B:MAIL", "Enter"}));
  EXPECT_EQ(trimmed_row(wrong_drive.screen(), 6), "THAT IS NO NAME ON DRIVE A");
  KalidorRun renamed = start({"", 0}, keys({"F7", "A:NEW", "Enter", "COPY", "Enter", "x"}));
  EXPECT_EQ(trimmed_row(renamed.screen(), 3), "        DATABASE: B:COPY");
  EXPECT_EQ(trimmed_row(renamed.screen(), 4), "        3 FIELDS, 1 RECORD");
  // Nothing left on drive A: there is nothing to take.
  KalidorRun nothing = start({"", 0}, keys({"F7"}));
  EXPECT_EQ(trimmed_row(nothing.screen(), 2), "CAN'T FIND A HEADER FILE");
}

TEST_F(TakeTest, ADatabaseOnDriveAIsChosenWithItsDriveAndVespranoIsToldToWait) {
  write_purge_result("RESULT", {{"ADAMS", "ROME", "7"}});
  install_program("vesprano");
  KalidorRun run = start({"", 0}, keys({"F2", "A:RESULT", "Enter", "F4", "x"}));
  EXPECT_EQ(trimmed_row(run.screen(), 3), "        DATABASE: A:RESULT");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "        3 FIELDS, 1 RECORD");
  EXPECT_TRUE(fixture_.file_exists('A', "RESULT.INX"));
  KalidorRun refused = start({"", 0}, keys({"F2", "A:RESULT", "Enter", "F9"}));
  EXPECT_EQ(trimmed_row(refused.screen(), 1),
            "A:RESULT IS ON DRIVE A: VESPRANO OPENS DATABASES ON DRIVE B");
  EXPECT_TRUE(refused.script_ended);
}

}  // namespace
}  // namespace testing_support
