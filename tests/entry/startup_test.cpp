// SPDX-License-Identifier: MIT
// Start-up on a database handed over by name: loading the header, opening the files, finding the
// end marker and loading the previous record, and the ways that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "console/keys.h"
#include "database/consistency.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;

class VespranoStartupTest : public EntryTest {
 protected:
  // Record k of BIG: a name, a city and a zip that tell the records apart.
  static std::vector<std::string> big_record(int k) {
    return {"PERSON " + std::to_string(k), "TOWN " + std::to_string(k % 7), std::to_string(k)};
  }
  // The database BIG of `count` records on drive B, index in data order.
  void write_big(int count) {
    std::vector<std::vector<std::string>> records;
    for (int k = 1; k <= count; ++k) records.push_back(big_record(k));
    write_database("BIG", people_header(), records);
  }
};

TEST_F(VespranoStartupTest, HandedNameOpensAtOnceWithOrWithoutDrivePrefix) {
  write_mail();
  for (const char* name : {"MAIL", "A:MAIL", "B:MAIL", "b:MAIL"}) {
    SCOPED_TRACE(name);
    VespranoRun run = start({name, 1}, {});
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(run.outcome.database_name, "B:MAIL");
    EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
    const entry::Vesprano& v = *run.program;
    EXPECT_EQ(v.fields.count, 3);
    EXPECT_EQ(v.fields.names, (std::vector<std::string>{"NAME", "CITY", "ZIP#"}));
    EXPECT_EQ(v.fields.widths, (std::vector<int>{20, 15, 5}));
    EXPECT_EQ(v.fields.index_length, 10);
    EXPECT_EQ(v.fields.data_length, 41);
    EXPECT_EQ(v.end_position, 4);
    EXPECT_EQ(v.current_position, 4);
    EXPECT_EQ(v.previous_record,
              (std::vector<std::string>{database::fit_to_width("BROWN", 20),
                                        database::fit_to_width("ROME", 15), "00100"}));
  }
}

