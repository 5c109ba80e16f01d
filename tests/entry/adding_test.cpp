// SPDX-License-Identifier: MIT
// Add mode: the record entry loop with every exit reason, blank fill and the confirmation, the
// bytes a save writes, and the guarantee that every state the files pass through loads.

#include <gtest/gtest.h>

#include <map>

#include "console/keys.h"
#include "database/consistency.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/numbered.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;
using Record = std::vector<std::string>;

constexpr int kBeepHertz = 800;
const handoff::SharedVariables kMail{"MAIL", 1};
// MAIL as write_mail leaves it; its last record, BROWN, is the previous record after start-up.
const std::vector<Record> kMailRecords = {
    {"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}};

int beeps(const ScriptedTerminal& terminal) {
  int count = 0;
  for (const auto& tone : terminal.tones) count += tone.hertz == kBeepHertz;
  return count;
}

class AddingTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    write_mail();
  }

  std::string index() const { return read_file(path_b("MAIL.INX")); }
  std::string data() const { return read_file(path_b("MAIL.DTA")); }

  // The index and data files after `records` are saved at positions `first`, `first` + 1, ... and
  // add mode is left, written in the plain order through the file services: at each position the
  // index entry, then the data record; the end markers once, behind the last. The files are put
  // back as they were.
  std::pair<std::string, std::string> plain_order_result(int first,
                                                         const std::vector<Record>& records) {
    const std::string old_index = index();
    const std::string old_data = data();
    const database::FieldList header = people_header();
    files::OpenFiles f = fixture_.open_files(files::real_file_system());
    files::open_record(f, 1, "B:MAIL.INX", 10);
    files::open_record(f, 2, "B:MAIL.DTA", 41);
    int position = first;
    for (const Record& values : records) {
      Record fitted;
      for (int i = 0; i < 3; ++i)
        fitted.push_back(database::fit_to_width(values[i], header.widths[i]));
      files::write_items(f, 1, {console::text_item(database::build_index_entry(fitted, position))});
      files::write_record(f, 1, float(position));
      files::write_items(f, 2, {console::text_item(database::build_data_record(header, values))});
      files::write_record(f, 2, float(position));
      ++position;
    }
    files::write_items(f, 1, {console::text_item(database::index_end_marker(10))});
    files::write_record(f, 1, float(position));
    files::write_items(f, 2, {console::text_item(database::data_end_marker(41))});
    files::write_record(f, 2, float(position));
    files::close_all(f);
    std::pair<std::string, std::string> result{index(), data()};
    write_file(path_b("MAIL.INX"), old_index);
    write_file(path_b("MAIL.DTA"), old_data);
    return result;
  }

  // Records 1 to n-1 of MAIL's files and their end markers at n, checked against `records`.
  void expect_database(const std::vector<Record>& records) {
    const database::Consistency check =
        database::check_consistency(people_header(), index(), data());
    EXPECT_TRUE(check.consistent) << (check.problems.empty() ? "" : check.problems[0]);
    ASSERT_EQ(check.end_position, int(records.size()) + 1);
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(data().substr(i * 41, 41), database::build_data_record(people_header(), records[i]))
          << "record " << i + 1;
    }
  }
};

TEST_F(AddingTest, SavedRecordsAreTheBytesOfThePlainOrder) {
  const std::vector<Record> added = {{"ADAMS", "OSLO", "0150"}, {"BAKER", "", ""}};
  const auto script = keys({"F1", "ADAMS", "Enter", "OSLO", "Enter", "0150", "Enter", "Y", "BAKER",
                            "Esc", "y", "F10", "y"});
  struct Case {
    const char* what;
    std::string behind;  // bytes behind both end markers before the run
  };
  for (const Case& c : {Case{"files ending at their end markers", ""},
                        Case{"old records behind the end markers", std::string(300, 'J')}}) {
    SCOPED_TRACE(c.what);
    write_mail();
    write_file(path_b("MAIL.INX"), index() + c.behind);
    write_file(path_b("MAIL.DTA"), data() + c.behind);
    const auto [plain_index, plain_data] = plain_order_result(4, added);
    VespranoRun run = start(kMail, script);
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
    EXPECT_EQ(index(), plain_index);
    EXPECT_EQ(data(), plain_data);
    EXPECT_EQ(run.program->end_position, 6);
    EXPECT_EQ(run.program->current_position, 6);
  }
}

