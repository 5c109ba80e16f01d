// SPDX-License-Identifier: MIT
// The browse as a table browser: going to a record, the current row and the record view, the
// search in the PC letters' cases with its match shown, a field edited and saved as VESPRANO's
// modify mode saves it, the view sorted or filtered, the keys that end or leave it, the browse of
// the command line, and a change by another program shown without a key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "files/drives.h"
#include "tests/manager/screen_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/held_lock.h"
#include "tests/support/numbered.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

constexpr uint8_t kReverse = 0x70;
constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kMatch = 0x0F;

// Ten people P01 .. P10, every third in PARIS; shown in reverse data order.
Records ten() {
  Records records;
  for (int i = 1; i <= 10; ++i) {
    records.push_back(
        {numbered(i < 10 ? "P0" : "P", i), i % 3 == 0 ? "PARIS" : "LONDON", std::to_string(i * 7)});
  }
  return records;
}

class BrowseViewTest : public ScreenTest {
 protected:
  void SetUp() override { write_ten(); }
  void write_ten() {
    write_database("MAIL", people_header(), ten(), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  }
  KalidorRun browse(std::initializer_list<std::string_view> words) {
    std::vector<console::Key> script = keys({"F6"});
    const std::vector<console::Key> more = keys(words);
    script.insert(script.end(), more.begin(), more.end());
    return start({"B:MAIL", 0}, script);
  }
  // The same, the keys' names (or texts) in a list.
  KalidorRun browse_words(const std::vector<std::string>& words) {
    std::vector<console::Key> script = keys({"F6"});
    for (const std::string& word : words) {
      const std::vector<console::Key> key = keys({word});
      script.insert(script.end(), key.begin(), key.end());
    }
    return start({"B:MAIL", 0}, script);
  }
  std::string title(const KalidorRun& run) { return trimmed_row(run.screen(), 1); }
  bool says(const KalidorRun& run, const std::string& text) {
    return title(run).find(text) != std::string::npos;
  }
  std::string drive_b() const { return files::drive_folder(drives_, 'B'); }
};

TEST_F(BrowseViewTest, HashOrColonGoesToARecordAndAPositionOutsideIsRefusedInWords) {
  const struct {
    std::vector<std::string> keys;
    int record;           // the current record afterwards
    std::string message;  // row 24
  } cases[] = {
      {{"#", "7", "Enter"}, 7, ""},
      {{":", "10", "Enter"}, 10, ""},
      {{"#", "11", "Enter"}, 1, "THERE IS NO RECORD 11: RECORDS 1 TO 10"},
      {{"Down", "#", "0", "Enter"}, 2, "THERE IS NO RECORD 0: RECORDS 1 TO 10"},
      {{"#", "SEVEN", "Enter"}, 1, "THERE IS NO RECORD SEVEN: RECORDS 1 TO 10"},
      {{"#", "2.5", "Enter"}, 1, "THERE IS NO RECORD 2.5: RECORDS 1 TO 10"},
  };
  for (const auto& each : cases) {
    const KalidorRun run = browse_words(each.keys);
    SCOPED_TRACE(each.keys[1]);
    EXPECT_TRUE(says(run, "RECORD " + std::to_string(each.record) + " OF 10")) << title(run);
    EXPECT_EQ(trimmed_row(run.screen(), 24), each.message);
    EXPECT_EQ(run.terminal->tones.size(), each.message.empty() ? 0u : 1u);
  }
  // A record hidden by the filter is said to be so.
  ASSERT_EQ(command({"delete", "MAIL", "4"}).status, 0);
  const KalidorRun hidden = browse({"h", "#", "4", "Enter"});
  EXPECT_EQ(trimmed_row(hidden.screen(), 24), "RECORD 4 IS MARKED DELETED AND HIDDEN: H SHOWS IT");
}

TEST_F(BrowseViewTest, TheCurrentRowIsInReverseVideoAndTheRestPlain) {
  const KalidorRun run = browse({"Down", "Down"});
  for (int column = 1; column <= 79; ++column) {
    ASSERT_EQ(run.screen().at(5, column).attribute, kReverse) << column;
    ASSERT_EQ(run.screen().at(4, column).attribute, kNormal) << column;
    ASSERT_EQ(run.screen().at(6, column).attribute, kNormal) << column;
  }
  EXPECT_EQ(trimmed_row(run.screen(), 5).substr(0, 10), ">   3  P08");
  // The menu after the browse is plain again.
  const KalidorRun back = browse({"Down", "Esc"});
  for (const console::Cell& cell : back.screen().cells) ASSERT_EQ(cell.attribute, kNormal);
}

TEST_F(BrowseViewTest, EnterShowsTheRecordOneFieldARowAndPageKeysStepThroughTheView) {
  const KalidorRun shown = browse({"Down", "Enter"});
  EXPECT_EQ(title(shown), "RECORD 2 OF 10  B:MAIL");
  EXPECT_EQ(trimmed_row(shown.screen(), 2), "  # FIELD          WIDTH VALUE");
  EXPECT_EQ(trimmed_row(shown.screen(), 3), "  1 NAME              20 P09");
  EXPECT_EQ(trimmed_row(shown.screen(), 4), "  2 CITY              15 PARIS");
  EXPECT_EQ(trimmed_row(shown.screen(), 5), "  3 ZIP#               5 63");
  const KalidorRun next = browse({"Down", "Enter", "PageDown", "PageDown"});
  EXPECT_EQ(title(next), "RECORD 4 OF 10  B:MAIL");
  const KalidorRun first = browse({"Enter", "PageUp"});
  EXPECT_EQ(title(first), "RECORD 1 OF 10  B:MAIL");
  EXPECT_EQ(trimmed_row(first.screen(), 24), "THE FIRST RECORD SHOWN");
  EXPECT_EQ(first.terminal->tones.size(), 1u);
  // Esc goes back to the table, on the record the view came to.
  const KalidorRun back = browse({"Enter", "PageDown", "PageDown", "Esc"});
  EXPECT_TRUE(says(back, "RECORD 3 OF 10")) << title(back);
  EXPECT_EQ(trimmed_row(back.screen(), 2), "     # NAME                 CITY            ZIP#");
  // A deleted record says so; a value wider than its row goes on below.
  ASSERT_EQ(command({"delete", "MAIL", "1"}).status, 0);
  EXPECT_EQ(title(browse({"Enter"})), "RECORD 1 OF 10  B:MAIL  MARKED DELETED");
  const database::FieldList wide = database::make_field_list({"LONG"}, {60});
  write_database("WIDE", wide, {{std::string(53, 'a') + "bbbbbbb"}});
  const KalidorRun long_value = start({"B:WIDE", 0}, keys({"F6", "Enter"}));
  EXPECT_EQ(trimmed_row(long_value.screen(), 3),
            "  1 LONG              60 " + std::string(53, 'a') + "b");
  EXPECT_EQ(trimmed_row(long_value.screen(), 4), std::string(25, ' ') + "bbbbbb");
}

TEST_F(BrowseViewTest, TheSearchIgnoresTheCaseOfThePcLettersAndShowsItsMatch) {
  // É (144) and é (130), Ü (154) and ü (129), Ñ (165) and ñ (164), Ç (128) and ç (135), ...
  write_database("PC", people_header(),
                 {{"ANNA", "ROME", "1"},
                  {"B\x90LA", "\x90RD", "2"},
                  {"CARL",
                   "M\x9A"
                   "NCHEN",
                   "3"},
                  {"DORA",
                   "CORU\xA5"
                   "A",
                   "4"},
                  {"EMIL", "ALEN\x80ON", "5"},
                  {"FRED",
                   "\x8F"
                   "RHUS \x92"
                   "R\x99",
                   "6"}});
  const struct {
    std::string typed;
    int record;
    int column;  // the first cell of the match
  } cases[] = {
      {"\x82rd", 2, 29},      // érd finds ÉRD in CITY
      {"m\x81nchen", 3, 29},  // münchen
      {"coru\xa4"
       "a",
       4, 29},
      {"alen\x87on", 5, 29},
      {"\x86rhus", 6, 29},
      {"\x91r\x94", 6, 35},  // ærö after "ÅRHUS "
      {"b\x82la", 2, 8},
  };
  for (const auto& each : cases) {
    std::vector<console::Key> script = keys({"F6", "/"});
    const std::vector<console::Key> text = typed(each.typed);
    script.insert(script.end(), text.begin(), text.end());
    script.push_back(keys({"Enter"})[0]);
    const KalidorRun run = start({"B:PC", 0}, script);
    SCOPED_TRACE(each.record);
    EXPECT_TRUE(says(run, "RECORD " + std::to_string(each.record) + " OF 6")) << title(run);
    const int row = 2 + each.record;
    const int length = static_cast<int>(each.typed.size());
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(run.screen().at(row, each.column + i).attribute, kMatch);
    EXPECT_EQ(run.screen().at(row, each.column + length).attribute, kReverse);
  }
  // A character the search cannot take is said, and nothing is searched.
  const KalidorRun refused = start({"B:PC", 0}, keys({"F6", "/", "RO", "Ctrl-A", "Enter"}));
  EXPECT_EQ(trimmed_row(refused.screen(), 24), "THE SEARCH CAN'T TAKE THE CONTROL CHARACTER ^A");
  EXPECT_TRUE(says(refused, "RECORD 1 OF 6"));
  EXPECT_EQ(refused.terminal->tones.size(), 1u);
  // A typed character the PC cannot show, which the terminal refused, is said too.
  KalidorRun euro = start({"B:PC", 0}, keys({"F6", "/", "RO", "Enter"}),
                          [](ScriptedTerminal& terminal, int taken) {
                            if (taken == 2) terminal.refused_before[3] = 0x20AC;
                          });
  EXPECT_EQ(trimmed_row(euro.screen(), 24),
            "THE SEARCH CAN'T TAKE U+20AC (NO PC FORM): NOTHING WAS SEARCHED");
  EXPECT_TRUE(says(euro, "RECORD 1 OF 6"));
  // One refused before the search is not the search's.
  KalidorRun before = start({"B:PC", 0}, keys({"F6", "/", "ROME", "Enter"}),
                            [](ScriptedTerminal& terminal, int taken) {
                              if (taken == 0) terminal.refused_before[1] = 0x20AC;
                            });
  EXPECT_EQ(trimmed_row(before.screen(), 24), "FOUND IN CITY");
}

TEST_F(BrowseViewTest, AMatchInAColumnOffTheScreenScrollsTheViewToIt) {
  const database::FieldList wide =
      database::make_field_list({"FIRST", "SECOND", "THIRD"}, {40, 30, 26});
  write_database("WIDE", wide, {{"a", "b", "c"}, {"a", "b", std::string(20, ' ') + "needle"}});
  const KalidorRun run = start({"B:WIDE", 0}, keys({"F6", "/", "NEEDLE", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 2).substr(0, 13), "     # SECOND");
  EXPECT_TRUE(says(run, "RECORD 2 OF 2"));
  EXPECT_EQ(run.screen().at(4, 39 + 20).attribute, kMatch);
  EXPECT_EQ(run.screen().at(4, 39 + 20).code, 'n');
}

TEST_F(BrowseViewTest, F2SavesTheFieldAsVespranosModifyModeWouldWriteIt) {
  // VESPRANO: modify, record 2, the second field typed over, Esc and Y.
  run_vesprano(drives_, *fs_, {"B:MAIL", 1},
               keys({"F2", "#", "2", "Enter", "Enter", "OSLO", "Esc", "y", "Enter"}));
  const std::string vesprano_index = fixture_.read_file('B', "MAIL.INX");
  const std::string vesprano_data = fixture_.read_file('B', "MAIL.DTA");
  write_ten();
  const std::string before = fixture_.read_file('B', "MAIL.DTA");
  ASSERT_NE(before, vesprano_data);
  // The browse: record 2, the second column, F2, the same typing, Enter and Y.
  const KalidorRun run = browse({"Down", "Right", "F2", "OSLO", "Enter", "y"});
  EXPECT_EQ(trimmed_row(run.screen(), 24), "RECORD 2 IS SAVED");
  EXPECT_EQ(trimmed_row(run.screen(), 4).substr(0, 33), ">   2  P09                  OSLOS");
  EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), vesprano_index);
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), vesprano_data);
  EXPECT_EQ(command({"check", "MAIL"}).status, 0);
}