TEST_F(VespranoStartupTest, PreviousRecordIsTheOneTheLastIndexEntryNames) {
  // Index order 3, 1, 2: the last entry names data record 2.
  write_database("MAIL", people_header(),
                 {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"}},
                 {3, 1, 2});
  VespranoRun run = start({"MAIL", 2}, {});
  EXPECT_EQ(run.program->data_record_number, 2);
  EXPECT_EQ(run.program->previous_record[0], database::fit_to_width("JONES", 20));
  EXPECT_EQ(run.program->end_position, 4);
}

TEST_F(VespranoStartupTest, EmptyDatabaseOpensWithABlankPreviousRecord) {
  write_database("NEW", people_header(), {});
  VespranoRun run = start({"NEW", 1}, {});
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(run.program->end_position, 1);
  EXPECT_EQ(run.program->previous_record,
            (std::vector<std::string>{std::string(20, ' '), std::string(15, ' '), "     "}));
  EXPECT_EQ(trimmed_row(run.screen(), 23), std::string(9, ' ') + "WHICH ONE?");
}

TEST_F(VespranoStartupTest, WideRecordsLoad) {
  // R = 601, past the old 507-byte limit.
  const database::FieldList header = database::make_field_list(
      {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, std::vector<int>(10, 60));
  std::vector<std::string> record(10, std::string(60, 'x'));
  write_database("WIDE", header, {record, record});
  VespranoRun run = start({"WIDE", 1}, {});
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(run.program->fields.data_length, 601);
  EXPECT_EQ(run.program->end_position, 3);
}

// Failures at start-up that end the program through the exit path with a message.
TEST_F(VespranoStartupTest, BrokenDatabasesEndWithTheirMessage) {
  const std::string hdr_missing = "Can't find HDR file in drive B";
  const std::string no_data = "Can't find data in drive B";
  const std::string mail_hdr = database::header_file_text(people_header());
  struct Case {
    const char* what;
    std::function<void(EntryTest&)> damage;
    std::string message;
  };
  auto replace = [this](const std::string& file, const std::string& bytes) {
    write_file(path_b(file), bytes);
  };
  const std::vector<Case> cases = {
      {"missing header file", [&](EntryTest&) { std::filesystem::remove(path_b("MAIL.HDR")); },
       hdr_missing},
      {"missing data file", [&](EntryTest&) { std::filesystem::remove(path_b("MAIL.DTA")); },
       no_data},
      {"missing index file", [&](EntryTest&) { std::filesystem::remove(path_b("MAIL.INX")); },
       no_data},
      {"data file shorter than the index",
       [&](EntryTest&) {
         std::string data = read_file(path_b("MAIL.DTA"));
         replace("MAIL.DTA", data.substr(0, 41 * 3));
       },
       no_data},
      {"empty line after the last width",
       [&](EntryTest&) { replace("MAIL.HDR", mail_hdr + "\r\n"); }, no_data},
      {"no width line after the last name",
       [&](EntryTest&) { replace("MAIL.HDR", mail_hdr + "PHONE\r\n"); }, no_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_mail();
    c.damage(*this);
    VespranoRun run = start({"MAIL", 1}, {});
    EXPECT_EQ(run.outcome.kind, StopKind::kEnded);
    EXPECT_EQ(run.outcome.message, c.message);
    EXPECT_NE(run.outcome.exit_status, 0);
    EXPECT_EQ(trimmed_row(run.screen(), 1), "");  // the exit path clears the screen at once
    for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
  }
}

TEST_F(VespranoStartupTest, HeaderEndingInByte26OrWithoutLineEndLoads) {
  const std::string hdr = database::header_file_text(people_header());
  for (const std::string& bytes :
       {hdr + "\x1a", hdr + "\x1a" + "JUNK\r\n9\r\n", hdr.substr(0, hdr.size() - 2)}) {
    write_mail();
    write_file(path_b("MAIL.HDR"), bytes);
    VespranoRun run = start({"MAIL", 1}, {});
    EXPECT_TRUE(run.script_ended) << run.outcome.message;
    EXPECT_EQ(run.program->fields.count, 3);
  }
}

TEST_F(VespranoStartupTest, HeadersTheFormCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::vector<int> widths;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"one field of 66", {66}, false},
      {"one field of 67", {67}, true},
      {"21 fields of 66", std::vector<int>(21, 66), false},
      {"22 fields of 26", std::vector<int>(22, 26), false},
      {"22 fields, one of 27",
       [] {
         auto w = std::vector<int>(22, 5);
         w[21] = 27;
         return w;
       }(),
       true},
      {"42 fields", std::vector<int>(42, 1), false},
      {"43 fields", std::vector<int>(43, 1), true},
      {"a width of 0", {10, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (size_t i = 0; i < c.widths.size(); ++i) names.push_back('F' + std::to_string(i));
    write_database("FORM", database::make_field_list(names, c.widths), {});
    VespranoRun run = start({"FORM", 1}, {});
    if (c.refused) {
      EXPECT_EQ(run.outcome.kind, StopKind::kEnded);
      EXPECT_NE(run.outcome.exit_status, 0);
      EXPECT_NE(run.outcome.message.find("Can't use HDR file in drive B"), std::string::npos);
    } else {
      EXPECT_TRUE(run.script_ended) << run.outcome.message;
    }
  }
  // A width that is no whole number.
  write_file(path_b("FORM.HDR"), "NAME\r\n2.5\r\n");
  VespranoRun run = start({"FORM", 1}, {});
  EXPECT_NE(run.outcome.message.find("Can't use HDR file"), std::string::npos);
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

// Start-up reads the index it walks in blocks, not an entry at a time, and asks each file's size
// no more than twice (the data file's to bound the walk, and each file's once for the saves that
// follow): for 3000 records a read and a size call per entry would be 3000 of each.
TEST_F(VespranoStartupTest, BigDatabaseOpensInAFewBlockReads) {
  constexpr int kRecords = 3000;
  write_big(kRecords);
  const uint64_t index_bytes = read_file(path_b("BIG.INX")).size();
  RecordingFileSystem recording(files::real_file_system());
  fs_ = &recording;
  VespranoRun run = start({"BIG", 1}, {});
  fs_ = &files::real_file_system();
  ASSERT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
  EXPECT_EQ(run.program->end_position, kRecords + 1);
  EXPECT_EQ(run.program->previous_record[0], database::fit_to_width("PERSON 3000", 20));
  EXPECT_EQ(run.program->previous_record[2], "3000 ");
  // Blocks that double from one entry: about log2(3000) = 12 of them hold the whole index.
  EXPECT_LE(recording.read_offsets("/BIG.INX").size(), 16u);
  EXPECT_LE(recording.bytes_read("/BIG.INX"), 2 * index_bytes);
  // The data file is read for the last record only, and its reread is served from that read.
  EXPECT_EQ(recording.read_offsets("/BIG.DTA"), std::vector<uint64_t>{41 * (kRecords - 1)});
  EXPECT_LE(recording.size_calls("/BIG.INX"), 1);
  EXPECT_LE(recording.size_calls("/BIG.DTA"), 2);
}

// Start-up's reading ahead ends with start-up: after it every read reaches the file, one record
// at a time (the last record shown again is read from the file, not from what start-up read), and a
// record added afterwards reaches both files and reads back from them.
TEST_F(VespranoStartupTest, ReadsAndWritesAfterStartupReachTheFiles) {
  constexpr int kRecords = 300;  // the whole index lies in the blocks start-up read
  write_big(kRecords);
  RecordingFileSystem recording(files::real_file_system());
  fs_ = &recording;
  size_t events_at_menu = 0;
  const auto script = testing_support::keys({"F4", "#", "300", "Enter", "Enter", "F1", "ADAMS",
                                             "Esc", "Y", "F10", "y", "F4", "#", "301", "Enter"});
  VespranoRun run = start_prepared({"BIG", 1}, script, [&](ScriptedTerminal& terminal) {
    terminal.on_wait = [&](int taken) {
      if (taken == 0) events_at_menu = recording.events.size();
    };
  });
  fs_ = &files::real_file_system();
  ASSERT_GT(events_at_menu, 0u);
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(24, ' ') + "VESPRANO DISPLAYING RECORD # 301")
      << screen_dump(run.screen());
  EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         ADAMS");
  std::vector<std::pair<std::string, uint64_t>> reads;  // file name and offset
  for (size_t i = events_at_menu; i < recording.events.size(); ++i) {
    const RecordingFileSystem::Event& e = recording.events[i];
    if (e.kind != RecordingFileSystem::Kind::kRead) continue;
    reads.emplace_back(std::filesystem::path(e.path).filename().string(), e.offset);
    EXPECT_LE(e.bytes, 41u) << "read " << i << " of " << e.path << " at " << e.offset;
  }
  using Read = std::pair<std::string, uint64_t>;
  const auto has = [&](const Read& read) {
    return std::find(reads.begin(), reads.end(), read) != reads.end();
  };
  EXPECT_TRUE(has(Read{"BIG.INX", 10 * (kRecords - 1)}));  // record 300 shown
  EXPECT_TRUE(has(Read{"BIG.DTA", 41 * (kRecords - 1)}));
  EXPECT_TRUE(has(Read{"BIG.INX", 10 * kRecords}));  // record 301 shown
  EXPECT_TRUE(has(Read{"BIG.DTA", 41 * kRecords}));
  const std::string index = read_file(path_b("BIG.INX"));
  const std::string data = read_file(path_b("BIG.DTA"));
  const database::Consistency check = database::check_consistency(people_header(), index, data);
  EXPECT_TRUE(check.consistent) << (check.problems.empty() ? "" : check.problems[0]);
  EXPECT_EQ(check.end_position, kRecords + 2);
  EXPECT_EQ(index.substr(10 * kRecords, 10), "AD    0301");
  EXPECT_EQ(data.substr(41 * kRecords, 41),
            database::build_data_record(people_header(), {"ADAMS", "", ""}));
  EXPECT_EQ(index.substr(10 * (kRecords + 1), 10), database::index_end_marker(10));
  EXPECT_EQ(data.substr(41 * (kRecords + 1), 41), database::data_end_marker(41));
}

// A replace of the database that a stopped program left is finished before anything is read,
// and a screen says so until a key is pressed; the listing never shows the replace's files.
TEST_F(VespranoStartupTest, AReplaceAStoppedProgramLeftIsFinishedAndToldBeforeTheMenu) {
  write_mail();
  leave_committed_replace("MAIL", people_header(), {{"NEW", "ONE", "9"}}, 1);
  VespranoRun run =
      start_prepared({"", 0}, keys({"MAIL", "Enter", "Enter"}),
                     [](ScriptedTerminal& terminal) { terminal.keep_screens = true; });
  EXPECT_TRUE(run.script_ended);
  const std::vector<console::Screen>& screens = run.terminal->screens_at_wait;
  ASSERT_GE(screens.size(), 3u);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_of(screens[0], row).find("REPLACING"), std::string::npos) << row;
  }
  const console::Screen& told = screens[screens.size() - 2];
  EXPECT_EQ(trimmed_row(told, 1),
            "B:MAIL: an interrupted replace was finished: the new database is in "
            "place");
  EXPECT_EQ(trimmed_row(told, 3), "Press any key to go on");
  EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
  EXPECT_EQ(run.program->previous_record[0], database::fit_to_width("NEW", 20));
  EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
}

}  // namespace
}  // namespace testing_support