// Snapshots of the three files after every single write of add mode, each loaded by start-up.
TEST_F(AddingTest, DatabaseLoadsAfterEverySingleWrite) {
  RecordingFileSystem recording(files::real_file_system());
  std::vector<std::pair<std::string, std::string>> states;
  recording.after_write = [&] { states.emplace_back(index(), data()); };
  fs_ = &recording;
  start(kMail, keys({"F1", "ADAMS", "Esc", "Y", "BAKER", "Esc", "Y", "F10", "y"}));
  fs_ = &files::real_file_system();
  ASSERT_GE(states.size(), 8u);

  const std::vector<Record> all = {
      kMailRecords[0], kMailRecords[1], kMailRecords[2], {"ADAMS", "", ""}, {"BAKER", "", ""}};
  write_file(path_b("SNAP.HDR"), read_file(path_b("MAIL.HDR")));
  int last_end = 4;
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE("after write " + std::to_string(i + 1));
    write_file(path_b("SNAP.INX"), states[i].first);
    write_file(path_b("SNAP.DTA"), states[i].second);
    VespranoRun run = start({"SNAP", 1}, {});
    ASSERT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU")
        << screen_dump(run.screen());
    // Records are only ever added, one at a time, and each is whole.
    const int end = int(run.program->end_position);
    EXPECT_TRUE(end == last_end || end == last_end + 1) << end;
    last_end = end;
    for (int k = 1; k < end; ++k) {
      const std::string entry = states[i].first.substr(size_t(k - 1) * 10, 10);
      EXPECT_EQ(entry.substr(6), "000" + std::to_string(k));
      EXPECT_EQ(states[i].second.substr(size_t(k - 1) * 41, 41),
                database::build_data_record(people_header(), all[size_t(k - 1)]));
    }
  }
  EXPECT_EQ(last_end, 6);
}

TEST_F(AddingTest, ConfirmedRecordIsDurableBeforeTheNextForm) {
  using Kind = RecordingFileSystem::Kind;
  RecordingFileSystem recording(files::real_file_system());
  fs_ = &recording;
  size_t events_at_next_form = 0;
  const auto script = keys({"F1", "ADAMS", "Esc", "Y", "x"});
  const int taken_at_next_form = int(script.size()) - 1;  // all but the "x" typed there
  VespranoRun run = start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
    terminal.on_wait = [&](int taken) {
      if (taken == taken_at_next_form) events_at_next_form = recording.events.size();
    };
  });
  fs_ = &files::real_file_system();
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO ADDING RECORD # 5");
  std::vector<RecordingFileSystem::Event> saved = recording.events;
  saved.resize(events_at_next_form);
  std::erase_if(saved,
                [](const auto& e) { return e.kind != Kind::kWrite && e.kind != Kind::kSync; });
  ASSERT_FALSE(saved.empty());
  // The commit is the index entry over the old index end marker at position 4 (offset 30).
  size_t commit = saved.size();
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i].kind == Kind::kWrite && saved[i].path.ends_with("/MAIL.INX") &&
        saved[i].offset == 30) {
      commit = i;
    }
  }
  ASSERT_LT(commit, saved.size());
  EXPECT_EQ(index().substr(30, 10), "AD    0004");
  // Every write has been followed by a sync of its file before the commit (for the writes before
  // it) and before the next form (for the commit).
  for (size_t i = 0; i < saved.size(); ++i) {
    if (saved[i].kind != Kind::kWrite) continue;
    const size_t limit = i < commit ? commit : saved.size();
    bool synced = false;
    for (size_t j = i + 1; j < limit; ++j) {
      synced |= saved[j].kind == Kind::kSync && saved[j].path == saved[i].path;
    }
    EXPECT_TRUE(synced) << "write " << i << " to " << saved[i].path << " not synced in time";
  }
}

