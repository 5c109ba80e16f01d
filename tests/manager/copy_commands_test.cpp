// SPDX-License-Identifier: MIT
// kalidor purge and split: the new database TORVALK writes for the same answers, byte for byte,
// the refusals TORVALK makes (the source as the result, a result in use, a link) and those of a
// command line (a result that exists without --replace, a field that is none), and a failure
// that leaves no new database, or the old one whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "tests/manager/manager_fixture.h"
#include "tests/split/split_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/held_lock.h"
#include "tests/support/key_script.h"

namespace testing_support {
namespace {

using Arguments = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;
using Records = std::vector<std::vector<std::string>>;

const std::string kSlashes(20, '/');

// Five people in data order; the second is deleted. The index lists them by city: ATLANTA,
// BOSTON, CHICAGO, DENVER, GONE.
const Records kPeople = {{"ADAMS", "BOSTON", "1"},
                         {kSlashes, "GONE", "2"},
                         {"CLARK", "DENVER", "3"},
                         {"DAVIS", "ATLANTA", "4"},
                         {"EVANS", "CHICAGO", "5"}};
const std::vector<int> kByCity = {4, 1, 5, 3, 2};

class CopyCommandsTest : public ManagerTest {
 protected:
  void SetUp() override {
    install_program("vesprano");
    write_database("MAIL", people_header(), kPeople, kByCity);
  }

  // The new data file of `records` as a copy writes it: the records, then two end markers.
  static std::string copied_data(const Records& records) {
    std::string data;
    for (const auto& values : records) data += database::build_data_record(people_header(), values);
    const std::string marker = database::data_end_marker(people_header().data_length);
    return data + marker + marker;
  }

