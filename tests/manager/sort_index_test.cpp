// SPDX-License-Identifier: MIT
// Sorting and indexing: text order, stability, the data file left byte for byte, refusals that
// change nothing, and a kill or a failure at every step of writing the new index leaving a
// database that loads with the old index or the new one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "manager/operations/operations.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/stopping_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

const Records kPeople = {
    {"bob", "ONE", "1"},        {"Bob", "TWO", "2"},    {"alice", "THREE", "3"},
    {" zed", "FOUR", "4"},      {"Bob", "FIVE", "5"},   {"ALICE", "SIX", "6"},
    {"SMITHSON", "SEVEN", "7"}, {"SMIT", "EIGHT", "8"}, {"SMITH", "NINE", "9"},
};
// The index presents them in this order of data record numbers.
const std::vector<int> kShown = {5, 3, 1, 9, 2, 4, 8, 6, 7};

manager::DatabaseName name_b(const std::string& base) {
  return manager::DatabaseName{'B', base};
}

class SortTest : public ManagerTest {
 protected:
  void SetUp() override { write_database("MAIL", people_header(), kPeople, kShown); }
  std::vector<std::string> column(int field) {
    std::vector<std::string> values;
    for (const auto& record : records_of("MAIL", people_header())) values.push_back(record[field]);
    return values;
  }
};