// Each record saved in add mode, counted at the file-system seam from its "Y" to the next empty
// form: the data record and the data end marker behind it in one write, the entry behind a "\"
// and the index end marker behind it in another, a sync of each file, then the write of the entry
// that commits the record and a sync of the index, all in one writing moment (its lock taken and
// let go once). Nothing else: no length asked, nothing opened or listed, no sync of a file that
// was not written since its last one, and no write that asks the file's length (one more call
// each): the lengths are kept from start-up. The same for a save whose writes start inside both
// files and grow them past their last unit as for one that stays within them.
TEST_F(AddingTest, EachSaveInAddModeMakesThreeWritesAndThreeSyncs) {
  // Eleven records, the files in whole units as the programs leave them: the entry and marker
  // of record 12 reach past the index's 128 bytes, its record and marker past the data's 512.
  std::vector<Record> records;
  for (int i = 1; i <= 11; ++i) records.push_back({numbered("P", i), "", ""});
  write_database("MAIL", people_header(), records);
  write_file(path_b("MAIL.INX"), index() + std::string(128 - index().size(), '\0'));
  write_file(path_b("MAIL.DTA"), data() + std::string(512 - data().size(), '\0'));
  CountingFileSystem counting(files::real_file_system());
  fs_ = &counting;
  const auto script = keys({"F1", "ADAMS", "Esc", "Y", "BAKER", "Esc", "Y", "x"});
  const std::vector<int> at_confirmations = {7, 14};  // keys taken before each "Y"
  struct Moment {
    std::map<std::string, int> calls;
    size_t index_bytes = 0;
    size_t data_bytes = 0;
  };
  std::vector<Moment> before;
  std::vector<Moment> after;
  VespranoRun run = start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
    terminal.on_wait = [&](int taken) {
      for (int at : at_confirmations) {
        if (taken == at) before.push_back({counting.calls(), index().size(), data().size()});
        if (taken == at + 1) after.push_back({counting.calls(), index().size(), data().size()});
      }
    };
  });
  fs_ = &files::real_file_system();
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO ADDING RECORD # 14");
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  const auto units = [](size_t bytes) { return (bytes + 127) / 128; };
  EXPECT_GT(units(after[0].index_bytes), units(before[0].index_bytes));
  EXPECT_GT(units(after[0].data_bytes), units(before[0].data_bytes));
  EXPECT_EQ(after[1].index_bytes, before[1].index_bytes);
  EXPECT_EQ(after[1].data_bytes, before[1].data_bytes);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "the save that grows both files" : "the save within them");
    std::map<std::string, int> made;
    for (const auto& [kind, count] : after[i].calls) {
      const int was = before[i].calls.contains(kind) ? before[i].calls.at(kind) : 0;
      if (count > was) made[kind] = count - was;
    }
    EXPECT_EQ(
        made,
        (std::map<std::string, int>{
            {"lock_range", 1}, {"sync", 3}, {"unlock_range", 1}, {"write_knowing_length", 3}}));
  }
  records.push_back({"ADAMS", "", ""});
  records.push_back({"BAKER", "", ""});
  expect_database(records);
}

