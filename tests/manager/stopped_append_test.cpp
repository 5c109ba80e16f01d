// SPDX-License-Identifier: MIT
// A database an append was stopped in (VESPRANO killed while it saved a record, an import cut
// short): the new data record stands where the data end marker stood, both end markers one past
// it, and the index still ends before it. VESPRANO opens it as it was before the append, so
// KALIDOR's check, export and sort take it as it is too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/formats.h"
#include "tests/manager/manager_fixture.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

const Records kPeople = {{"SMITH", "BOSTON", "02101"}, {"JONES", "ATLANTA", "30301"}};

class StoppedAppendTest : public ManagerTest {
 protected:
  void SetUp() override {
    write_database("MAIL", people_header(), kPeople, {2, 1});
    const database::FieldList fields = people_header();
    std::string data = fixture_.read_file('B', "MAIL.DTA");
    data.resize(data.size() - static_cast<size_t>(fields.data_length));  // the old end marker
    data += database::build_data_record(fields, {"BROWN", "ROME", "00100"});
    data += database::data_end_marker(fields.data_length);
    fixture_.write_file('B', "MAIL.DTA", data);
    fixture_.write_file(
        'B', "MAIL.INX",
        fixture_.read_file('B', "MAIL.INX") + database::index_end_marker(fields.index_length));
  }
};

TEST_F(StoppedAppendTest, CheckExportAndSortTakeTheDatabaseAsItWasBeforeTheAppend) {
  ASSERT_TRUE(vesprano_opens("MAIL"));
  const CommandRun check = command({"check", "MAIL"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "B:MAIL: 2 records, consistent\n");

  const CommandRun exported = command({"export", "MAIL"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "NAME,CITY,ZIP#\r\nJONES,ATLANTA,30301\r\nSMITH,BOSTON,02101\r\n");

  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  const CommandRun sorted = command({"sort", "MAIL", "CITY"});
  EXPECT_EQ(sorted.status, 0) << sorted.err;
  EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), data);
  EXPECT_EQ(command({"export", "MAIL"}).out,
            "NAME,CITY,ZIP#\r\nJONES,ATLANTA,30301\r\nSMITH,BOSTON,02101\r\n");
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

}  // namespace
}  // namespace testing_support
