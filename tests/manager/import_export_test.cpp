// Export and import: CSV as RFC 4180 has it in UTF-8, every import refusal leaving the files as
// they were, the round trip, appending in an order that loads after every write, and the limit of
// 9999 records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/operations.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/stopping_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

class TransferTest : public ManagerTest {
 protected:
  void SetUp() override {
    write_database("MAIL", mail_header(), {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", ""}});
  }
};

TEST_F(TransferTest, ExportWritesNamesThenRecordsInIndexOrderQuotedWhereNeeded) {
  write_database("ODD", mail_header(),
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

TEST_F(TransferTest, ExportToAFileOnADrive) {
  EXPECT_EQ(command({"export", "MAIL", "A:OUT.CSV"}).status, 0);
  EXPECT_EQ(drives_.read_file('A', "OUT.CSV"),
            "NAME,CITY,ZIP#\r\nSMITH,LONDON,12345\r\nJONES,PARIS,\r\n");
  const auto before = snapshot(drives_.root);
  for (const char* target : {"MAIL.HDR", "B:mail.dta", "X.INX", "../OUT.CSV", "C:OUT.CSV"}) {
    EXPECT_EQ(command({"export", "MAIL", target}).status, 1) << target;
  }
  EXPECT_EQ(snapshot(drives_.root), before);
}

TEST_F(TransferTest, RoundTripGivesTheSameRecords) {
  const Records records = {{"caf\x82 \x90t\x82", "Rome, Italy", "1"},
                           {"say \"hi\"", "  leading", "-2.5"},
                           {"a,b,\"c\"", "\"", "+1 2"},
                           {"////", "deleted", ""},
                           {"", "", ""}};
  write_database("ODD", mail_header(), records, {5, 2, 1, 4, 3});
  ASSERT_EQ(command({"export", "ODD", "ODD.CSV"}).status, 0);
  ASSERT_EQ(command({"create", "COPY", "NAME:20", "CITY:15", "ZIP#:5"}).status, 0);
  const CommandRun run = command({"import", "COPY", "ODD.CSV"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:COPY: 5 records added\n");
  EXPECT_EQ(records_of("COPY", mail_header()), records_of("ODD", mail_header()));
  // Byte for byte: the copy's data file holds the records in the original's index order.
  std::string expected;
  for (int number : {5, 2, 1, 4, 3}) {
    expected += database::build_data_record(mail_header(), records[number - 1]);
  }
  EXPECT_EQ(drives_.read_file('B', "COPY.DTA").substr(0, expected.size()), expected);
  EXPECT_TRUE(vesprano_opens("COPY"));
}

TEST_F(TransferTest, ImportAppendsBehindTheLastRecordMatchingColumnsByName) {
  const CommandRun run =
      command({"import", "MAIL", "-"}, "ZIP#,NAME,CITY\n123,BROWN,ROME\r\n9,\"WHITE\",\"OSLO\"");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(records_of("MAIL", mail_header()), (Records{{"SMITH", "LONDON", "12345"},
                                                        {"JONES", "PARIS", ""},
                                                        {"BROWN", "ROME", "123"},
                                                        {"WHITE", "OSLO", "9"}}));
  const std::string index = drives_.read_file('B', "MAIL.INX");
  EXPECT_EQ(index.substr(20, 30), "BRRO120003WHOS9 0004\\         ");
  EXPECT_EQ(command({"check", "MAIL"}).out, "B:MAIL: 4 records, consistent\n");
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
  const std::vector<BadImport> cases = {
      {"too few values", names + good + "WHITE,OSLO\r\n", "line 3: 2 values, not 3"},
      {"too many values", names + good + good + "A,B,1,2\r\n", "line 4: 4 values, not 3"},
      {"wider than its field", names + "A,ABCDEFGHIJKLMNOP,1\r\n",
       "line 2: field CITY has 16 characters, more than its width 15"},
      {"letter in a number", names + "A,B,12a\r\n", "line 2: field ZIP# is numeric and holds a"},
      {"tab", names + "\"A\tB\",B,1\r\n", "line 2: field NAME holds a control character"},
      {"line end in a value", names + good + "\"two\r\nlines\",B,1\r\n",
       "line 3: field NAME holds a control character"},
      {"no PC form", names + "A,☃,1\r\n", "line 2: field CITY holds a character without a PC form"},
      {"not UTF-8", names + "A,\xff,1\r\n", "line 2: field CITY is not UTF-8"},
      {"glyph of a control code", names + "A,♪,1\r\n", "line 2: field CITY holds a control"},
      {"end marker", names + good + "\\AB,B,1\r\n", "line 3: field NAME begins with \\"},
      {"quote in a plain value", names + "A\"B,C,1\r\n", "line 2: a quote inside a value"},
      {"text after a quote", names + "\"A\"B,C,1\r\n", "line 2: something follows a closing quote"},
      {"unclosed quote", names + good + "\"A,B,1\r\n" + good,
       "line 3: a quoted value is not closed"},
      {"unknown column", "NAME,TOWN,ZIP#\r\n" + good, "line 1: column 2 names no field: TOWN"},
      {"column twice", "NAME,CITY,NAME\r\n" + good, "line 1: column 3 names the field NAME again"},
      {"column missing", "NAME,CITY\r\nA,B\r\n", "line 1: no column names the field ZIP#"},
      {"empty file", "", "line 1: the first row must name the fields"},
      {"a late empty line", names + good + "\r\n", "line 3: 1 values, not 3"},
  };
  const auto before = snapshot(drives_.root);
  for (const BadImport& bad : cases) {
    const CommandRun run = command({"import", "MAIL", "-"}, bad.csv);
    EXPECT_EQ(run.status, 1) << bad.what;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.what << ":\n" << run.err;
    EXPECT_NE(run.err.find("nothing was added to B:MAIL"), std::string::npos) << bad.what;
    EXPECT_EQ(snapshot(drives_.root), before) << bad.what;
  }
}

TEST_F(TransferTest, AllProblemsAreListedWithTheirLines) {
  const CommandRun run =
      command({"import", "MAIL", "-"}, "NAME,CITY,ZIP#\nA,B,x\nfine,row,1\nC,D\n");
  EXPECT_EQ(run.err,
            "kalidor: import: line 2: field ZIP# is numeric and holds x (only digits, -, ., + "
            "and blanks)\n"
            "kalidor: import: line 4: 2 values, not 3\n"
            "kalidor: import: nothing was added to B:MAIL\n");
}

TEST_F(TransferTest, TrailingBlanksDoNotCountAgainstTheWidth) {
  const CommandRun run =
      command({"import", "MAIL", "-"}, "NAME,CITY,ZIP#\n" + std::string(20, 'N') + "   ,X,1\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(TransferTest, AKillAtAnyStepOfAnImportLeavesADatabaseThatLoads) {
  const std::string csv = "NAME,CITY,ZIP#\nBROWN,ROME,1\nWHITE,OSLO,2\nGREEN,BERN,3\n";
  const Records old = records_of("MAIL", mail_header());
  const std::string old_data = drives_.read_file('B', "MAIL.DTA");
  const std::string old_index = drives_.read_file('B', "MAIL.INX");
  int kills = 0;
  for (int nth = 1;; ++nth) {
    drives_.write_file('B', "MAIL.DTA", old_data);
    drives_.write_file('B', "MAIL.INX", old_index);
    StoppingFileSystem killer(files::real_file_system());
    killer.stop_at(nth);
    bool killed = false;
    try {
      run_operation(killer, [&](program::Runtime& rt) {
        manager::import_database(rt, manager::DatabaseName{'B', "MAIL"}, csv);
      });
    } catch (const ProcessKilled&) {
      killed = true;
    }
    const Records now = records_of("MAIL", mail_header());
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
  EXPECT_GE(kills, 8);
}

TEST_F(TransferTest, AFailedWriteOfAnImportIsReportedWithItsStepAndTheOldRecordsStay) {
  const std::string csv = "NAME,CITY,ZIP#\nBROWN,ROME,1\nWHITE,OSLO,2\n";
  const Records old = records_of("MAIL", mail_header());
  const std::string old_data = drives_.read_file('B', "MAIL.DTA");
  const std::string old_index = drives_.read_file('B', "MAIL.INX");
  // The import's writes in order: data records, index end marker, later entries, the entry on
  // the old end marker.
  const int steps[] = {manager::step::kAppendData, manager::step::kAppendIndexEndMarker,
                       manager::step::kAppendEntries, manager::step::kAppendFirstEntry};
  for (int nth = 1; nth <= 4; ++nth) {
    drives_.write_file('B', "MAIL.DTA", old_data);
    drives_.write_file('B', "MAIL.INX", old_index);
    files::FaultyFileSystem faulty(files::real_file_system());
    faulty.fail(files::FsOperation::kWrite, nth, files::Fault::kDiskFull);
    fs_ = &faulty;
    const CommandRun run = command({"import", "MAIL", "-"}, csv);
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.status, 1) << nth;
    EXPECT_EQ(run.err,
              "kalidor: import: MAIL: Disk full in line " + std::to_string(steps[nth - 1]) + "\n")
        << nth;
    EXPECT_EQ(records_of("MAIL", mail_header()), old) << nth;
    EXPECT_TRUE(vesprano_opens("MAIL")) << nth;
    if (nth < 4) {
      // The data file's end marker is back where the index has its own.
      EXPECT_EQ(command({"check", "MAIL"}).status, 0) << nth;
    }
  }
}

TEST_F(TransferTest, ImportStopsAt9999Records) {
  const database::FieldList header = database::make_field_list({"N"}, {1});
  std::string data;
  std::string index;
  for (int number = 1; number <= 9997; ++number) {
    data += database::build_data_record(header, {"a"});
    index += database::build_index_entry({"a"}, number);
  }
  drives_.write_file('B', "FULL.HDR", database::header_file_text(header));
  drives_.write_file('B', "FULL.DTA", data + database::data_end_marker(2));
  drives_.write_file('B', "FULL.INX", index + database::index_end_marker(6));
  const CommandRun run = command({"import", "FULL", "-"}, "N\nb\nc\nd\ne\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "B:FULL: 2 records added\n");
  EXPECT_EQ(run.err,
            "kalidor: import: stopped at 9999 records: the rows from line 4 on were not added\n");
  EXPECT_EQ(command({"check", "FULL"}).out, "B:FULL: 9999 records, consistent\n");
  EXPECT_EQ(drives_.read_file('B', "FULL.INX").substr(9998 * 6), "c 9999\\     ");
  const CommandRun again = command({"import", "FULL", "-"}, "N\nz\n");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "B:FULL: 0 records added\n");
}

TEST_F(TransferTest, ADatabaseThatIsNotConsistentIsNeitherExportedNorImportedInto) {
  drives_.write_file('B', "MAIL.INX", "SMLO120001JOPA  0009\\         ");
  const auto before = snapshot(drives_.root);
  CommandRun run = command({"export", "MAIL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("B:MAIL is not consistent (entry 2 names data record 9 of 3)"),
            std::string::npos)
      << run.err;
  run = command({"import", "MAIL", "-"}, "NAME,CITY,ZIP#\nA,B,1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(snapshot(drives_.root), before);
  EXPECT_EQ(command({"import", "MAIL", "NOFILE.CSV"}).err,
            "kalidor: import: there is no file NOFILE.CSV\n");
}

}  // namespace
}  // namespace testing_support
