// SPDX-License-Identifier: MIT
// Marking records deleted by the positions VESPRANO shows, moving a database between the drives,
// and the sample database: what each writes, what each refuses without changing a byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/consistency.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Runs delete, move and sample as whole commands and checks the bytes they leave on drives A and
// B. The people records are 41 bytes long and their index entries 10: two key characters for each
// of three fields, then the data record number in four digits. Delete finds its records through
// positions in the index, move carries the files to another name or drive and builds an index
// where there is none, and sample writes a ready database. For refusals, a snapshot taken once the
// inputs are written must still match afterwards.
const Records kPeople = {
    {"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"},
    {"WHITE", "OSLO", "4"},   {"GREEN", "BERN", "5"},
};
// Shown in this order of data records.
const std::vector<int> kShown = {3, 5, 1, 2, 4};

// Under kShown, positions and data records differ: position 1 is record 3 (BROWN), 4 is record 2
// (JONES) and 5 is record 4 (WHITE). A delete that took a position for a record number would mark
// the wrong people here.
class DeleteTest : public ManagerTest {
 protected:
  void SetUp() override { write_database("MAIL", people_header(), kPeople, kShown); }
};

TEST_F(DeleteTest, MarksTheRecordsAtThePositionsShownAndSaysWhatTheyHeld) {
  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  // Position 4 is given twice, in the range and alone. Both lines name JONES, so the names shown
  // are those held before the command marked anything.
  const CommandRun run = command({"delete", "MAIL", "4-5", "1", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "B:MAIL: record 4 (JONES) marked deleted\n"
            "B:MAIL: record 5 (WHITE) marked deleted\n"
            "B:MAIL: record 1 (BROWN) marked deleted\n"
            "B:MAIL: record 4 (JONES) marked deleted\n");
  // Field 1 of data records 3, 2 and 4 is all "/"; nothing else of either file changed.
  std::string expected_data = data;
  std::string expected_index = index;
  // Record 3 begins at byte 2 * 41 = 82 and its field 1 is 20 wide. The index goes by position
  // instead: entry 4 begins at byte 30, and only the two key characters of field 1 change, not the
  // record number.
  for (int number : {3, 2, 4}) expected_data.replace((number - 1) * 41, 20, std::string(20, '/'));
  for (int position : {1, 4, 5}) expected_index.replace((position - 1) * 10, 2, "//");
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), expected_data);
  EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), expected_index);
  EXPECT_TRUE(vesprano_opens("MAIL"));
  const CommandRun again = command({"delete", "MAIL", "1"});
  EXPECT_EQ(again.out,
            "B:MAIL: record 1 (" + std::string(20, '/') + ") was marked deleted already\n");
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), expected_data);
}

TEST_F(DeleteTest, AFieldOneOfWidthOneGetsItsKeyWithABlank) {
  const database::FieldList narrow = database::make_field_list({"F", "NAME"}, {1, 4});
  write_database("ONE", narrow, {{"a", "ab"}, {"b", "cd"}});
  ASSERT_EQ(command({"delete", "ONE", "2"}).status, 0);
  // A record here is 1 + 4 characters and a carriage return, so the second begins at byte 6. An
  // entry is two key characters for each of the two fields and four digits, so the second begins
  // at byte 8.
  EXPECT_EQ(fixture_.read_file('B', "ONE.DTA").substr(6, 6), "/cd  \r");
  EXPECT_EQ(fixture_.read_file('B', "ONE.INX").substr(8, 8), "/ cd0002");
}

TEST_F(DeleteTest, APositionOutsideTheDatabaseRefusesTheWholeCommand) {
  write_database("EMPTY", people_header(), {});
  write_database("SINGLE", people_header(), {{"SMITH", "LONDON", "1"}});
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"delete", "SINGLE", "2"}, "there is no record 2 in B:SINGLE (it holds record 1 only)"},
      {{"delete", "MAIL", "2", "6"}, "there is no record 6 in B:MAIL (records 1 to 5)"},
      {{"delete", "MAIL", "4-9"}, "there is no record 6 in B:MAIL (records 1 to 5)"},
      {{"delete", "MAIL", "0"}, "'0' is no position"},
      {{"delete", "MAIL", "--", "-3"}, "'-3' is no position"},
      {{"delete", "MAIL", "3-"}, "'3-' is no position"},
      {{"delete", "MAIL", "2.5"}, "'2.5' is no position"},
      {{"delete", "MAIL", "5-3"}, "the range '5-3' ends before it begins"},
      {{"delete", "MAIL", "1-99999999999"}, "'1-99999999999' is no position"},
      {{"delete", "MAIL", "1-2000000000"}, "there is no record 6 in B:MAIL"},
      {{"delete", "EMPTY", "1"}, "there is no record 1 in B:EMPTY (it holds none)"},
      {{"delete", "NOSUCH", "1"}, "there is no database B:NOSUCH"},
  };
  // Taken after EMPTY and SINGLE are written. In "2 6" and "4-9" the first positions exist, yet
  // must not be marked either. The range to 2000000000 is refused at its first missing position,
  // 6. The -- lets -3 through as a position instead of an option.
  const auto before = snapshot(fixture_.root);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments[2]);
    const CommandRun run = command(each.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(each.message), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(fixture_.root), before);
  }
}

class MoveTest : public ManagerTest {
 protected:
  // What TORVALK leaves on drive A: the header, the data file ended by two end markers, no
  // index.
  void write_purge_result(const std::string& name, const Records& records) {
    // Only the header and data are used, so the move has to build the index. The 41 below is the
    // record length: 20 + 15 + 5 characters and a carriage return.
    const DatabaseBytes bytes = database_bytes(people_header(), records, {});
    fixture_.write_file('A', name + ".HDR", bytes.header);
    fixture_.write_file('A', name + ".DTA", bytes.data + database::data_end_marker(41));
  }
};