TEST_F(BrowseViewTest, EscAtAQuestionOrAQuitInTheEditorChangesNothing) {
  const auto before = snapshot(fixture_.root);
  const struct {
    std::vector<std::string> keys;
    std::string message;
  } cases[] = {
      {{"F2", "X", "Enter", "Esc"}, "RECORD 1 IS UNCHANGED"},
      {{"F2", "X", "F10", "y"}, "RECORD 1 IS UNCHANGED"},
      {{"F2", "X", "F10", "Esc"}, "RECORD 1 IS UNCHANGED"},
      {{"Down", "F8", "Esc"}, ""},
      {{"Down", "F8", "n"}, ""},
  };
  for (const auto& each : cases) {
    const KalidorRun run = browse_words(each.keys);
    EXPECT_EQ(trimmed_row(run.screen(), 24), each.message) << each.keys.back();
    EXPECT_EQ(snapshot(fixture_.root), before) << each.keys.back();
    EXPECT_TRUE(run.script_ended);
  }
  // N at the confirmation edits the field again, the typing kept.
  const KalidorRun again = browse({"F2", "X", "Enter", "n"});
  EXPECT_EQ(trimmed_row(again.screen(), 3).substr(0, 10), ">   1  X10");
  EXPECT_TRUE(again.screen().cursor_visible);
  EXPECT_EQ(snapshot(fixture_.root), before);
}

