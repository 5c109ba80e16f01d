// SPDX-License-Identifier: MIT
// list and info: the databases of a drive one line each, with the state of each index, and all
// that is known of one database, also while another program holds it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

// Writes small databases to a temporary drive B, runs the list and info commands in-process and
// compares their status, output and error text with exact strings. Each test builds its own files,
// then passes arguments through command(), so what is pinned is the text a user sees. Column
// widths, wording and byte counts are all part of the expectations, so a change to the output
// format or to people_header() must be matched here.
class ListInfoTest : public ManagerTest {};

// The same nine-record database in several states: the index order, or a file missing or
// shortened.
TEST_F(ListInfoTest, EachDatabaseIsOneLineWithTheStateOfItsIndex) {
  // A name field filled with slashes, all 20 of them, is what counts as deleted. The record stays
  // in the total, hence 3 records with 1 deleted.
  const std::vector<std::vector<std::string>> people = {
      {"SMITH", "LONDON", "1"}, {std::string(20, '/'), "PARIS", "2"}, {"BROWN", "ROME", "3"}};
  // With no order given the index follows the data, yet the expected state is "sorted on CITY":
  // LONDON, PARIS, ROME already ascend, and a field order is reported ahead of data order. ZIP#
  // ascends too, but CITY is the earlier field.
  write_database("DATAORD", people_header(), people);
  write_database("BYCITY", people_header(), people, {1, 2, 3});
  // Entries are data record numbers from 1: record 2 (slashes, which sort before letters), then
  // BROWN, then SMITH, so NAME ascends.
  write_database("BYNAME", people_header(), people, {2, 3, 1});
  // BROWN, SMITH, slashes; ROME, LONDON, PARIS; 3, 1, 2: no field ascends, and neither do the
  // record numbers.
  write_database("OWN", people_header(), people, {3, 1, 2});
  write_database("NOINX", people_header(), people);
  std::filesystem::remove(fixture_.path('B', "NOINX.INX"));
  write_database("BROKEN", people_header(), people);
  // 50 bytes is one 41-byte record and 9 bytes of the next, so the counts become dashes while
  // field count and length are still shown.
  fixture_.write_file('B', "BROKEN.DTA", fixture_.read_file('B', "BROKEN.DTA").substr(0, 50));
  // A single record is in order on every field, so no field is named and the state is "in data
  // order".
  write_database("ONE", people_header(), {{"X", "Y", "1"}});
  // A header alone is enough to be listed, as damaged; NOTES.TXT below must not appear at all.
  fixture_.write_file('B', "HDRONLY.HDR", "NAME\r\n20\r\n");
  fixture_.write_file('B', "NOTES.TXT", "not a database");
  const CommandRun text = command({"list"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "NAME      RECORDS  DELETED  FIELDS  LENGTH  DATA BYTES  INDEX\n"
            "BROKEN          -        -       3      41          50  damaged\n"
            "BYCITY          3        1       3      41         164  sorted on CITY\n"
            "BYNAME          3        1       3      41         164  sorted on NAME\n"
            "DATAORD         3        1       3      41         164  sorted on CITY\n"
            "HDRONLY         -        -       -       -           -  damaged\n"
            "NOINX           3        1       3      41         164  no index\n"
            "ONE             1        0       3      41          82  in data order\n"
            "OWN             3        1       3      41         164  in its own order\n");
  const CommandRun tsv = command({"list", "B:", "--format", "tsv", "--no-header"});
  EXPECT_EQ(tsv.status, 0) << tsv.err;
  // The inner find ends the first line and the outer one the second, so just the first two rows
  // are compared.
  EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n', tsv.out.find('\n') + 1) + 1),
            "BROKEN\t-\t-\t3\t41\t50\tdamaged\n"
            "BYCITY\t3\t1\t3\t41\t164\tsorted on CITY\n");
}

TEST_F(ListInfoTest, ADriveWithoutDatabasesAndDriveA) {
  EXPECT_EQ(command({"list", "a:"}).out,
            "drive A (" + fixture_.folder('A') + ") holds no database\n");
  // An empty drive still gives the column line in tsv, whereas the table form gives a sentence and
  // --quiet suppresses that.
  EXPECT_EQ(command({"list", "A", "--format", "tsv"}).out,
            "name\trecords\tdeleted\tfields\trecord_length\tdata_bytes\tindex\n");
  EXPECT_EQ(command({"list", "A:", "--quiet"}).out, "");
  const CommandRun wrong = command({"list", "C:"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "kalidor: list: 'C:' is no drive (A: or B:)\n");
  // Must come after the empty-drive checks: a missing folder is an error with status 1, an empty
  // one is not.
  fixture_.remove_drive('A');
  const CommandRun missing = command({"list", "A:"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kalidor: list: drive A (" + fixture_.folder('A') +
                             ") does not exist; set DRIVE_A or create it\n");
}

TEST_F(ListInfoTest, InfoShowsFieldsRecordsCapacityFilesAndIndex) {
  write_database(
      "MAIL", people_header(),
      {{"SMITH", "LONDON", "1"}, {std::string(20, '/'), "PARIS", "2"}, {"BROWN", "ROME", "3"}},
      {3, 1, 2});
  const CommandRun run = command({"info", "MAIL"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The sizes follow from the fields: the header holds each name and width with CR LF after both,
  // 10 + 10 + 9 = 29 bytes, and the data file is 164 = 4 x 41, one record length more than its
  // three records.
  EXPECT_EQ(run.out,
            "B:MAIL\n"
            "fields:        3 fields, records of 41 bytes\n"
            "    1  NAME  20  text\n"
            "    2  CITY  15  text\n"
            "    3  ZIP#   5  numeric\n"
            "can hold:      9999 records\n"
            "records:       3 records, 1 of them deleted\n"
            "files:         B:MAIL.HDR 29 bytes, B:MAIL.DTA 164 bytes, B:MAIL.INX 40 bytes\n"
            "index:         in its own order\n");
  const CommandRun missing = command({"info", "NOSUCH"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kalidor: info: there is no database B:NOSUCH (no header file)\n");
}

// Another program holds the database: its fields are shown from the header, which is only ever
// replaced whole, and that it is in use; list shows it in use too.
TEST_F(ListInfoTest, ADatabaseInUseShowsItsFieldsAndThatItIsHeld) {
  write_mail();
  // The lock is on the data file alone and has to last through both commands below.
  HeldLock holder(fixture_.folder('B'), "MAIL.DTA", files::LockKind::kExclusive);
  const CommandRun info = command({"info", "MAIL"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("    3  ZIP#   5  numeric\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("in use:        by another program\n"), std::string::npos) << info.out;
  // No record count may be shown while the data file is held, since the fields alone come from the
  // header.
  EXPECT_EQ(info.out.find("records:"), std::string::npos) << info.out;
  EXPECT_EQ(command({"list"}).out,
            "NAME      RECORDS  DELETED  FIELDS  LENGTH  DATA BYTES  INDEX\n"
            "MAIL            -        -       3      41           -  in use by another program\n");
}

}  // namespace
}  // namespace testing_support
