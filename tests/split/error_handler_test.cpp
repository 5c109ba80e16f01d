// SPDX-License-Identifier: MIT
// The error handler: wherever a failure comes from, the report with the error number and the
// step number where the cursor stands, the beep, a non-zero exit status with one line for
// standard error, and no hand-back to VESPRANO.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/keys.h"
#include "files/numbers.h"
#include "split/steps.h"
#include "tests/split/split_fixture.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

class ErrorHandlerTest : public TorvalkTest {};

// The report as it stands on the screen: both numbers printed as number items.
std::string report_text(int error, int step) {
  return "Error number " + files::number_to_text(static_cast<float>(error)) + " " +
         " has occurred in line " + files::number_to_text(static_cast<float>(step)) + " ";
}

TEST_F(ErrorHandlerTest, ReportsBeepsAndEndsWithoutHandingBack) {
  const struct {
    const char* what;
    std::function<void()> make;
    std::vector<console::Key> script;
    int error;
    int step;
    int report_row;
    bool new_data_file;  // the new data file was created before the failure
  } cases[] = {
      {"no header file on drive B", [&] { fixture_.write_file('B', "MAIL.DTA", "x"); }, keys({"x"}),
       53, split::step::kListDatabases, 6, false},
      {"missing index",
       [&] {
         write_mail();
         std::filesystem::remove(fixture_.path('B', "MAIL.INX"));
       },
       keys({"x", "NEW", "Enter"}), 63, split::step::kReadDataRecord, 9, false},
      {"header without a width line",
       [&] {
         write_mail();
         fixture_.write_file('B', "MAIL.HDR", "NAME\r\n20\r\nCITY\r\n");
       },
       keys({"x", "NEW", "Enter"}), 62, split::step::kReadFieldWidth, 9, false},
      {"header of more fields than the program holds",
       [&] {
         write_mail();
         std::string header;
         for (int i = 1; i <= 43; ++i) header += 'F' + std::to_string(i) + "\r\n1\r\n";
         fixture_.write_file('B', "MAIL.HDR", header);
       },
       keys({"x", "NEW", "Enter"}), 5, split::step::kCheckFieldCount, 9, false},
      {"result name the file services refuse", [&] { write_mail(); }, keys({"x", "A.B", "Enter"}),
       52, split::step::kCreateNewData, 9, false},
      {"result name reaching outside drive A", [&] { write_mail(); }, keys({"x", "../X", "Enter"}),
       52, split::step::kCreateNewData, 9, false},
      {"empty result name", [&] { write_mail(); }, keys({"x", "Enter"}), 52,
       split::step::kCreateNewData, 9, false},
      {"VESPRANO not there at the end",
       [&] {
         write_mail();
         std::filesystem::remove(std::filesystem::path(drives_.program_folder) / "vesprano");
       },
       keys({"x", "NEW", "Enter", "x"}), 53, split::step::kBackAtEnd, 19, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    empty_drive('B');
    SetUp();
    c.make();
    const auto before_b = snapshot(fixture_.folder('B'));
    TorvalkRun run = start({"MAIL", 2}, c.script);
    EXPECT_EQ(run.outcome.kind, StopKind::kErrorReport);
    EXPECT_EQ(run.outcome.error_number, c.error);
    EXPECT_EQ(run.outcome.step_number, c.step);
    EXPECT_NE(run.outcome.exit_status, 0);
    EXPECT_EQ(run.outcome.message.find('\n'), std::string::npos);
    EXPECT_NE(run.outcome.message.find("Error number " + std::to_string(c.error) +
                                       " has occurred in line " + std::to_string(c.step)),
              std::string::npos)
        << run.outcome.message;
    EXPECT_EQ(row_of(run.screen(), c.report_row).substr(0, report_text(c.error, c.step).size()),
              report_text(c.error, c.step))
        << screen_dump(run.screen());
    ASSERT_FALSE(run.terminal->tones.empty());
    EXPECT_EQ(run.terminal->tones.back().hertz, 800);
    EXPECT_EQ(run.outcome.database_name, c.step < split::step::kOpenHeader ? "MAIL" : "B:MAIL");
    // The random open of a missing index creates it empty, as it does in VESPRANO; nothing else
    // on drive B changes.
    auto expected_b = before_b;
    if (c.step == split::step::kReadDataRecord) {
      expected_b.emplace_back("MAIL.INX", "");
      std::sort(expected_b.begin(), expected_b.end());
    }
    EXPECT_EQ(snapshot(fixture_.folder('B')), expected_b);
    EXPECT_EQ(fixture_.file_exists('A', "NEW.DTA"), c.new_data_file);
    EXPECT_EQ(fixture_.file_exists('A', "NEW.HDR"), c.new_data_file);
  }
}

}  // namespace
}  // namespace testing_support
