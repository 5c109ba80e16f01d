// SPDX-License-Identifier: MIT
// create --from: the fields worked out from a CSV file's header row and values, the rows made
// the first records in one create, and --dry-run, which prints the fields and writes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"

namespace testing_support {
namespace {

// Gives `create --from -` CSV text as its input and compares the output and the files with exact
// expectations. The dry-run table covers how names, the numeric # and widths are derived; the next
// test follows two rows from creation through check, export and import. The refusal test compares
// snapshots of the drives, and its --cut run comes last because that one does create NEW.
class CreateFromTest : public ManagerTest {};

// One value such as A7 makes a column text, and so does a column with no values at all, while an
// empty value among numbers does not. Widths count PC characters: café is 4, though its UTF-8
// takes 5 bytes, and 70 letters stop at 66. A repeated name gets its number inside the 13
// characters, so a second ABCDEFGHIJKLM becomes ABCDEFGHIJKL2. An empty heading is named by its
// position, as FIELD4.
TEST_F(CreateFromTest, FieldNamesAreMadeLegalAndWidthsFitTheLongestValue) {
  const struct {
    const char* what;
    std::string csv;
    std::string fields;  // what --dry-run prints
  } cases[] = {
      {"capitals, widths, a numeric column", "name,City,zip\nSMITH,LONDON,12345\nJO,ROME,7\n",
       "NAME:5\nCITY:6\nZIP#:5\n"},
      {"a number column needs a number", "code\n12\nA7\n", "CODE:2\n"},
      {"signs, points and blanks are numbers", "n\n-1.5\n +2 \n\n3\n", "N#:4\n"},
      {"an empty column is text of width 1", "a,b\nx,\ny,\n", "A:1\nB:1\n"},
      {"a # of a text column goes", "no#,qty#\nA12,4\n", "NO:3\nQTY#:1\n"},
      {"blanks at the ends, a control character", "  first name  ,\"a\tb\"\nX,Y\n",
       "FIRST NAME:1\nA_B:1\n"},
      {"PC letters in capitals, no PC form replaced", "straße,é☃\nx,y\n", "STRAßE:1\nÉ_:1\n"},
      {"cut to 13 characters", "a_very_long_heading_indeed\nx\n", "A_VERY_LONG_H:1\n"},
      {"made unique", "Name,NAME,name,,\nA,B,C,D,E\n",
       "NAME:1\nNAME2:1\nNAME3:1\nFIELD4:1\nFIELD5:1\n"},
      {"unique within 13 characters", "abcdefghijklmn,abcdefghijklmz\nx,y\n",
       "ABCDEFGHIJKLM:1\nABCDEFGHIJKL2:1\n"},
      {"widths in PC characters, at most 66", "a,b\ncafé," + std::string(70, 'x') + "\n",
       "A:4\nB:66\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandRun run = command({"create", "NEW", "--from", "-", "--dry-run"}, c.csv);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.fields);
    // The drive is still empty after a dry run, so the cases can share the name NEW.
    EXPECT_EQ(fixture_.list('B'), std::vector<std::string>{});
  }
}

TEST_F(CreateFromTest, TheRowsBecomeTheFirstRecordsOfADatabaseVespranoOpens) {
  const std::string csv = "Name,City,Zip\nSMITH,\"LONDON, UK\",12345\nJOSÉ,MADRID,28001\n";
  const CommandRun run = command({"create", "PEOPLE", "--from", "-"}, csv);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "created B:PEOPLE with 3 fields and 2 records\n");
  // Both zips are digits, so ZIP becomes ZIP#. CITY is 10 wide from LONDON, UK, whose comma
  // belongs to the quoted value, and NAME is 5 from SMITH.
  const database::FieldList header =
      database::make_field_list({"NAME", "CITY", "ZIP#"}, {5, 10, 5});
  EXPECT_EQ(fixture_.read_file('B', "PEOPLE.HDR"), database::header_file_text(header));
  EXPECT_EQ(records_of("PEOPLE", header),
            (std::vector<std::vector<std::string>>{{"SMITH", "LONDON, UK", "12345"},
                                                   {"JOS\x90", "MADRID", "28001"}}));
  EXPECT_EQ(command({"check", "PEOPLE"}).out, "B:PEOPLE: 2 records, consistent\n");
  EXPECT_TRUE(vesprano_opens("PEOPLE"));
  // Its own export imports into it again, column names and all.
  const CommandRun exported = command({"export", "PEOPLE"});
  EXPECT_EQ(command({"import", "PEOPLE", "-"}, exported.out).out, "B:PEOPLE: 2 records added\n");
}

TEST_F(CreateFromTest, ARowThatCannotBeImportedCreatesNothing) {
  const struct {
    const char* what;
    std::string csv;
    const char* message;
  } cases[] = {
      {"a ragged row", "a,b\n1,2\n3\n", "line 3: 1 value, not 2"},
      {"a value wider than the form", "a\n" + std::string(67, 'x') + "\n",
       "line 2: field A has 67 characters, more than its width 66"},
      {"an end marker", "a\n\\x\n", "line 2: field A begins with \\"},
      {"no header row", "", "line 1: the first row must name the fields"},
      {"43 columns", std::string(42, ',') + "\n", "43 fields are more than the 42"},
      {"broken quotes", "a\n\"x\n", "line 2: a quoted value is not closed"},
  };
  // MAIL must be there before the snapshot is taken: it is the name already in use further down.
  write_mail();
  const auto before = snapshot(fixture_.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandRun run = command({"create", "NEW", "--from", "-"}, c.csv);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(fixture_.root), before);
  }
  // The CSV itself is good, so the refusal comes from the name alone.
  const CommandRun taken = command({"create", "MAIL", "--from", "-"}, "a\nb\n");
  EXPECT_EQ(taken.err, "kalidor: create: B:MAIL already exists\n");
  EXPECT_EQ(snapshot(fixture_.root), before);
  // The 67 characters refused above pass with --cut: the field is made 66 wide and the value loses
  // one character.
  const CommandRun cut =
      command({"create", "NEW", "--from", "-", "--cut"}, "a\n" + std::string(67, 'x') + "\n");
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.out,
            "created B:NEW with 1 field and 1 record\n"
            "B:NEW: 1 value cut to the width of its field\n");
}

}  // namespace
}  // namespace testing_support