TEST_F(SortTest, TextOrderOfTheWholeValueCapitalsAndBlanksFirstEqualValuesKeepTheirOrder) {
  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  const CommandRun run = command({"sort", "MAIL", "NAME"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:MAIL: sorted by NAME\n");
  EXPECT_EQ(column(0), (std::vector<std::string>{" zed", "ALICE", "Bob", "Bob", "SMIT", "SMITH",
                                                 "SMITHSON", "alice", "bob"}));
  // The two Bobs as the index showed them before: data record 5 (FIVE) ahead of 2 (TWO).
  EXPECT_EQ(column(1)[2], "FIVE");
  EXPECT_EQ(column(1)[3], "TWO");
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), data);
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

TEST_F(SortTest, SortingByAnotherFieldAfterwardsKeepsTheFirstOrderAmongEquals) {
  write_database("PAIRS", people_header(),
                 {{"b", "X", "1"}, {"a", "Y", "2"}, {"c", "X", "3"}, {"a", "X", "4"}});
  ASSERT_EQ(command({"sort", "PAIRS", "NAME"}).status, 0);
  ASSERT_EQ(command({"sort", "PAIRS", "CITY"}).status, 0);
  EXPECT_EQ(records_of("PAIRS", people_header()),
            (Records{{"a", "X", "4"}, {"b", "X", "1"}, {"c", "X", "3"}, {"a", "Y", "2"}}));
}

TEST_F(SortTest, SeveralKeysOrderByTheFirstThenTheNextAmongEquals) {
  write_database(
      "PAIRS", people_header(),
      {{"b", "X", "1"}, {"a", "Y", "2"}, {"c", "X", "3"}, {"a", "X", "4"}, {"a", "X", "0"}});
  const CommandRun run = command({"sort", "PAIRS", "CITY", "NAME"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:PAIRS: sorted by CITY, then NAME\n");
  // The two equal in both keys keep their order: data record 4 before 5.
  EXPECT_EQ(
      records_of("PAIRS", people_header()),
      (Records{
          {"a", "X", "4"}, {"a", "X", "0"}, {"b", "X", "1"}, {"c", "X", "3"}, {"a", "Y", "2"}}));
  const std::string index = fixture_.read_file('B', "PAIRS.INX");
  const CommandRun unknown = command({"sort", "PAIRS", "CITY", "TOWN"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "kalidor: sort: TOWN is not a field of B:PAIRS (NAME, CITY, ZIP#)\n");
  EXPECT_EQ(fixture_.read_file('B', "PAIRS.INX"), index);
}

TEST_F(SortTest, TheEntriesMoveWithTheirBytesAndTheEndMarkerFollows) {
  const std::string old_index = fixture_.read_file('B', "MAIL.INX");
  ASSERT_EQ(command({"sort", "MAIL", "ZIP#"}).status, 0);
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  ASSERT_EQ(index.size(), 10u * 10u);
  std::vector<std::string> old_entries, new_entries;
  for (size_t at = 0; at < 90; at += 10) {
    old_entries.push_back(old_index.substr(at, 10));
    new_entries.push_back(index.substr(at, 10));
  }
  EXPECT_EQ(new_entries.front(), "boON1 0001");  // ZIP 1 is the lowest
  std::sort(old_entries.begin(), old_entries.end());
  std::sort(new_entries.begin(), new_entries.end());
  EXPECT_EQ(new_entries, old_entries);
  EXPECT_EQ(index.substr(90), '\\' + std::string(9, ' '));
}

TEST_F(SortTest, WritingTheIndexKeepsItsPermissions) {
  namespace fs = std::filesystem;
  const std::string csv = "NAME,CITY,ZIP#\nADAMS,ROME,10\n";
  const struct {
    std::vector<std::string> arguments;
    fs::perms mode;
  } cases[] = {
      {{"sort", "MAIL", "CITY"},
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {{"index", "MAIL"}, fs::perms::owner_read | fs::perms::owner_write},
      {{"import", "MAIL", "-"}, fs::perms::owner_read | fs::perms::group_read},
      {{"restructure", "MAIL", "CITY:15", "NAME:20", "ZIP#:5"},
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments[0]);
    write_database("MAIL", people_header(), kPeople, kShown);
    const std::string index_path = fixture_.path('B', "MAIL.INX");
    const std::string before = fixture_.read_file('B', "MAIL.INX");
    fs::permissions(index_path, each.mode);
    const CommandRun run = command(each.arguments, csv);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(fixture_.read_file('B', "MAIL.INX"), before);
    EXPECT_EQ(fs::status(index_path).permissions(), each.mode);
    fs::permissions(index_path, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(SortTest, RefusalsChangeNothing) {
  write_database("EMPTY", people_header(), {});
  fixture_.write_file('B', "NOINX.HDR", database::header_file_text(people_header()));
  fixture_.write_file('B', "NOINX.DTA", fixture_.read_file('B', "MAIL.DTA"));
  fixture_.write_file('B', "SHORT.HDR", database::header_file_text(people_header()));
  fixture_.write_file('B', "SHORT.DTA", fixture_.read_file('B', "MAIL.DTA").substr(0, 41));
  fixture_.write_file('B', "SHORT.INX", fixture_.read_file('B', "MAIL.INX"));
  struct Refused {
    std::vector<std::string> arguments;
    const char* message;
  };
  const std::vector<Refused> cases = {
      {{"sort", "MAIL", "names"}, "names is not a field of B:MAIL (NAME, CITY, ZIP#)"},
      {{"sort", "MAIL", "NAME "}, "is not a field"},
      {{"sort", "MAIL", "ZIP#", "4"}, "4 is not a field"},
      {{"sort", "MAIL", "0"}, "0 is not a field"},
      {{"sort", "NOINX", "NAME"}, "B:NOINX has no index file"},
      {{"sort", "SHORT", "NAME"}, "B:SHORT is not consistent"},
      {{"sort", "NOSUCH", "NAME"}, "there is no database B:NOSUCH"},
  };
  const auto before = snapshot(fixture_.root);
  for (const Refused& refused : cases) {
    const CommandRun run = command(refused.arguments);
    EXPECT_EQ(run.status, 1) << refused.arguments[1];
    EXPECT_NE(run.err.find(refused.message), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(fixture_.root), before) << refused.arguments[1];
  }
  EXPECT_EQ(command({"sort", "EMPTY", "CITY"}).status, 0);
  EXPECT_TRUE(vesprano_opens("EMPTY"));
}

// A file system on which no file can be mapped: the reader falls back to reading.
class NoMapping : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int map(int, uint64_t, const char**) override { return ENODEV; }
};

// Hundreds of wide records, more than one block read of the data file holds, in a shuffled
// index: each sort gives the index a stable sort of the entries by the keys' bytes as unsigned
// codes would give, whatever the keys' widths (shorter than eight bytes, or longer with values
// alike in their first seven), PC characters above 127 and many equal keys; from a mapping
// of the data file and from reads where it cannot be mapped.
TEST_F(SortTest, LargeDatabasesSortAsAStableSortOfTheKeysBytes) {
  // R = 12 + 3 + 1 + 6 * 66 + 1 = 413; the last field holds the record's own number.
  std::vector<std::string> names = {"LONG", "SHORT", "ONE"};
  std::vector<int> widths = {12, 3, 1};
  for (int i = 1; i <= 6; ++i) {
    names.push_back("PAD" + std::to_string(i));
    widths.push_back(66);
  }
  const database::FieldList header = database::make_field_list(names, widths);
  constexpr int kRecords = 500;
  std::mt19937 random(7);
  const std::string letters = "aAbB z\x82\xe9";
  const auto pick = [&](int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += letters[random() % letters.size()];
    return text;
  };
  Records records;
  for (int k = 1; k <= kRecords; ++k) {
    // Half the long values are alike in their first seven bytes.
    std::string value =
        (k % 2 == 0 ? "SAMEPAR" : pick(7)) + pick(1 + static_cast<int>(random() % 5));
    records.push_back({value, pick(static_cast<int>(random() % 4)), pick(1), "", "", "", "", "",
                       std::to_string(k)});
  }
  std::vector<int> shuffled(kRecords);
  std::iota(shuffled.begin(), shuffled.end(), 1);
  std::shuffle(shuffled.begin(), shuffled.end(), random);

  const struct {
    std::vector<std::string> arguments;
    std::vector<int> keys;
  } cases[] = {
      {{"sort", "BIG", "LONG"}, {0}},
      {{"sort", "BIG", "SHORT", "ONE"}, {1, 2}},
      {{"sort", "BIG", "ONE", "SHORT", "LONG"}, {2, 1, 0}},
  };
  NoMapping unmappable(files::real_file_system());
  for (const auto& each : cases) {
    for (files::FileSystem* fs :
         {&files::real_file_system(), static_cast<files::FileSystem*>(&unmappable)}) {
      SCOPED_TRACE(each.arguments[2] + (fs == &unmappable ? ", read" : ", mapped"));
      write_database("BIG", header, records, shuffled);
      std::vector<int> expected = shuffled;
      const auto key = [&](int number) {
        std::string bytes;
        for (int field : each.keys) {
          bytes += database::fit_to_width(records[static_cast<size_t>(number - 1)][field],
                                          header.widths[field]);
        }
        return bytes;
      };
      // std::string compares its characters as unsigned codes.
      std::stable_sort(expected.begin(), expected.end(),
                       [&](int a, int b) { return key(a) < key(b); });
      const std::string data = fixture_.read_file('B', "BIG.DTA");
      fs_ = fs;
      const CommandRun run = command(each.arguments);
      fs_ = &files::real_file_system();
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(fixture_.read_file('B', "BIG.INX"),
                database_bytes(header, records, expected).index);
      EXPECT_EQ(fixture_.read_file('B', "BIG.DTA"), data);
    }
  }
}

// Runs `operation` over a file system killed at changing call 1, 2, ... until a run goes
// through, checking after each kill that the database loads with the index `before` or `after`.
void kill_at_every_step(ManagerTest& test, DriveFixture& drives, const std::function<void()>& reset,
                        const std::function<void(files::FileSystem&)>& operation,
                        const std::string& name, const std::string& before,
                        const std::string& after,
                        const std::function<::testing::AssertionResult()>& opens) {
  (void)test;
  int kills = 0;
  for (int nth = 1;; ++nth) {
    reset();
    const std::string data = drives.read_file('B', name + ".DTA");
    StoppingFileSystem killer(files::real_file_system());
    killer.stop_at(nth);
    bool killed = false;
    try {
      operation(killer);
    } catch (const ProcessKilled&) {
      killed = true;
    }
    const std::string index = drives.read_file('B', name + ".INX");
    EXPECT_TRUE(index == before || index == after) << "killed at change " << nth;
    EXPECT_EQ(drives.read_file('B', name + ".DTA"), data) << "killed at change " << nth;
    EXPECT_TRUE(opens()) << "killed at change " << nth;
    if (!killed) {
      EXPECT_EQ(index, after);
      break;
    }
    ++kills;
  }
  EXPECT_GE(kills, 5);  // remove, create, write, sync, rename, folder sync
}

TEST_F(SortTest, AKillAtAnyStepLeavesTheOldIndexOrTheNew) {
  const std::string before = fixture_.read_file('B', "MAIL.INX");
  ASSERT_EQ(command({"sort", "MAIL", "CITY"}).status, 0);
  const std::string after = fixture_.read_file('B', "MAIL.INX");
  ASSERT_NE(before, after);
  kill_at_every_step(
      *this, fixture_, [&] { write_database("MAIL", people_header(), kPeople, kShown); },
      [&](files::FileSystem& fs) {
        run_operation(fs, [&](program::Runtime& rt) {
          manager::sort_database(rt, name_b("MAIL"), {"CITY"});
        });
      },
      "MAIL", before, after, [&] { return vesprano_opens("MAIL"); });
}

TEST_F(SortTest, AFailureAtAnyStepIsReportedAndLeavesNoTemporaryFile) {
  const std::string before = fixture_.read_file('B', "MAIL.INX");
  // The temporary file opened, written and synced, renamed into place, the folder synced.
  const struct {
    files::FsOperation op;
  } cases[] = {
      {files::FsOperation::kOpen},   {files::FsOperation::kWrite},      {files::FsOperation::kSync},
      {files::FsOperation::kRename}, {files::FsOperation::kSyncFolder},
  };
  for (const auto& failing : cases) {
    const int op = static_cast<int>(failing.op);
    write_database("MAIL", people_header(), kPeople, kShown);
    files::FaultyFileSystem faulty(files::real_file_system());
    // Opening the three files once takes the first opens; the temporary file's fails.
    faulty.fail(failing.op, failing.op == files::FsOperation::kOpen ? 4 : 1,
                files::Fault::kMediaError);
    fs_ = &faulty;
    const CommandRun run = command({"sort", "MAIL", "CITY"});
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.status, 1) << op;
    EXPECT_EQ(run.err, "kalidor: sort: B:MAIL: Input/output error\n") << op;
    EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
    if (failing.op != files::FsOperation::kSyncFolder) {
      EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), before) << op;
    }
    EXPECT_TRUE(vesprano_opens("MAIL"));
  }
}

// A read that fails while the header, the data file or the index is read: reported, and the old
// index stays. A mapping that fails once is no failure: the data file is read instead.
TEST_F(SortTest, AFailedReadIsReportedAndLeavesTheOldIndex) {
  const std::string before = fixture_.read_file('B', "MAIL.INX");
  files::FaultyFileSystem counting(files::real_file_system());
  fs_ = &counting;
  ASSERT_EQ(command({"sort", "MAIL", "CITY"}).status, 0);
  fs_ = &files::real_file_system();
  const std::string after = fixture_.read_file('B', "MAIL.INX");
  const int reads = counting.calls(files::FsOperation::kRead);
  ASSERT_GE(reads, 3);  // the header, the data file, the index
  int sorted_despite_a_failure = 0;
  for (const bool from_then_on : {true, false}) {
    for (int nth = 1; nth <= reads; ++nth) {
      SCOPED_TRACE("read " + std::to_string(nth) + (from_then_on ? " and on" : " once"));
      write_database("MAIL", people_header(), kPeople, kShown);
      files::FaultyFileSystem faulty(files::real_file_system());
      faulty.fail(files::FsOperation::kRead, nth, files::Fault::kMediaError, from_then_on);
      fs_ = &faulty;
      const CommandRun run = command({"sort", "MAIL", "CITY"});
      fs_ = &files::real_file_system();
      if (run.status == 0 && !from_then_on) {
        ++sorted_despite_a_failure;
        EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), after);
      } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kalidor: sort: B:MAIL: Input/output error\n");
        EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), before);
      }
      EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
    }
  }
  EXPECT_EQ(sorted_despite_a_failure, 1);  // the mapping of the data file
}

