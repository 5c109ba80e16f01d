// SPDX-License-Identifier: MIT
// The most records a database can hold: 9999 by the four digits of a data record number, fewer
// where VESPRANO could not reach the data end marker behind the last record of long records.
// Import refuses what would pass it, create and info say it.

#include "manager/operations/capacity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/numbered.h"

namespace testing_support {
namespace {

class CapacityTest : public ManagerTest {};

// 21 fields of 66 bytes: records of 1387 bytes.
database::FieldList wide_header() {
  std::vector<std::string> names;
  for (int i = 1; i <= 21; ++i) names.push_back(numbered("F", i));
  return database::make_field_list(names, std::vector<int>(21, 66));
}

TEST_F(CapacityTest, TheMostRecordsFollowFromTheRecordLength) {
  const struct {
    int widths;  // the one field's width: records of widths + 1 bytes
    int most;
  } cases[] = {
      {1, 9999},     // records of 2 bytes
      {838, 9999},   // record 9999 of 839 bytes starts at 9998 x 839 = 8,388,322
      {839, 9987},   // 9986 x 840 = 8,388,240; 9987 x 840 is past the limit
      {1386, 6049},  // 6048 x 1387 = 8,388,576; 6049 x 1387 is past the limit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(manager::most_records(database::make_field_list({"F"}, {c.widths})), c.most)
        << c.widths;
  }
  EXPECT_EQ(manager::most_records(wide_header()), 6049);
}

// The limit is VESPRANO's: it opens a database of the most records, and not one of one more.
TEST_F(CapacityTest, VespranoOpensTheMostRecordsAndNotOneMore) {
  const database::FieldList header = wide_header();
  const std::string record = database::build_data_record(header, std::vector<std::string>(21, "a"));
  for (const int records : {6049, 6050}) {
    SCOPED_TRACE(records);
    std::string data;
    std::string index;
    data.reserve(static_cast<size_t>(records + 1) * record.size());
    for (int number = 1; number <= records; ++number) {
      data += record;
      index += database::build_index_entry(std::vector<std::string>(21, "a"), number);
    }
    fixture_.write_file('B', "WIDE.HDR", database::header_file_text(header));
    fixture_.write_file('B', "WIDE.DTA", data + database::data_end_marker(header.data_length));
    fixture_.write_file('B', "WIDE.INX", index + database::index_end_marker(header.index_length));
    EXPECT_EQ(static_cast<bool>(vesprano_opens("WIDE")), records == 6049);
  }
}

TEST_F(CapacityTest, AnImportPastTheLimitIsRefusedWholeSayingHowManyFit) {
  ASSERT_EQ(command({"create", "WIDE", "--from", "-"},
                    [] {
                      std::string csv;
                      for (int i = 1; i <= 21; ++i) {
                        if (i > 1) csv += ',';
                        csv += numbered("F", i);
                      }
                      csv += "\n";
                      for (int i = 1; i <= 21; ++i) {
                        if (i > 1) csv += ',';
                        csv += std::string(66, 'w');
                      }
                      return csv + "\n";
                    }())
                .status,
            0);
  std::string rows = "F1\n";
  for (int i = 0; i < 6048; ++i) rows += "r\n";
  const auto before = snapshot(fixture_.root);
  const CommandRun over = command({"import", "WIDE", "-"}, rows + "r\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err,
            "kalidor: import: the file holds 6049 records and B:WIDE has room for 6048 more (6049 "
            "at most for records of 1387 bytes): nothing was added\n");
  EXPECT_EQ(snapshot(fixture_.root), before);
  const CommandRun fits = command({"import", "WIDE", "-"}, rows);
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.out, "B:WIDE: 6048 records added\n");
  EXPECT_TRUE(vesprano_opens("WIDE"));
}

TEST_F(CapacityTest, CreateSaysWhatTheDatabaseCanHoldWhenItIsFewerThan9999) {
  std::vector<std::string> arguments{"create", "WIDE"};
  for (int i = 1; i <= 21; ++i) arguments.push_back(numbered("F", i) + ":66");
  const CommandRun wide = command(arguments);
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_EQ(wide.out,
            "created B:WIDE with 21 fields; it can hold 6049 records (records of 1387 bytes)\n");
  const CommandRun usual = command({"create", "USUAL", "NAME:66"});
  EXPECT_EQ(usual.out, "created B:USUAL with 1 field\n");
  EXPECT_NE(command({"info", "WIDE"}).out.find("can hold:      6049 records\n"), std::string::npos);
}

}  // namespace
}  // namespace testing_support
