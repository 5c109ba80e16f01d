// SPDX-License-Identifier: MIT
// The record copy loop in purge mode and the finish: deleted records left out, the rest
// renumbered in index order, two end markers and nothing behind them, the header copied byte for
// byte, an old index of the new name removed, everything durable before the finish message, and
// the hand-back with the source's name.

#include <gtest/gtest.h>

#include <filesystem>

#include "console/keys.h"
#include "split/steps.h"
#include "tests/split/split_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/numbered.h"
#include "tests/support/recording_file_system.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

const handoff::SharedVariables kPurgeMail{"MAIL", 2};

// A text file as the file services leave it: the bytes, then bytes 26 to the end of the unit.
std::string text_file_bytes(const std::string& text) {
  std::string bytes = text;
  bytes.resize((text.size() / 128 + 1) * 128, '\x1a');
  return bytes;
}

class CopyLoopTest : public TorvalkTest {
 protected:
  // Five people; the second and the fourth in data order are deleted.
  std::vector<std::vector<std::string>> five_people() {
    return {{"ADAMS", "BOSTON", "1"},
            {std::string(20, '/'), "GONE", "2"},
            {"CLARK", "DENVER", "3"},
            {std::string(20, '/'), "GONE TOO", "4"},
            {"EVANS", "FRESNO", "5"}};
  }

  // The new data file that holds `records` (in this order) and the two end markers.
  static std::string new_data(const database::FieldList& header,
                              const std::vector<std::vector<std::string>>& records) {
    std::string bytes;
    for (const auto& values : records) bytes += record_bytes(header, values);
    const std::string marker = database::data_end_marker(header.data_length);
    return bytes + marker + marker;
  }
};

TEST_F(CopyLoopTest, PurgeCopiesEveryRecordNotDeletedInIndexOrderRenumbered) {
  const auto people = five_people();
  const struct {
    std::vector<int> index_order;
    std::vector<int> copied;  // data record numbers, in the order of the new data file
  } cases[] = {
      {{1, 2, 3, 4, 5}, {1, 3, 5}},
      {{5, 4, 3, 2, 1}, {5, 3, 1}},
      {{3, 1, 3, 2}, {3, 1, 3}},  // a record the index lists twice is copied twice
      {{2, 4}, {}},               // every record deleted
      {{}, {}},                   // no record at all
  };
  // Blocks of one record, of two and a part, and the program's own (one block holds them all).
  const int r = people_header().data_length;
  for (const size_t block : {static_cast<size_t>(r), static_cast<size_t>(2 * r + 1), size_t{0}})
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.index_order) + " in blocks of " +
                   std::to_string(block));
      block_bytes_ = block;
      empty_drive('A');
      if (c.index_order.empty()) {
        write_database("MAIL", people_header(), {});
      } else {
        write_database("MAIL", people_header(), people, c.index_order);
      }
      const auto before_b = snapshot(fixture_.folder('B'));
      TorvalkRun run = start(kPurgeMail, keys({"x", "NEW", "Enter", "x"}));
      EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
      EXPECT_EQ(run.outcome.program, "vesprano");
      EXPECT_EQ(run.outcome.database_name, "B:MAIL");
      EXPECT_EQ(run.outcome.operation_mode, 2);
      std::vector<std::vector<std::string>> expected;
      for (int number : c.copied) expected.push_back(people[number - 1]);
      EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"), new_data(people_header(), expected));
      EXPECT_EQ(fixture_.read_file('A', "NEW.HDR"),
                text_file_bytes(database::header_file_text(people_header())));
      EXPECT_EQ(fixture_.list('A'), (std::vector<std::string>{"NEW.DTA", "NEW.HDR"}));
      EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
      EXPECT_EQ(run.program->copy.records_written, static_cast<int>(c.copied.size()));
    }
}

TEST_F(CopyLoopTest, OnlyAFieldOneOfSlashesInEveryPositionIsDeleted) {
  const database::FieldList header = database::make_field_list({"CODE", "NOTE"}, {4, 3});
  const std::vector<std::vector<std::string>> records = {
      {"////", "del"},      {"///A", "one"}, {"/   ", "two"}, {"    ", "thr"},
      {"\xb0\xff//", "hi"}, {"//", "cut"},  // "//" is stored as "//" and two blanks
  };
  write_database("MAIL", header, records);
  TorvalkRun run = start(kPurgeMail, keys({"x", "NEW", "Enter", "x"}));
  EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"),
            new_data(header, {records.begin() + 1, records.end()}));
}

