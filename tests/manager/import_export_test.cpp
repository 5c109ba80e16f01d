// SPDX-License-Identifier: MIT
// Export and import: CSV as RFC 4180 has it in UTF-8, every import refusal leaving the files as
// they were, the round trip, appending in an order that loads after every write, and the limit of
// 9999 records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/operations/operations.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/stopping_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Sends records out of databases and into others with export and import, and compares the text,
// the records and the file bytes. MAIL, with two records, is written before each test, and some
// tests add databases of other shapes. An import checks the whole CSV first, then appends its data
// records, and writes the index entry on the old end marker last, which is what makes the new
// records visible. The tests that stop or fail an import at successive steps depend on that order,
// and put the files back before each pass.
class TransferTest : public ManagerTest {
 protected:
  void SetUp() override {
    write_database("MAIL", people_header(), {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", ""}});
  }
};

TEST_F(TransferTest, ExportWritesNamesThenRecordsInIndexOrderQuotedWhereNeeded) {
  // The index order 2, 1, 4, 3 puts the second record first. A comma, a quote or a lone carriage
  // return makes a value need quotes; leading blanks do not. The record marked deleted is exported
  // like the others.
  write_database("ODD", people_header(),
                 {{"caf\x82", "Rome, Italy", "1"},
                  {"say \"hi\"", "  leading", "-2.5"},
                  {"line\rend", "", ""},
                  {"////", "deleted", ""}},
                 {2, 1, 4, 3});
  const CommandRun run = command({"export", "ODD"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "NAME,CITY,ZIP#\r\n"
            "\"say \"\"hi\"\"\",  leading,-2.5\r\n"
            "café,\"Rome, Italy\",1\r\n"
            "////,deleted,\r\n"
            "\"line\rend\",,\r\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(TransferTest, RoundTripGivesTheSameRecords) {
  // These values strain the CSV: letters outside ASCII, commas, a value that is a single quote, a
  // number with a blank inside, a deleted record and one that is empty throughout. The empty one
  // comes first in index order, so its row is two bare commas right under the names.
  const Records records = {{"caf\x82 \x90t\x82", "Rome, Italy", "1"},
                           {"say \"hi\"", "  leading", "-2.5"},
                           {"a,b,\"c\"", "\"", "+1 2"},
                           {"////", "deleted", ""},
                           {"", "", ""}};
  write_database("ODD", people_header(), records, {5, 2, 1, 4, 3});
  const std::string csv = fixture_.root + "/ODD.CSV";
  ASSERT_EQ(command({"export", "ODD", csv}).status, 0);
  ASSERT_EQ(command({"create", "COPY", "NAME:20", "CITY:15", "ZIP#:5"}).status, 0);
  const CommandRun run = command({"import", "COPY", csv});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:COPY: 5 records added\n");
  // The two data files hold these records in different orders; the lists match because records_of
  // follows the index.
  EXPECT_EQ(records_of("COPY", people_header()), records_of("ODD", people_header()));
  // Byte for byte: the copy's data file holds the records in the original's index order.
  std::string expected;
  for (int number : {5, 2, 1, 4, 3}) {
    expected += database::build_data_record(people_header(), records[number - 1]);
  }
  EXPECT_EQ(fixture_.read_file('B', "COPY.DTA").substr(0, expected.size()), expected);
  EXPECT_TRUE(vesprano_opens("COPY"));
}

TEST_F(TransferTest, ImportAppendsBehindTheLastRecordMatchingColumnsByName) {
  // The text mixes LF and CR LF, has its columns in another order than the fields, and stops
  // without a last line end.
  const CommandRun run =
      command({"import", "MAIL", "-"}, "ZIP#,NAME,CITY\n123,BROWN,ROME\r\n9,\"WHITE\",\"OSLO\"");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(records_of("MAIL", people_header()), (Records{{"SMITH", "LONDON", "12345"},
                                                          {"JONES", "PARIS", ""},
                                                          {"BROWN", "ROME", "123"},
                                                          {"WHITE", "OSLO", "9"}}));
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  // The two old entries fill bytes 0 to 19. Entry 3 begins at byte 20, where the end marker was,
  // and keeps only the first two characters of zip 123; the single 9 of WHITE is filled with a
  // blank. The new end marker follows at byte 40.
  EXPECT_EQ(index.substr(20, 30), "BRRO120003WHOS9 0004\\         ");
  EXPECT_EQ(command({"check", "MAIL"}).out, "B:MAIL: 4 records, consistent\n");
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

TEST_F(TransferTest, HeaderNamesMatchInAnyLetterCaseAndTrailingEmptyLinesAreNoRows) {
  // parse_csv gives an empty line as a row of one empty value. Import drops such rows at the end
  // of the text, but one between other rows is an error, as the table of bad imports shows.
  const CommandRun run =
      command({"import", "MAIL", "-"}, "zip#,Name,city\r\n7,BROWN,ROME\r\n\r\n\n\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:MAIL: 1 record added\n");
  EXPECT_EQ(records_of("MAIL", people_header()).back(),
            (std::vector<std::string>{"BROWN", "ROME", "7"}));

  // With fields that differ in letter case only, a name of a third spelling says which it is not.
  write_database("TWINS", database::make_field_list({"Name", "NAME"}, {5, 5}), {});
  // Exact spelling decides first: column NAME goes to the second field and Name to the first, so
  // the row A,B is stored as B, A.
  const CommandRun exact = command({"import", "TWINS", "-"}, "NAME,Name\nA,B\n");
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(records_of("TWINS", database::make_field_list({"Name", "NAME"}, {5, 5})),
            (Records{{"B", "A"}}));
  // The heading name equals neither field exactly and both when letter case is ignored, so nothing
  // is left to choose by.
  const CommandRun unclear = command({"import", "TWINS", "-"}, "name,NAME\nA,B\n");
  EXPECT_EQ(unclear.status, 1);
  EXPECT_NE(unclear.err.find("line 1: column 1 (name) names several fields that differ in letter "
                             "case only"),
            std::string::npos)
      << unclear.err;
}

// A header written by another program may give one name to several fields: export names each,
// and import takes such columns in the order of the fields.
TEST_F(TransferTest, FieldsOfOneNameTravelByPosition) {
  const database::FieldList twice = database::make_field_list({"A", "B", "A"}, {3, 3, 3});
  write_database("DUP", twice, {{"one", "two", "thr"}, {"x", "y", "z"}});
  const CommandRun exported = command({"export", "DUP"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "A,B,A\r\none,two,thr\r\nx,y,z\r\n");
  // Empties DUP but keeps its doubled name, so the records found afterwards can only come from the
  // import.
  write_database("DUP", twice, {});
  const CommandRun imported = command({"import", "DUP", "-"}, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(records_of("DUP", twice), (Records{{"one", "two", "thr"}, {"x", "y", "z"}}));
  // The first column A goes to field 1 and the second to field 3, wherever B stands, which makes
  // a1, b, a2.
  const CommandRun reordered = command({"import", "DUP", "-"}, "B,A,A\r\nb,a1,a2\r\n");
  ASSERT_EQ(reordered.status, 0) << reordered.err;
  EXPECT_EQ(records_of("DUP", twice).back(), (std::vector<std::string>{"a1", "b", "a2"}));
  // Only two fields are named A, so a third such column has no field left.
  const CommandRun thrice = command({"import", "DUP", "-"}, "A,B,A,A\r\n1,2,3,4\r\n");
  EXPECT_EQ(thrice.status, 1);
  EXPECT_NE(thrice.err.find("column 4 names the field A again"), std::string::npos) << thrice.err;
}

// Export then import gives every record back, also where a row of the CSV holds one empty value
// (read as a blank line, and so as no row, unless it is written as "").
TEST_F(TransferTest, ABlankRecordOfAOneFieldDatabaseTravelsToo) {
  const database::FieldList one = database::make_field_list({"NOTE"}, {8});
  write_database("ONE", one, {{"first"}, {""}, {"last"}, {""}});
  const CommandRun exported = command({"export", "ONE"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The quotes matter most for the last record: a bare empty line at the end of the text would be
  // dropped as no row.
  EXPECT_EQ(exported.out, "NOTE\r\nfirst\r\n\"\"\r\nlast\r\n\"\"\r\n");
  ASSERT_EQ(command({"create", "COPY", "NOTE:8"}).status, 0);
  const CommandRun imported = command({"import", "COPY", "-"}, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "B:COPY: 4 records added\n");
  EXPECT_EQ(records_of("COPY", one), (Records{{"first"}, {""}, {"last"}, {""}}));
}

// A header row may name some of the fields, in any order: the others stay empty. A column that
// names no field is refused unless left out, and a value too long unless cut.
TEST_F(TransferTest, ColumnsNameSomeFieldsExtraOnesAndLongValuesAsAsked) {
  // ZIP finds the field ZIP#, so a header row may leave off the #. Even with --ignore-extra, at
  // least one column must name a field. The --cut message counts values, not records: 22 and 21
  // letters become 20 and 1234567 becomes 12345, which makes three cut values in two records.
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::string csv;
    int status;
    std::string out;  // exact
    std::string err;  // part of it
    Records added;
  } cases[] = {
      {"a subset of the fields",
       {},
       "city\nROME\n",
       0,
       "B:MAIL: 1 record added\n",
       "",
       {{"", "ROME", ""}}},
      {"two of three, reordered",
       {},
       "ZIP,name\n9,BROWN\n1,WHITE\n",
       0,
       "B:MAIL: 2 records added\n",
       "",
       {{"BROWN", "", "9"}, {"WHITE", "", "1"}}},
      {"an extra column",
       {},
       "NAME,TOWN\nA,B\n",
       1,
       "",
       "line 1: column 2 names no field: TOWN",
       {}},
      {"an extra column left out",
       {"--ignore-extra"},
       "NAME,TOWN\nA,B\n",
       0,
       "B:MAIL: 1 record added\n",
       "",
       {{"A", "", ""}}},
      {"no column names a field",
       {"--ignore-extra"},
       "TOWN\nB\n",
       1,
       "",
       "line 1: no column names a field",
       {}},
      {"a value too long",
       {},
       "NAME,ZIP#\nA,1234567\n",
       1,
       "",
       "line 2: field ZIP# has 7 characters, more than its width 5",
       {}},
      {"values too long cut",
       {"--cut"},
       "NAME,ZIP#\n" + std::string(22, 'N') + ",1234567\nB,1\n" + std::string(21, 'M') + ",2\n",
       0,
       "B:MAIL: 3 records added\nB:MAIL: 3 values cut to the width of their field\n",
       "",
       {{std::string(20, 'N'), "", "12345"}, {"B", "", "1"}, {std::string(20, 'M'), "", "2"}}},
      {"one value cut",
       {"--cut", "--ignore-extra"},
       "NAME,X\n" + std::string(21, 'N') + ",y\n",
       0,
       "B:MAIL: 1 record added\nB:MAIL: 1 value cut to the width of its field\n",
       "",
       {{std::string(20, 'N'), "", ""}}},
  };
  const std::string data = fixture_.read_file('B', "MAIL.DTA");
  const std::string index = fixture_.read_file('B', "MAIL.INX");
  const Records old = records_of("MAIL", people_header());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset, the rows added by one case would show up among the records of the next.
    fixture_.write_file('B', "MAIL.DTA", data);
    fixture_.write_file('B', "MAIL.INX", index);
    std::vector<std::string> arguments{"import", "MAIL", "-"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandRun run = command(arguments, c.csv);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    Records expected = old;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(records_of("MAIL", people_header()), expected);
  }
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

struct BadImport {
  const char* what;
  std::string csv;
  const char* message;  // part of the message
};

TEST_F(TransferTest, EveryRowIsCheckedFirstAndAnyProblemWritesNothing) {
  const std::string names = "NAME,CITY,ZIP#\r\n";
  const std::string good = "BROWN,ROME,1\r\n";
  // Some of these fail in the CSV reader, such as a quote in a plain value; others fail against
  // the header, the widths or the PC character set. The note sign has a PC form, but its code is a
  // control code, so it is refused like the tab.
  const std::vector<BadImport> cases = {
      {"too few values", names + good + "WHITE,OSLO\r\n", "line 3: 2 values, not 3"},
      {"too many values", names + good + good + "A,B,1,2\r\n", "line 4: 4 values, not 3"},
      {"wider than its field", names + "A,ABCDEFGHIJKLMNOP,1\r\n",
       "line 2: field CITY has 16 characters, more than its width 15"},
      {"letter in a number", names + "A,B,12a\r\n", "line 2: field ZIP# is numeric and holds 'a'"},
      {"tab", names + "\"A\tB\",B,1\r\n", "line 2: field NAME holds a control character"},
      {"line end in a value", names + good + "\"two\r\nlines\",B,1\r\n",
       "line 3: field NAME holds a control character"},
      {"no PC form", names + "A,☃,1\r\n",
       "line 2: field CITY holds '☃', a character without a PC form"},
      {"not UTF-8", names + "A,\xff,1\r\n", "line 2: field CITY is not UTF-8 (a byte \\xFF)"},
      {"glyph of a control code", names + "A,♪,1\r\n", "line 2: field CITY holds a control"},
      {"end marker", names + good + "\\AB,B,1\r\n", "line 3: field NAME begins with \\"},
      {"quote in a plain value", names + "A\"B,C,1\r\n", "line 2: a quote inside a value"},
      {"text after a quote", names + "\"A\"B,C,1\r\n", "line 2: something follows a closing quote"},
      {"unclosed quote", names + good + "\"A,B,1\r\n" + good,
       "line 3: a quoted value is not closed"},
      {"unknown column", "NAME,TOWN,ZIP#\r\n" + good, "line 1: column 2 names no field: TOWN"},
      {"column twice", "NAME,CITY,NAME\r\n" + good, "line 1: column 3 names the field NAME again"},
      {"empty file", "", "line 1: the first row must name the fields"},
      {"an empty line between rows", names + good + "\r\n" + good, "line 3: 1 value, not 3"},
  };
  const auto before = snapshot(fixture_.root);
  for (const BadImport& bad : cases) {
    const CommandRun run = command({"import", "MAIL", "-"}, bad.csv);
    EXPECT_EQ(run.status, 1) << bad.what;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.what << ":\n" << run.err;
    EXPECT_NE(run.err.find("nothing was added to B:MAIL"), std::string::npos) << bad.what;
    EXPECT_EQ(snapshot(fixture_.root), before) << bad.what;
  }
}

TEST_F(TransferTest, AllProblemsAreListedWithTheirLines) {
  const CommandRun run =
      command({"import", "MAIL", "-"}, "NAME,CITY,ZIP#\nA,B,x\nfine,row,1\nC,D\n");
  EXPECT_EQ(run.err,
            "kalidor: import: line 2: field ZIP# is numeric and holds 'x' (only digits, -, ., + "
            "and blanks)\n"
            "kalidor: import: line 4: 2 values, not 3\n"
            "kalidor: import: nothing was added to B:MAIL\n");
}

TEST_F(TransferTest, TrailingBlanksDoNotCountAgainstTheWidth) {
  // That is 23 characters for a field of 20, but the last three are blanks and are not counted.
  const CommandRun run =
      command({"import", "MAIL", "-"}, "NAME,CITY,ZIP#\n" + std::string(20, 'N') + "   ,X,1\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(TransferTest, AKillAtAnyStepOfAnImportLeavesADatabaseThatLoads) {
  const std::string csv = "NAME,CITY,ZIP#\nBROWN,ROME,1\nWHITE,OSLO,2\nGREEN,BERN,3\n";
  const Records old = records_of("MAIL", people_header());
  const std::string old_data = fixture_.read_file('B', "MAIL.DTA");
  const std::string old_index = fixture_.read_file('B', "MAIL.INX");
  int kills = 0;
  // There is no upper bound: pass nth stops the import at its nth change, and the loop leaves
  // through the break once an import runs to its end with fewer changes than that.
  for (int nth = 1;; ++nth) {
    fixture_.write_file('B', "MAIL.DTA", old_data);
    fixture_.write_file('B', "MAIL.INX", old_index);
    StoppingFileSystem killer(files::real_file_system());
    killer.stop_at(nth);
    bool killed = false;
    try {
      // The operation is run without the command around it, and the exception caught below stands
      // for the death of the process.
      run_operation(killer, [&](program::Runtime& rt) {
        manager::import_database(rt, manager::DatabaseName{'B', "MAIL"}, csv);
      });
    } catch (const ProcessKilled&) {
      killed = true;
    }
    const Records now = records_of("MAIL", people_header());
    EXPECT_TRUE(vesprano_opens("MAIL")) << "killed at change " << nth;
    if (!killed) {
      EXPECT_EQ(now.size(), 5u);
      break;
    }
    // Until the entry on the old end marker is written the new records are hidden; after it
    // they are all there.
    EXPECT_TRUE(now == old || now.size() == 5u) << "killed at change " << nth;
    ++kills;
  }
  // If the file system never stopped anything, the loop would end on its first pass without one
  // kill having been tried; this count rules that out.
  EXPECT_GE(kills, 8);
}

TEST_F(TransferTest, AFailedWriteOfAnImportIsReportedAndTheOldRecordsStay) {
  const std::string csv = "NAME,CITY,ZIP#\nBROWN,ROME,1\nWHITE,OSLO,2\n";
  const Records old = records_of("MAIL", people_header());
  const std::string old_data = fixture_.read_file('B', "MAIL.DTA");
  const std::string old_index = fixture_.read_file('B', "MAIL.INX");
  // The import's writes in order: data records, index end marker, later entries, the entry on
  // the old end marker.
  for (int nth = 1; nth <= 4; ++nth) {
    fixture_.write_file('B', "MAIL.DTA", old_data);
    fixture_.write_file('B', "MAIL.INX", old_index);
    files::FaultyFileSystem faulty(files::real_file_system());
    faulty.fail(files::FsOperation::kWrite, nth, files::Fault::kDiskFull);
    // Only this one command sees the failing file system. The pointer is set back before the
    // checks, which need normal reads and writes, and before faulty goes out of scope at the end
    // of the pass.
    fs_ = &faulty;
    const CommandRun run = command({"import", "MAIL", "-"}, csv);
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.status, 1) << nth;
    EXPECT_EQ(run.err, "kalidor: import: B:MAIL: No space left on device\n") << nth;
    EXPECT_EQ(records_of("MAIL", people_header()), old) << nth;
    EXPECT_TRUE(vesprano_opens("MAIL")) << nth;
    // When the fourth write fails, the later entries are already in the index behind the old end
    // marker, so there the test asks only that the database opens with its old records.
    if (nth < 4) {
      // The data file's end marker is back where the index has its own.
      EXPECT_EQ(command({"check", "MAIL"}).status, 0) << nth;
    }
  }
}

TEST_F(TransferTest, AnImportThatWouldPass9999RecordsAddsNothing) {
  // With one field of width 1, a data record is 2 bytes and an index entry 6: two for the key and
  // four for the number. The end markers below are made to those lengths.
  const database::FieldList header = database::make_field_list({"N"}, {1});
  std::string data;
  std::string index;
  for (int number = 1; number <= 9997; ++number) {
    data += database::build_data_record(header, {"a"});
    index += database::build_index_entry({"a"}, number);
  }
  fixture_.write_file('B', "FULL.HDR", database::header_file_text(header));
  fixture_.write_file('B', "FULL.DTA", data + database::data_end_marker(2));
  fixture_.write_file('B', "FULL.INX", index + database::index_end_marker(6));
  const auto before = snapshot(fixture_.root);
  // 9997 + 4 would be 10001. The import is not done in part: the two rows that have room are
  // refused with the other two.
  const CommandRun over = command({"import", "FULL", "-"}, "N\nb\nc\nd\ne\n");
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.out, "");
  EXPECT_EQ(over.err,
            "kalidor: import: the file holds 4 records and B:FULL has room for 2 more (9999 at "
            "most): nothing was added\n");
  EXPECT_EQ(snapshot(fixture_.root), before);
  // Up to the last record that fits.
  const CommandRun fits = command({"import", "FULL", "-"}, "N\nb\nc\n");
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(fits.out, "B:FULL: 2 records added\n");
  EXPECT_EQ(command({"check", "FULL"}).out, "B:FULL: 9999 records, consistent\n");
  // Entry 9999 begins at byte 9998 * 6 = 59988. Its number fills the four digits, and the end
  // marker, 6 bytes long like an entry, comes right after it.
  EXPECT_EQ(fixture_.read_file('B', "FULL.INX").substr(9998 * 6), "c 9999\\     ");
  const CommandRun full = command({"import", "FULL", "-"}, "N\nz\n");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("room for 0 more"), std::string::npos) << full.err;
  EXPECT_EQ(command({"check", "FULL"}).out, "B:FULL: 9999 records, consistent\n");
}

TEST_F(TransferTest, ADatabaseThatIsNotConsistentIsNeitherExportedNorImportedInto) {
  // The keys fit the two records, but the second entry names data record 9, which does not exist.
  fixture_.write_file('B', "MAIL.INX", "SMLO120001JOPA  0009\\         ");
  const auto before = snapshot(fixture_.root);
  CommandRun run = command({"export", "MAIL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("B:MAIL is not consistent (entry 2 names data record 9 of 3)"),
            std::string::npos)
      << run.err;
  // The row itself could be imported, so the refusal comes from the index alone.
  run = command({"import", "MAIL", "-"}, "NAME,CITY,ZIP#\nA,B,1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(snapshot(fixture_.root), before);
}

}  // namespace
}  // namespace testing_support