TEST_F(AddingTest, RecordEntryLoopFollowsTheExitReasons) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    std::vector<Record> saved;  // records 4 on; empty when nothing is saved
    int cursor_row;             // where the script leaves the cursor
    int cursor_column;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"Enter on every field, then Y",
       keys({"F1", "Enter", "Enter", "Enter", "Y"}),
       {{"", "", ""}},
       3,
       14,
       0},
      {"Up on field 1 beeps and stays", keys({"F1", "Up", "Q"}), {}, 3, 15, 1},
      {"Esc on field 2 fills the rest with blanks",
       keys({"F1", "ZED", "Enter", "Esc", "Y"}),
       {{"ZED", "", ""}},
       3,
       14,
       0},
      {"Down moves on like Enter",
       keys({"F1", "Down", "LIMA", "Esc", "Y"}),
       {{"", "LIMA", ""}},
       3,
       14,
       0},
      {"Home goes back to field 1",
       keys({"F1", "Enter", "Enter", "Home", "A", "Esc", "Y"}),
       {{"A", "", ""}},
       3,
       14,
       0},
      {"F1 on field 3 copies it; Enter keeps it",
       keys({"F1", "Down", "Down", "F1", "Enter", "Y"}),
       {{"", "", "00100"}},
       3,
       14,
       0},
      {"F2 copies the whole record and goes to field 1",
       keys({"F1", "End", "F2", "Esc", "Y"}),
       {{"BROWN", "ROME", "00100"}},
       3,
       14,
       0},
      {"F2, then a field changed",
       keys({"F1", "F2", "Down", "OSLO", "Esc", "Y"}),
       {{"BROWN", "OSLO", "00100"}},
       3,
       14,
       0},
      {"confirmation N restarts at field 1 with the values kept",
       keys({"F1", "ZED", "Esc", "N", "Down", "Esc", "Y"}),
       {{"ZED", "", ""}},
       3,
       14,
       0},
      {"other answers beep and ask again",
       keys({"F1", "Esc", "x", "Enter", "Y"}),
       {{"", "", ""}},
       3,
       14,
       2},
      {"F10 N edits the same field again",
       keys({"F1", "ZED", "F10", "n", "Q", "Esc", "Y"}),
       {{"QED", "", ""}},
       3,
       14,
       0},
      {"two records in a row",
       keys({"F1", "ONE", "Esc", "Y", "TWO", "Esc", "Y"}),
       {{"ONE", "", ""}, {"TWO", "", ""}},
       3,
       14,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_mail();
    VespranoRun run = start(kMail, c.script);
    EXPECT_TRUE(run.script_ended);
    std::vector<Record> all = kMailRecords;
    all.insert(all.end(), c.saved.begin(), c.saved.end());
    expect_database(all);
    EXPECT_EQ(run.screen().cursor_row, c.cursor_row);
    EXPECT_EQ(run.screen().cursor_column, c.cursor_column);
    EXPECT_EQ(beeps(*run.terminal), c.beeps);
    // The form waits for the next record, one position on for every record saved.
    EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO ADDING RECORD # " +
                                                std::to_string(4 + c.saved.size()));
  }
}

TEST_F(AddingTest, ConfirmationStandsOnRow24AfterTheLastField) {
  VespranoRun run = start(kMail, keys({"F1", "End", "Enter"}));
  EXPECT_EQ(row_of(run.screen(), 24).substr(9, 31), "Are all fields correct? (Y/N)  ");
  EXPECT_EQ(run.screen().cursor_column, 40);
  run = start(kMail, keys({"F1", "End", "Enter", "N"}));
  EXPECT_EQ(trimmed_row(run.screen(), 24), "");
}

TEST_F(AddingTest, ConfirmationNKeepsTheValuesOnTheFormAndInTheEntryValues) {
  VespranoRun run = start(kMail, keys({"F1", "ZED", "Enter", "PARIS", "Esc", "N"}));
  EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         ZED");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "CITY         PARIS");
  EXPECT_EQ(run.program->entry_values, (Record{database::fit_to_width("ZED", 20),
                                               database::fit_to_width("PARIS", 15), "     "}));
  EXPECT_EQ(run.screen().cursor_row, 3);
  EXPECT_EQ(run.screen().cursor_column, 14);
}