// An entry whose index keys are not the first two characters of its record's fields (what a
// save that a full disk stopped part way may leave) is reported by check, which fails; the readers
// do not rely on the keys, so the database is still exported; building the index again mends it.
TEST_F(SortTest, CheckReportsIndexKeysUnlikeTheirRecord) {
  const std::string sound = fixture_.read_file('B', "MAIL.INX");
  std::string index = sound;
  ASSERT_EQ(index.substr(10, 10), "alTH3 0003");  // entry 2 names data record 3
  index.replace(10, 4, std::string("CH\0\0", 4));
  fixture_.write_file('B', "MAIL.INX", index);
  const CommandRun checked = command({"check", "MAIL"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "B:MAIL: entry 2 has index keys unlike its data record 3: field 1 \"CH\" (the record "
            "\"al\"), field 2 \"\\x00\\x00\" (the record \"TH\") (kalidor check --repair fixes "
            "this)\n");
  EXPECT_EQ(command({"export", "MAIL"}).status, 0);
  // The repair gives the entry its record's keys and keeps the order of the index.
  ASSERT_EQ(command({"check", "--repair", "MAIL"}).status, 0);
  EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), sound);
  EXPECT_EQ(command({"check", "MAIL"}).out, "B:MAIL: 9 records, consistent\n");
}