TEST_F(CopyLoopTest, ProgressLineAndFinishMessageThenTheHandBackAfterAKey) {
  write_mail();
  for (float mode : {2.0f, 1.0f}) {
    SCOPED_TRACE(mode);
    empty_drive('A');
    const std::string word = mode == 2 ? "DELETEING FROM" : "";
    auto script =
        mode == 2 ? keys({"x", "NEW", "Enter", "x"})
                  : keys({"x", "NEW", "Enter", "NAME", "Enter", "A", "Enter", "Z", "Enter", "x"});
    TorvalkRun run =
        start({"MAIL", mode}, script, [](ScriptedTerminal& t) { t.keep_screens = true; });
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
    const console::Screen& last = run.terminal->screens_at_wait.back();
    EXPECT_EQ(shown_rows(last), "12|" + std::string(34, ' ') + word + " B:MAIL\n" + "14|FINISHED " +
                                    word +
                                    " B:MAIL MOVE THE DISK IN DRIVE A TO DRIVE B.\n"
                                    "16|PUT THE KALIDOR DISK BACK INTO DRIVE A.\n"
                                    "18|PRESS ANY KEY WHEN READY\n");
    EXPECT_EQ(last.cursor_row, 19);
    EXPECT_EQ(last.cursor_column, 1);
  }
}

// The header copy holds every byte before the header's end: its last byte or its first byte 26.
TEST_F(CopyLoopTest, HeaderIsCopiedUpToItsEnd) {
  const std::string headers[] = {
      "NAME\r\n20\r\n", "NAME\r\n20\r\n\x1aLEFT OVER",
      "NAME\r\n 20 \r\nCITY\r\n15",  // the last width line without its line end
  };
  for (const std::string& header : headers) {
    SCOPED_TRACE(::testing::PrintToString(header));
    empty_drive('A');
    fixture_.write_file('B', "MAIL.HDR", header);
    fixture_.write_file('B', "MAIL.INX", database::index_end_marker(8));
    fixture_.write_file('B', "MAIL.DTA", "");
    TorvalkRun run = start(kPurgeMail, keys({"x", "NEW", "Enter", "x"}));
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
    EXPECT_EQ(fixture_.read_file('A', "NEW.HDR"),
              text_file_bytes(header.substr(0, header.find('\x1a'))));
  }
}

// Replacing a database on drive A leaves nothing of it: no old record behind the end markers,
// no old index naming records that are gone.
TEST_F(CopyLoopTest, AReplacedDatabaseLeavesNothingBehind) {
  write_mail();
  fixture_.write_file('A', "NEW.DTA", std::string(50 * 41, 'O'));
  fixture_.write_file('A', "NEW.INX", std::string(30 * 10, 'I'));
  fixture_.write_file('A', "NEW.HDR", "OLD\r\n40\r\n");
  TorvalkRun run = start(kPurgeMail, keys({"x", "NEW", "Enter", "y", "Enter", "x"}));
  EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"),
            new_data(people_header(), {{"SMITH", "LONDON", "12345"},
                                       {"JONES", "PARIS", "75001"},
                                       {"BROWN", "ROME", "00100"}}));
  EXPECT_EQ(fixture_.list('A'), (std::vector<std::string>{"NEW.DTA", "NEW.HDR"}));
  EXPECT_EQ(fixture_.read_file('A', "NEW.HDR"),
            text_file_bytes(database::header_file_text(people_header())));
}