TEST_F(MoveTest, AResultOnDriveAComesToDriveBWithAnIndexBuilt) {
  write_purge_result("MAIL", {{"SMITH", "LONDON", "1"}, {"BROWN", "ROME", "3"}});
  const std::string header = fixture_.read_file('A', "MAIL.HDR");
  const std::string data = fixture_.read_file('A', "MAIL.DTA");
  const CommandRun run = command({"move", "A:MAIL", "MAIL"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A:MAIL moved to B:MAIL: 2 records, index built\n");
  EXPECT_EQ(fixture_.list('A'), std::vector<std::string>{});
  EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
  EXPECT_EQ(fixture_.read_file('B', "MAIL.HDR"), header);
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), data);
  // The entries are in data order, not sorted: BROWN stays behind SMITH. The blank after 1 fills
  // the key of a one-character value, and the end marker is a backslash filled with blanks to the
  // 10 bytes of an entry.
  EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), "SMLO1 0001BRRO3 0002\\         ");
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

TEST_F(MoveTest, AnIndexThereIsKeptAndADatabaseInTheWayNeedsReplace) {
  write_database("MAIL", people_header(), kPeople, kShown);
  write_purge_result("MAIL", {{"NEW", "ONE", "9"}});
  const auto before = snapshot(fixture_.root);
  const CommandRun refused = command({"move", "A:MAIL", "B:MAIL"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "kalidor: move: B:MAIL exists already: --replace replaces it\n");
  EXPECT_EQ(snapshot(fixture_.root), before);

  const CommandRun replaced = command({"move", "--replace", "A:MAIL", "B:MAIL"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out,
            "A:MAIL moved to B:MAIL: 1 record, index built, the old B:MAIL replaced\n");
  EXPECT_EQ(records_of("MAIL", people_header()), (Records{{"NEW", "ONE", "9"}}));
  EXPECT_EQ(fixture_.list('A'), std::vector<std::string>{});
  EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));

  // Back to drive A, index and all, byte for byte.
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  // This time there is an index, so it travels under the new name unchanged.
  ASSERT_EQ(command({"move", "MAIL", "A:COPY"}).status, 0);
  EXPECT_EQ(fixture_.read_file('A', "COPY.INX"), index);
}

TEST_F(MoveTest, RefusalsChangeNothing) {
  write_database("MAIL", people_header(), kPeople, kShown);
  write_purge_result("NOEND", {});
  // Overwrites the data file just written, so the header is good and only the end marker is
  // lacking.
  fixture_.write_file('A', "NOEND.DTA", "SMITH");
  fixture_.write_file('A', "ONLY.HDR", "NAME\r\n5\r\n");
  fixture_.write_file('B', "BAD.HDR", fixture_.read_file('B', "MAIL.HDR"));
  fixture_.write_file('B', "BAD.DTA", fixture_.read_file('B', "MAIL.DTA"));
  // The entry names data record 9, where the copied data holds 5.
  fixture_.write_file('B', "BAD.INX", "SMLO120009\\         ");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"move", "MAIL", "b:mail"}, "B:MAIL and B:mail are one database"},
      {{"move", "A:NOSUCH", "MAIL2"}, "there is no database A:NOSUCH"},
      {{"move", "A:ONLY", "MAIL2"}, "A:ONLY has no data file A:ONLY.DTA"},
      {{"move", "A:NOEND", "MAIL2"}, "A:NOEND: the data file has no end marker"},
      {{"move", "BAD", "A:BAD"}, "B:BAD is not consistent"},
      {{"move", "MAIL", "C:MAIL"}, "there is no drive C:"},
  };
  const auto before = snapshot(fixture_.root);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments[1]);
    const CommandRun run = command(each.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(each.message), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(fixture_.root), before);
  }
  // A database another program holds, at either end, is in use.
  for (const char* held : {"MAIL", "BAD"}) {
    // A shared lock on the data file is enough to keep move out. Status 3 tells a database in use
    // from the refusals above, which give 1. When BAD is held it is the target that is locked, and
    // --replace does not get past that.
    HeldLock holder(fixture_.folder('B'), std::string(held) + ".DTA", files::LockKind::kShared);
    const CommandRun run = command({"move", "--replace", "MAIL", "BAD"});
    EXPECT_EQ(run.status, 3) << held;
    EXPECT_EQ(snapshot(fixture_.root), before) << held;
  }
}

class SampleTest : public ManagerTest {};

TEST_F(SampleTest, WritesTheSampleDatabaseOnceAndItOpens) {
  const CommandRun run = command({"sample"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "created B:CLIENTS, the sample database of 36 records\n");
  EXPECT_EQ(command({"check", "CLIENTS"}).status, 0);
  EXPECT_TRUE(vesprano_opens("CLIENTS"));
  // Sorted by name, the records marked deleted first; the second time it is in the way.
  const std::string csv = command({"export", "CLIENTS"}).out;
  // The names are 24 characters and the line end 2, so 46 takes in 20 characters of the first
  // record: a field 1 of slashes. A slash sorts before the letters.
  EXPECT_EQ(csv.substr(0, 46), "NAME,CITY,PHONE,BALANCE#\r\n////////////////////");
  const CommandRun again = command({"sample"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "kalidor: sample: B:CLIENTS already exists\n");
  // The name given replaces both CLIENTS and drive B, so the CLIENTS already there is not in the
  // way.
  EXPECT_EQ(command({"sample", "A:DEMO"}).status, 0);
  EXPECT_TRUE(fixture_.file_exists('A', "DEMO.INX"));
}

}  // namespace
}  // namespace testing_support
