// Start-up on a database handed over by name: loading the header, opening the files, finding the
// end marker and loading the previous record, and the ways that fails.

#include <gtest/gtest.h>

#include "console/keys.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using files::StopKind;

class StartupTest : public EntryTest {};

TEST_F(StartupTest, HandedNameOpensAtOnceWithOrWithoutDrivePrefix) {
  write_mail();
  for (const char* name : {"MAIL", "A:MAIL", "B:MAIL", "b:MAIL"}) {
    SCOPED_TRACE(name);
    VespranoRun run = start({name, 1}, {});
    EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded);
    EXPECT_EQ(run.outcome.database_name, "B:MAIL");
    EXPECT_EQ(trimmed_row(run.screen(), 1), std::string(29, ' ') + "MAIN MENU");
    const entry::Vesprano& v = *run.program;
    EXPECT_EQ(v.fields.count, 3);
    EXPECT_EQ(v.fields.names, (std::vector<std::string>{"NAME", "CITY", "ZIP#"}));
    EXPECT_EQ(v.fields.widths, (std::vector<int>{20, 15, 5}));
    EXPECT_EQ(v.fields.index_length, 10);
    EXPECT_EQ(v.fields.data_length, 41);
    EXPECT_EQ(v.end_position, 4);
    EXPECT_EQ(v.current_position, 4);
    EXPECT_EQ(v.previous_record,
              (std::vector<std::string>{database::fit_to_width("BROWN", 20),
                                        database::fit_to_width("ROME", 15), "00100"}));
  }
}

TEST_F(StartupTest, PreviousRecordIsTheOneTheLastIndexEntryNames) {
  // Index order 3, 1, 2: the last entry names data record 2.
  write_database("MAIL", people_header(),
                 {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"}},
                 {3, 1, 2});
  VespranoRun run = start({"MAIL", 2}, {});
  EXPECT_EQ(run.program->data_record_number, 2);
  EXPECT_EQ(run.program->previous_record[0], database::fit_to_width("JONES", 20));
  EXPECT_EQ(run.program->end_position, 4);
}

TEST_F(StartupTest, EmptyDatabaseOpensWithABlankPreviousRecord) {
  write_database("NEW", people_header(), {});
  VespranoRun run = start({"NEW", 1}, {});
  EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded);
  EXPECT_EQ(run.program->end_position, 1);
  EXPECT_EQ(run.program->previous_record,
            (std::vector<std::string>{std::string(20, ' '), std::string(15, ' '), "     "}));
  EXPECT_EQ(trimmed_row(run.screen(), 23), std::string(9, ' ') + "WHICH ONE?");
}

TEST_F(StartupTest, WideRecordsLoad) {
  // R = 601, past the old 507-byte limit.
  const database::FieldList header = database::make_field_list(
      {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, std::vector<int>(10, 60));
  std::vector<std::string> record(10, std::string(60, 'x'));
  write_database("WIDE", header, {record, record});
  VespranoRun run = start({"WIDE", 1}, {});
  EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded);
  EXPECT_EQ(run.program->fields.data_length, 601);
  EXPECT_EQ(run.program->end_position, 3);
}

// Failures at start-up that end the program through the exit path with a message.
TEST_F(StartupTest, BrokenDatabasesEndWithTheirMessage) {
  const std::string hdr_missing = "Can't find HDR file in drive B";
  const std::string no_data = "Can't find data in drive B";
  const std::string mail_hdr = database::header_file_text(people_header());
  struct Case {
    const char* what;
    std::function<void(EntryTest&)> damage;
    std::string message;
  };
  auto replace = [this](const std::string& file, const std::string& bytes) {
    write_file(path_b(file), bytes);
  };
  const std::vector<Case> cases = {
      {"missing header file", [&](EntryTest&) { std::filesystem::remove(path_b("MAIL.HDR")); },
       hdr_missing},
      {"missing data file", [&](EntryTest&) { std::filesystem::remove(path_b("MAIL.DTA")); },
       no_data},
      {"missing index file", [&](EntryTest&) { std::filesystem::remove(path_b("MAIL.INX")); },
       no_data},
      {"data file shorter than the index",
       [&](EntryTest&) {
         std::string data = read_file(path_b("MAIL.DTA"));
         replace("MAIL.DTA", data.substr(0, 41 * 3));
       },
       no_data},
      {"empty line after the last width",
       [&](EntryTest&) { replace("MAIL.HDR", mail_hdr + "\r\n"); }, no_data},
      {"no width line after the last name",
       [&](EntryTest&) { replace("MAIL.HDR", mail_hdr + "PHONE\r\n"); }, no_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_mail();
    c.damage(*this);
    VespranoRun run = start({"MAIL", 1}, {});
    EXPECT_EQ(run.outcome.kind, StopKind::kEnded);
    EXPECT_EQ(run.outcome.message, c.message);
    EXPECT_NE(run.outcome.exit_status, 0);
    EXPECT_EQ(trimmed_row(run.screen(), 1), "");  // the exit path clears the screen at once
    for (const auto& file : run.program->rt.files.table) EXPECT_FALSE(file.has_value());
  }
}

TEST_F(StartupTest, HeaderEndingInByte26OrWithoutLineEndLoads) {
  const std::string hdr = database::header_file_text(people_header());
  for (const std::string& bytes :
       {hdr + "\x1a", hdr + "\x1a" + "JUNK\r\n9\r\n", hdr.substr(0, hdr.size() - 2)}) {
    write_mail();
    write_file(path_b("MAIL.HDR"), bytes);
    VespranoRun run = start({"MAIL", 1}, {});
    EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded) << run.outcome.message;
    EXPECT_EQ(run.program->fields.count, 3);
  }
}

TEST_F(StartupTest, HeadersTheFormCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::vector<int> widths;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"one field of 66", {66}, false},
      {"one field of 67", {67}, true},
      {"21 fields of 66", std::vector<int>(21, 66), false},
      {"22 fields of 26", std::vector<int>(22, 26), false},
      {"22 fields, one of 27",
       [] {
         auto w = std::vector<int>(22, 5);
         w[21] = 27;
         return w;
       }(),
       true},
      {"42 fields", std::vector<int>(42, 1), false},
      {"43 fields", std::vector<int>(43, 1), true},
      {"a width of 0", {10, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (size_t i = 0; i < c.widths.size(); ++i) names.push_back("F" + std::to_string(i));
    write_database("FORM", database::make_field_list(names, c.widths), {});
    VespranoRun run = start({"FORM", 1}, {});
    if (c.refused) {
      EXPECT_EQ(run.outcome.kind, StopKind::kEnded);
      EXPECT_NE(run.outcome.exit_status, 0);
      EXPECT_NE(run.outcome.message.find("Can't use HDR file in drive B"), std::string::npos);
    } else {
      EXPECT_EQ(run.outcome.kind, StopKind::kScriptEnded) << run.outcome.message;
    }
  }
  // A width that is no whole number.
  write_file(path_b("FORM.HDR"), "NAME\r\n2.5\r\n");
  VespranoRun run = start({"FORM", 1}, {});
  EXPECT_NE(run.outcome.message.find("Can't use HDR file"), std::string::npos);
}

}  // namespace
}  // namespace testing_support