  // The header as TORVALK's text file holds it: the bytes, then bytes 26 to the end of the unit.
  static std::string copied_header() {
    std::string header = database::header_file_text(people_header());
    header.resize((header.size() / 128 + 1) * 128, '\x1a');
    return header;
  }
};

TEST_F(CopyCommandsTest, CopiesAsTheirOperandsSayAndRefusesWhatTorvalkRefuses) {
  const struct {
    const char* what;
    Arguments arguments;
    int status;
    std::string out;  // exact
    std::string err;  // exact
    Records copied;   // on A:NEW (or B:NEW) when the status is 0
  } cases[] = {
      {"a purge",
       {"purge", "MAIL", "NEW"},
       0,
       "B:MAIL purged into A:NEW: 4 records\n",
       "",
       {kPeople[3], kPeople[0], kPeople[4], kPeople[2]}},
      {"a split by the field's name in another case",
       {"split", "MAIL", "NEW", "city", "B", "C"},
       0,
       "B:MAIL split into A:NEW: 1 record\n",
       "",
       {kPeople[0]}},
      {"a split by the field's position, both bounds included",
       {"split", "B:MAIL", "A:NEW", "2", "BOSTON", "DENVER"},
       0,
       "B:MAIL split into A:NEW: 3 records\n",
       "",
       {kPeople[0], kPeople[4], kPeople[2]}},
      {"a split of nothing",
       {"split", "MAIL", "NEW", "NAME", "X", "Y"},
       0,
       "B:MAIL split into A:NEW: 0 records\n",
       "",
       {}},
      {"the source as the result",
       {"purge", "MAIL", "B:mail"},
       1,
       "",
       "kalidor: purge: B:mail is the database being copied; choose another name\n",
       {}},
      {"a field that is none",
       {"split", "MAIL", "NEW", "TOWN", "A", "B"},
       1,
       "",
       "kalidor: split: TOWN is not a field of B:MAIL (NAME, CITY, ZIP#)\n",
       {}},
      {"a position past the last field",
       {"split", "MAIL", "NEW", "4", "A", "B"},
       1,
       "",
       "kalidor: split: 4 is not a field of B:MAIL (NAME, CITY, ZIP#)\n",
       {}},
      {"no source",
       {"purge", "NONE", "NEW"},
       1,
       "",
       "kalidor: purge: there is no database B:NONE (no header file)\n",
       {}},
      {"a missing operand",
       {"split", "MAIL", "NEW", "CITY", "A"},
       2,
       "",
       "kalidor: split: missing HIGH\nTry 'kalidor --help' for more information.\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(fixture_.folder('A'));
    std::filesystem::create_directory(fixture_.folder('A'));
    const Files source = snapshot(fixture_.folder('B'));
    const CommandRun run = command(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(snapshot(fixture_.folder('B')), source);
    if (c.status == 0) {
      EXPECT_EQ(fixture_.list('A'), (std::vector<std::string>{"NEW.DTA", "NEW.HDR"}));
      EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"), copied_data(c.copied));
      EXPECT_EQ(fixture_.read_file('A', "NEW.HDR"), copied_header());
    } else {
      EXPECT_TRUE(fixture_.list('A').empty());
    }
  }
}

TEST_F(CopyCommandsTest, AResultThatExistsIsReplacedOnlyWhenAskedWithItsIndex) {
  fixture_.write_file('A', "NEW.HDR", "OLD\r\n40\r\n");
  fixture_.write_file('A', "NEW.DTA", std::string(50 * 41, 'O'));
  fixture_.write_file('A', "NEW.INX", std::string(30 * 44, 'I'));
  const Files old_result = snapshot(fixture_.folder('A'));
  CommandRun run = command({"purge", "MAIL", "NEW"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kalidor: purge: A:NEW exists already: --replace replaces it\n");
  EXPECT_EQ(snapshot(fixture_.folder('A')), old_result);

  run = command({"purge", "--replace", "MAIL", "NEW"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:MAIL purged into A:NEW: 4 records, the old A:NEW replaced\n");
  // The old index would name records that are no longer there: it goes with the replace.
  EXPECT_EQ(fixture_.list('A'), (std::vector<std::string>{"NEW.DTA", "NEW.HDR"}));
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"),
            copied_data({kPeople[3], kPeople[0], kPeople[4], kPeople[2]}));
}

TEST_F(CopyCommandsTest, AResultInUseOrALinkIsRefusedWithNothingWritten) {
  const std::string outside = fixture_.folder('B') + "/../OUTSIDE";
  write_bytes(outside, "keep");
  const struct {
    const char* what;
    std::function<void()> make;
    int status;
    std::string err;
  } cases[] = {
      {"a data file that is a link",
       [&] { std::filesystem::create_symlink(outside, fixture_.path('A', "NEW.DTA")); }, 1,
       "kalidor: purge: A:NEW has a file that is a link to another file (or has a second name); "
       "KALIDOR does not write through links\n"},
      {"a header with a second name",
       [&] {
         fixture_.write_file('A', "OTHER.HDR", "keep");
         std::filesystem::create_hard_link(fixture_.path('A', "OTHER.HDR"),
                                           fixture_.path('A', "NEW.HDR"));
       },
       1,
       "kalidor: purge: A:NEW has a file that is a link to another file (or has a second name); "
       "KALIDOR does not write through links\n"},
      {"drive A and drive B one folder", [&] { drives_.folder_a = drives_.folder_b; }, 1,
       "kalidor: purge: A:MAIL is the database being copied; choose another name\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(fixture_.folder('A'));
    std::filesystem::create_directory(fixture_.folder('A'));
    const files::Drives drives = drives_;
    c.make();
    const Files a = snapshot(fixture_.folder('A'));
    const Files b = snapshot(fixture_.folder('B'));
    const CommandRun run =
        command({"purge", "MAIL", drives_.folder_a == drives_.folder_b ? "MAIL" : "NEW"});
    drives_ = drives;
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(snapshot(fixture_.folder('A')), a);
    EXPECT_EQ(snapshot(fixture_.folder('B')), b);
  }
  EXPECT_EQ(read_bytes(outside), "keep");

  // Another program holds the result: status 3, nothing written.
  std::filesystem::remove_all(fixture_.folder('A'));
  std::filesystem::create_directory(fixture_.folder('A'));
  fixture_.write_file('A', "NEW.DTA", "");
  const HeldLock held(fixture_.folder('A'), "NEW.DTA", files::LockKind::kShared);
  const CommandRun run = command({"purge", "--replace", "MAIL", "NEW"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "kalidor: purge: A:NEW is in use by another program\n");
  EXPECT_EQ(fixture_.list('A'), (std::vector<std::string>{"NEW.DTA"}));
}

TEST_F(CopyCommandsTest, AFailedCopyLeavesNoNewDatabaseAndASourceChangedIsAFailure) {
  // Drive A full at the first write of the new files: nothing of them stays.
  files::FaultyFileSystem full(files::real_file_system());
  full.fail_growth(files::Fault::kDiskFull);
  fs_ = &full;
  CommandRun run = command({"purge", "MAIL", "NEW"});
  fs_ = &files::real_file_system();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_TRUE(fixture_.list('A').empty());

  // A data file shorter than its index says: the copy fails, as TORVALK's does.
  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  fixture_.write_file('B', "MAIL.DTA", data.substr(0, 2 * people_header().data_length));
  run = command({"purge", "MAIL", "NEW"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kalidor: purge: B:MAIL: reading the record an index entry names: Input past end; "
            "nothing was written\n");
  EXPECT_TRUE(fixture_.list('A').empty());
}

// The same answers given to TORVALK and to the command line: the same files on drive A.
TEST_F(CopyCommandsTest, WritesTheFilesTorvalkWritesForTheSameAnswers) {
  // A header with bytes after its end of text, and a source that lists a record twice.
  const std::string header = database::header_file_text(people_header());
  const struct {
    const char* what;
    float mode;
    std::vector<console::Key> torvalk_keys;
    Arguments arguments;
    bool older_result;
  } cases[] = {
      {"purge", 2, keys({"x", "NEW", "Enter", "x"}), {"purge", "MAIL", "NEW"}, false},
      {"purge over an older, longer database",
       2,
       keys({"x", "NEW", "Enter", "y", "Enter", "x"}),
       {"purge", "--replace", "MAIL", "NEW"},
       true},
      {"split",
       1,
       keys({"x", "NEW", "Enter", "CITY", "Enter", "B", "Enter", "CZ", "Enter", "x"}),
       {"split", "MAIL", "NEW", "CITY", "B", "CZ"},
       false},
      {"split with a bound longer than the field",
       1,
       keys({"x", "NEW", "Enter", "ZIP#", "Enter", "1", "Enter", "333333", "Enter", "x"}),
       {"split", "MAIL", "NEW", "ZIP#", "1", "333333"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_database("MAIL", people_header(), kPeople, {4, 1, 5, 1, 3, 2});
    fixture_.write_file('B', "MAIL.HDR", header + "\x1a" + "LEFT OVER");
    const auto prepare_a = [&] {
      std::filesystem::remove_all(fixture_.folder('A'));
      std::filesystem::create_directory(fixture_.folder('A'));
      if (c.older_result) {
        fixture_.write_file('A', "NEW.HDR", "OLD\r\n40\r\n");
        fixture_.write_file('A', "NEW.DTA", std::string(50 * 41, 'O'));
        fixture_.write_file('A', "NEW.INX", std::string(30 * 44, 'I'));
      }
    };
    prepare_a();
    const TorvalkRun torvalk = run_torvalk(drives_, *fs_, {"MAIL", c.mode}, c.torvalk_keys);
    ASSERT_EQ(torvalk.outcome.kind, program::StopKind::kHandedOver);
    const Files by_torvalk = snapshot(fixture_.folder('A'));
    ASSERT_EQ(by_torvalk.size(), 2u);
    prepare_a();
    const CommandRun run = command(c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(snapshot(fixture_.folder('A')), by_torvalk);
  }
}

}  // namespace
}  // namespace testing_support