TEST_F(BrowseViewTest, F2KeepsTheFieldEditorsRulesAndWhoHoldsTheDatabaseIsTold) {
  // A numeric field takes no letter, and a full one no more.
  const KalidorRun numeric = browse({"End", "Right", "Right", "F2", "A"});
  EXPECT_EQ(trimmed_row(numeric.screen(), 24).substr(0, 15), "MUST BE NUMERIC");
  EXPECT_EQ(numeric.terminal->tones.size(), 1u);
  const KalidorRun full = browse({"Right", "Right", "F2", "123456"});
  EXPECT_EQ(trimmed_row(full.screen(), 24).substr(0, 8), "TOO LONG");
  // While it is edited, the field stands whole from the first column after the position.
  EXPECT_EQ(trimmed_row(full.screen(), 3), ">   1  12345");
  // Another program holds the database (a reader here): F2 says so before anything is typed.
  const HeldLock other(drive_b(), "MAIL.DTA", files::LockKind::kShared);
  const KalidorRun held = browse({"F2"});
  EXPECT_EQ(trimmed_row(held.screen(), 1), "CAN'T CHANGE RECORD 1 OF B:MAIL");
  EXPECT_EQ(trimmed_row(held.screen(), 2), "B:MAIL IS IN USE BY ANOTHER PROGRAM");
}