class IndexTest : public ManagerTest {
 protected:
  // A copy as the split-and-purge program leaves it: header and data, two end markers, no index.
  void write_copy(char drive, const std::string& name) {
    const database::FieldList header = database::make_field_list({"NAME", "K"}, {4, 1});
    std::string data = database::build_data_record(header, {"ab", "X"}) +
                       database::build_data_record(header, {"////", "Y"}) +
                       database::build_data_record(header, {"Q", "Z"});
    data += database::data_end_marker(6) + database::data_end_marker(6);
    fixture_.write_file(drive, name + ".HDR", database::header_file_text(header));
    fixture_.write_file(drive, name + ".DTA", data);
  }
  const std::string kBuilt = "abX 0001//Y 0002Q Z 0003\\       ";
};

TEST_F(IndexTest, EntriesForTheDataRecordsInFileOrderThenTheEndMarker) {
  write_copy('A', "COPY");
  const CommandRun run = command({"index", "A:COPY"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A:COPY: index of 3 records built\n");
  EXPECT_EQ(fixture_.read_file('A', "COPY.INX"), kBuilt);
  EXPECT_EQ(command({"check", "A:COPY"}).out, "A:COPY: 3 records, consistent\n");
  // Once the files are on drive B, VESPRANO opens the database.
  for (const char* file : {"COPY.HDR", "COPY.DTA", "COPY.INX"}) {
    fixture_.write_file('B', file, fixture_.read_file('A', file));
  }
  EXPECT_TRUE(vesprano_opens("COPY"));
}

TEST_F(IndexTest, AnOldIndexIsReplacedAndAKillLeavesItOrTheNewOne) {
  const std::string stale = "zzzz0009" + std::string(40, 'z');
  auto reset = [&] {
    write_copy('B', "COPY");
    fixture_.write_file('B', "COPY.INX", stale);
  };
  reset();
  ASSERT_EQ(command({"index", "COPY"}).status, 0);
  EXPECT_EQ(fixture_.read_file('B', "COPY.INX"), kBuilt);
  kill_at_every_step(
      *this, fixture_, reset,
      [&](files::FileSystem& fs) {
        run_operation(fs,
                      [&](program::Runtime& rt) { manager::index_database(rt, name_b("COPY")); });
      },
      "COPY", stale, kBuilt,
      [&] {
        // The stale index does not load; only the new one must.
        if (fixture_.read_file('B', "COPY.INX") == stale) return ::testing::AssertionSuccess();
        return vesprano_opens("COPY");
      });
}

TEST_F(IndexTest, RefusalsChangeNothing) {
  write_copy('B', "COPY");
  fixture_.write_file('B', "NOEND.HDR", "NAME\r\n4\r\n");
  fixture_.write_file('B', "NOEND.DTA", "abcd\rabcd\r");
  fixture_.write_file('B', "NODATA.HDR", "NAME\r\n4\r\n");
  fixture_.write_file('B', "BADHDR.HDR", "NAME\r\n4\r\nCITY\r\n");
  fixture_.write_file('B', "BADHDR.DTA", "\\   \r");
  fixture_.write_file('B', "ZERO.HDR", "NAME\r\n0\r\n");
  fixture_.write_file('B', "ZERO.DTA", "\\");
  fixture_.write_file('B', "HALF.HDR", "NAME\r\n2.5\r\n");
  fixture_.write_file('B', "HALF.DTA", "\\  \r");
  std::string many;
  for (int i = 1; i <= 43; ++i) many += 'F' + std::to_string(i) + "\r\n1\r\n";
  fixture_.write_file('B', "MANY.HDR", many);
  struct Refused {
    const char* name;
    std::string message;
  };
  const std::vector<Refused> cases = {
      {"NOEND", "B:NOEND: the data file has no end marker"},
      {"NODATA", "B:NODATA has no data file B:NODATA.DTA"},
      // A name without its width line: the header's read fails at its step.
      {"BADHDR", "B:BADHDR: Input past end"},
      {"ZERO", "field NAME has no width from 1"},
      {"HALF", "a width that is no whole number"},
      {"MANY", "more than 42 fields"},
      {"NOSUCH", "there is no database B:NOSUCH"},
  };
  const auto before = snapshot(fixture_.root);
  for (const Refused& refused : cases) {
    const CommandRun run = command({"index", refused.name});
    EXPECT_EQ(run.status, 1) << refused.name;
    EXPECT_NE(run.err.find(refused.message), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(fixture_.root), before) << refused.name;
  }
}

TEST_F(IndexTest, CheckListsOneLinePerProblem) {
  write_copy('B', "COPY");
  CommandRun run = command({"check", "COPY"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "B:COPY: there is no index file B:COPY.INX (kalidor check --repair fixes this)\n");
  fixture_.write_file('B', "COPY.INX", "abX 0001//Y 0009Q Z 0000\\       ");
  run = command({"check", "COPY"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "B:COPY: entry 2 names data record 9 of 5 (kalidor check --repair fixes this)\n"
            "B:COPY: entry 3 names data record 0 of 5 (kalidor check --repair fixes this)\n");
  fixture_.write_file('B', "WIDE.HDR", "NAME\r\n67\r\n");
  fixture_.write_file('B', "WIDE.DTA", database::data_end_marker(68));
  fixture_.write_file('B', "WIDE.INX", "\\     ");
  run = command({"check", "WIDE"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "B:WIDE: field NAME is 67 wide, more than the 66 the record form shows (kalidor "
            "restructure narrows it)\n");
}

}  // namespace
}  // namespace testing_support