TEST_F(AddingTest, QuitWritesOnlyTheEndMarkersWhereTheyStood) {
  const std::string old_index = index();
  const std::string old_data = data();
  VespranoRun run = start(kMail, keys({"F1", "ZED", "Enter", "ROME", "F10", "y"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
  EXPECT_EQ(index(), old_index);
  EXPECT_EQ(data(), old_data);
  EXPECT_EQ(run.program->end_position, 4);
}

TEST_F(AddingTest, FieldOneBeginningWithBackslashIsNeverSaved) {
  const std::string old_data = data();
  VespranoRun run = start(kMail, keys({"F1", "\\AB", "Esc", "Y"}));
  EXPECT_EQ(row_of(run.screen(), 1).substr(4, 18), "CAN'T BEGIN WITH \\");
  EXPECT_EQ(beeps(*run.terminal), 1);
  EXPECT_EQ(run.screen().cursor_row, 3);  // field 1 again
  EXPECT_EQ(run.screen().cursor_column, 14);
  EXPECT_EQ(data(), old_data);
  // The first key clears the message; the corrected record is saved.
  run = start(kMail, keys({"F1", "\\AB", "Esc", "Y", "X", "Esc", "Y"}));
  EXPECT_EQ(row_of(run.screen(), 1).substr(4, 18), std::string(18, ' '));
  std::vector<Record> all = kMailRecords;
  all.push_back({"XAB", "", ""});
  expect_database(all);
}

TEST_F(AddingTest, IndexEntryHoldsKeysAndFourDigits) {
  struct Case {
    const char* what;
    int records_before;
    std::string entry;  // of the record added
  };
  const database::FieldList header = database::make_field_list({"C", "NAME"}, {1, 4});
  for (const Case& c : {Case{"a field of width 1 keeps a blank", 6, "X AB0007"},
                        Case{"four digits without leading zeros", 1233, "X AB1234"}}) {
    SCOPED_TRACE(c.what);
    write_database("KEYS", header, std::vector<Record>(size_t(c.records_before), {"q", "qq"}));
    start({"KEYS", 1}, keys({"F1", "X", "Enter", "AB", "Enter", "Y"}));
    const std::string bytes = read_file(path_b("KEYS.INX"));
    EXPECT_EQ(bytes.substr(size_t(c.records_before) * 8, 8), c.entry);
    EXPECT_EQ(read_file(path_b("KEYS.DTA")).substr(size_t(c.records_before) * 6, 6), "XAB  \r");
  }
}

// The index names data records by four digits: a database of 9999 records takes no more.
TEST_F(AddingTest, FullDatabaseTakesNoMoreRecords) {
  const database::FieldList header = database::make_field_list({"N"}, {1});
  write_database("BIG", header, std::vector<Record>(9999, {"b"}));
  const auto before = snapshot(fixture_.folder('B'));
  VespranoRun run = start({"BIG", 1}, keys({"F1"}));
  EXPECT_EQ(row_of(run.screen(), 24).substr(9, 30), "DATABASE IS FULL (press enter)");
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
  run = start({"BIG", 1}, keys({"F1", "anything", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 23), std::string(9, ' ') + "WHICH ONE?");
  EXPECT_EQ(trimmed_row(run.screen(), 24), "");
  EXPECT_EQ(snapshot(fixture_.folder('B')), before);

  // The record that fills it is saved and loads at once, then the same answer and back to the
  // menu.
  write_database("BIG", header, std::vector<Record>(9998, {"b"}));
  run = start({"BIG", 1}, keys({"F1", "z", "Esc", "Y"}));
  EXPECT_EQ(row_of(run.screen(), 24).substr(9, 30), "DATABASE IS FULL (press enter)");
  const database::Consistency check = database::check_consistency(
      header, read_file(path_b("BIG.INX")), read_file(path_b("BIG.DTA")));
  EXPECT_TRUE(check.consistent);
  EXPECT_EQ(check.end_position, 10000);
  write_database("BIG", header, std::vector<Record>(9998, {"b"}));
  run = start({"BIG", 1}, keys({"F1", "z", "Esc", "Y", "Enter"}));
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
  EXPECT_EQ(run.program->end_position, 10000);
  EXPECT_EQ(read_file(path_b("BIG.INX")).substr(9998 * 6, 6), "z 9999");
}

}  // namespace
}  // namespace testing_support