TEST_F(BrowseViewTest, ASaveThatFailsIsShownAndLeavesTheFilesAsTheyWere) {
  const auto before = snapshot(fixture_.root);
  files::FaultyFileSystem faulty(files::real_file_system());
  fs_ = &faulty;
  // The first write (the index entry) passes; the second (the data record) fails.
  const KalidorRun run = start(
      {"B:MAIL", 0}, keys({"F6", "F2", "Z", "Enter", "y"}), [&](ScriptedTerminal&, int taken) {
        if (taken == 4) faulty.fail(files::FsOperation::kWrite, 2, files::Fault::kMediaError);
      });
  fs_ = &files::real_file_system();
  EXPECT_EQ(trimmed_row(run.screen(), 1), "CAN'T CHANGE RECORD 1 OF B:MAIL");
  EXPECT_NE(trimmed_row(run.screen(), 2).find(" IN LINE 186"), std::string::npos)
      << screen_dump(run.screen());
  EXPECT_EQ(snapshot(fixture_.root), before);
}

TEST_F(BrowseViewTest, F8OnADeletedRecordSaysSo) {
  ASSERT_EQ(command({"delete", "MAIL", "2"}).status, 0);
  const auto before = snapshot(fixture_.root);
  const KalidorRun run = browse({"Down", "F8"});
  EXPECT_EQ(trimmed_row(run.screen(), 24), "RECORD 2 IS MARKED DELETED ALREADY");
  EXPECT_EQ(run.terminal->tones.size(), 1u);
  EXPECT_EQ(snapshot(fixture_.root), before);
}

TEST_F(BrowseViewTest, SSortsTheViewAndHHidesDeletedRecordsWithoutChangingTheDatabase) {
  ASSERT_EQ(command({"delete", "MAIL", "3"}).status, 0);
  const auto before = snapshot(fixture_.root);
  const struct {
    std::vector<std::string> keys;
    std::string title_has;
    std::vector<std::string> rows;  // rows 3, 4, 5 up to the name
  } cases[] = {
      {{}, "BROWSE B:MAIL ", {">   1  P10", "    2  P09", "    3* ///"}},
      {{"s"}, "BY NAME UP", {"    3* ///", "   10  P01", "    9  P02"}},
      {{"s", "s"}, "BY NAME DOWN", {">   1  P10", "    2  P09", "    4  P07"}},
      // The numbers of a numeric field by value: 7 before 14 (as text "7" would come last).
      {{"Right", "Right", "s"}, "BY ZIP# UP", {"   10  P01", "    9  P02", "    8  P03"}},
      {{"h"}, "DELETED HIDDEN (9 SHOWN)", {">   1  P10", "    2  P09", "    4  P07"}},
      {{"h", "h"}, "BROWSE B:MAIL ", {">   1  P10", "    2  P09", "    3* ///"}},
  };
  for (const auto& each : cases) {
    const KalidorRun run = browse_words(each.keys);
    SCOPED_TRACE(each.title_has);
    EXPECT_TRUE(says(run, each.title_has)) << title(run);
    for (size_t i = 0; i < each.rows.size(); ++i) {
      EXPECT_EQ(trimmed_row(run.screen(), 3 + static_cast<int>(i)).substr(0, 10), each.rows[i]);
    }
  }
  EXPECT_EQ(snapshot(fixture_.root), before);
}