// What the finish message promises is on the disk when it is shown: both new files synced after
// their last write, the data file before the header is written, and drive A's folder synced after
// the files were made. The old index was removed, durably, before the first write of the new data
// file.
TEST_F(CopyLoopTest, TheNewDatabaseIsDurableBeforeTheFinishMessage) {
  write_mail();
  fixture_.write_file('A', "NEW.INX", "old index");
  RecordingFileSystem recording(files::real_file_system());
  fs_ = &recording;
  using Kind = RecordingFileSystem::Kind;
  std::vector<RecordingFileSystem::Event> at_message;
  TorvalkRun run = start(kPurgeMail, keys({"x", "NEW", "Enter", "y", "Enter", "x"}),
                         [&](ScriptedTerminal& terminal) {
                           terminal.on_wait = [&](int taken) {
                             if (taken == 5) at_message = recording.events;
                           };
                         });
  EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
  recording.events = at_message;
  const int data_written = recording.last(Kind::kWrite, "/A/NEW.DTA");
  const int data_synced = recording.last(Kind::kSync, "/A/NEW.DTA");
  const int header_made = recording.first(Kind::kWrite, "/A/NEW.HDR");
  const int header_written = recording.last(Kind::kWrite, "/A/NEW.HDR");
  const int header_synced = recording.last(Kind::kSync, "/A/NEW.HDR");
  const int index_removed = recording.last(Kind::kRemove, "/A/NEW.INX");
  const int folder_synced = recording.last(Kind::kSyncFolder, "/A");
  ASSERT_GE(data_written, 0);
  ASSERT_GE(header_written, 0);
  EXPECT_GT(data_synced, data_written);
  EXPECT_GT(header_made, data_synced);
  EXPECT_GT(header_synced, header_written);
  const int first_data_write = recording.first(Kind::kWrite, "/A/NEW.DTA");
  const int removal_synced = recording.first(Kind::kSyncFolder, "/A");
  ASSERT_GE(index_removed, 0);
  EXPECT_GT(removal_synced, index_removed);
  EXPECT_LT(removal_synced, first_data_write);
  EXPECT_GT(folder_synced, header_synced);
}

// The source is only read: a write-protected drive B is split and purged as any other. Only a
// missing index, which the copy creates empty, needs a drive that can be written.
TEST_F(CopyLoopTest, AWriteProtectedDriveBIsSplitAndPurged) {
  const auto people = five_people();
  const struct {
    const char* what;
    float mode;
    std::vector<console::Key> script;
    bool index_missing;
    std::vector<int> copied;  // data record numbers; empty with index_missing
  } cases[] = {
      {"purge", 2, keys({"x", "NEW", "Enter", "x"}), false, {1, 3, 5}},
      {"split",
       1,
       keys({"x", "NEW", "Enter", "NAME", "Enter", "B", "Enter", "D", "Enter", "x"}),
       false,
       {3}},
      {"purge without an index", 2, keys({"x", "NEW", "Enter", "x"}), true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    empty_drive('B');
    write_database("MAIL", people_header(), people);
    if (c.index_missing) std::filesystem::remove(fixture_.path('B', "MAIL.INX"));
    const auto before_b = snapshot(fixture_.folder('B'));
    files::FaultyFileSystem protected_b(files::real_file_system());
    protected_b.write_protect(fixture_.folder('B'));
    fs_ = &protected_b;
    TorvalkRun run = start({"MAIL", c.mode}, c.script);
    fs_ = &files::real_file_system();
    EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
    if (c.index_missing) {
      EXPECT_EQ(run.outcome.kind, StopKind::kErrorReport);
      EXPECT_EQ(run.outcome.error_number, 70);
      EXPECT_EQ(run.outcome.step_number, split::step::kOpenIndex);
      continue;
    }
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver) << screen_dump(run.screen());
    std::vector<std::vector<std::string>> expected;
    for (int number : c.copied) expected.push_back(people[number - 1]);
    EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"), new_data(people_header(), expected));
  }
}

// A purge reads each byte of the source's data file once, in few reads: in runs along an index in
// the data file's order, and the whole file at once along an index in any other order.
TEST_F(CopyLoopTest, APurgeReadsTheDataFileOnceInRunsOrWhole) {
  std::vector<std::vector<std::string>> people;
  for (int k = 1; k <= 3000; ++k) people.push_back({numbered("P", k), "TOWN", "1"});
  std::vector<int> reversed;
  for (int k = 3000; k >= 1; --k) reversed.push_back(k);
  const struct {
    const char* what;
    std::vector<int> index_order;
    int most_reads;
  } cases[] = {
      {"in order", {}, 8},
      {"the other way round", reversed, 2},  // the first record, then the whole file
  };
  const uint64_t data_bytes = 3001 * 41;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    write_database("MAIL", people_header(), people, c.index_order);
    RecordingFileSystem recording(files::real_file_system());
    fs_ = &recording;
    TorvalkRun run = start(kPurgeMail, keys({"x", "NEW", "Enter", "x"}));
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
    EXPECT_EQ(run.program->copy.records_written, 3000);
    EXPECT_LE(recording.read_offsets("B/MAIL.DTA").size(), static_cast<size_t>(c.most_reads));
    EXPECT_LE(recording.bytes_read("B/MAIL.DTA"), data_bytes + 41);
  }
}

}  // namespace
}  // namespace testing_support