TEST_F(BrowseViewTest, CtrlCEndsKalidorAndF10AsksQuitAsTheMenuDoes) {
  const KalidorRun broken = browse({"Down", "Ctrl-C"});
  EXPECT_EQ(broken.outcome.kind, program::StopKind::kBreak);
  EXPECT_NE(screen_dump(broken.screen()).find("*Break*"), std::string::npos);
  const KalidorRun ended = browse({"F10", "y", "Enter"});
  EXPECT_EQ(ended.outcome.kind, program::StopKind::kEnded);
  EXPECT_EQ(ended.outcome.exit_status, 0);
  const KalidorRun kept = browse({"Down", "F10", "n", "Enter"});
  EXPECT_TRUE(kept.script_ended);
  EXPECT_TRUE(says(kept, "RECORD 2 OF 10")) << title(kept);
  EXPECT_EQ(trimmed_row(kept.screen(), 3).substr(0, 10), "    1  P10");
}

TEST_F(BrowseViewTest, TheCommandLinesBrowseIsTheWholeRunAndEscEndsIt) {
  const auto browse_only = [&](const std::string& name, std::vector<console::Key> script) {
    return run_in_process(
        &manager::run_kalidor, drives_, *fs_, {"", 0}, std::move(script),
        RunSetup<manager::Kalidor>{.adjust = [&](manager::Kalidor& k) { k.browse_only = name; }});
  };
  const KalidorRun shown = browse_only("MAIL", keys({"Down"}));
  EXPECT_TRUE(says(shown, "RECORD 2 OF 10"));
  const KalidorRun broken = browse_only("MAIL", keys({"Ctrl-C"}));
  EXPECT_EQ(broken.outcome.kind, program::StopKind::kBreak);
  const KalidorRun ended = browse_only("mail", keys({"Esc"}));
  EXPECT_EQ(ended.outcome.kind, program::StopKind::kEnded);
  EXPECT_EQ(ended.outcome.exit_status, 0);
  const KalidorRun missing = browse_only("NONE", keys({"x"}));
  EXPECT_EQ(missing.outcome.exit_status, 1);
  EXPECT_EQ(missing.outcome.message, "kalidor: browse: B:NONE could not be browsed");
  const KalidorRun wrong = browse_only("TOO.LONG.NAME", keys({"x"}));
  EXPECT_EQ(wrong.outcome.exit_status, 1);
  EXPECT_EQ(trimmed_row(wrong.screen(), 1), "CAN'T BROWSE TOO.LONG.NAME");
  // The command line's own words for a browse with more than a name.
  EXPECT_EQ(command({"browse", "MAIL", "--wait"}).status, 1);
  EXPECT_EQ(command({"browse"}).status, 2);
}

TEST_F(BrowseViewTest, AChangeByAnotherProgramIsShownWithoutAKey) {
  const struct {
    std::vector<std::string> command;
    int row;
    std::string shown;  // the row's start once the change is seen
  } cases[] = {
      {{"delete", "MAIL", "3"}, 5, "    3* ///"},
      {{"sort", "MAIL", "NAME"}, 3, ">   1  P01"},
  };
  for (const auto& each : cases) {
    write_ten();
    KalidorRun run = start({"B:MAIL", 0}, keys({"F6"}), [&](ScriptedTerminal&, int taken) {
      if (taken == 1) {
        EXPECT_EQ(command(each.command).status, 0);
      }
    });
    EXPECT_TRUE(run.script_ended);
    EXPECT_GE(run.terminal->input_wakes, 1) << each.command[0];
    EXPECT_EQ(trimmed_row(run.screen(), each.row).substr(0, 10), each.shown) << each.command[0];
  }
  // While nothing changes, the wait is for keys alone.
  const KalidorRun quiet = browse({"Down", "Down", "Up"});
  EXPECT_EQ(quiet.terminal->input_wakes, 0);
}

}  // namespace
}  // namespace testing_support
