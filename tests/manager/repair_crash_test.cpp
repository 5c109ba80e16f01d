// SPDX-License-Identifier: MIT
// check --repair and restructure stopped at every change, as a kill stops them and as a power
// loss stops the machine: the next program finds the old database or the new one, whole; bytes a
// repair cuts off are never lost; and a repair run again finishes the work.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/consistency.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/crash_loop.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

const Records kPeople = {
    {"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"},
    {"WHITE", "OSLO", "4"},   {"GREEN", "BERN", "5"},  {"BLACK", "LIMA", "6"},
    {"GRAY", "KIEV", "7"},    {"KING", "CAIRO", "8"},  {"WOOD", "DELHI", "9"},
};
const std::vector<int> kShown = {5, 3, 1, 9, 2, 4, 8, 6, 7};
const std::string kPart = "PART RECORD";

class RepairCrashTest : public ManagerTest {
 protected:
  // Runs `kalidor ARGUMENTS` over `fs`; true when it reported success. A stop unwinds out of it.
  bool finished(files::FileSystem& fs, const std::vector<std::string>& arguments) {
    fs_ = &fs;
    struct Restore {
      files::FileSystem*& fs;
      ~Restore() { fs = &unsynced_file_system(); }
    } restore{fs_};
    const CommandRun run = command(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0;
  }

  std::vector<std::string> folders() const { return {fixture_.folder('A'), fixture_.folder('B')}; }

  // Drive B with MAIL alone, its index cut after five entries and a part record behind its data.
  void write_damaged_mail() {
    for (const std::string& name : fixture_.list('B')) {
      std::filesystem::remove(fixture_.path('B', name));
    }
    write_database("MAIL", people_header(), kPeople, kShown);
    fixture_.write_file('B', "MAIL.INX", fixture_.read_file('B', "MAIL.INX").substr(0, 50));
    fixture_.write_file('B', "MAIL.DTA", fixture_.read_file('B', "MAIL.DTA") + kPart);
  }

  // Whether one of the files a repair keeps cut bytes in holds `bytes`.
  bool kept_beside(const std::string& bytes) {
    const std::vector<std::string> names = fixture_.list('B');
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return name.starts_with("MAIL.DTA.PART") && !name.ends_with(".new") &&
             fixture_.read_file('B', name) == bytes;
    });
  }
};

TEST_F(RepairCrashTest, ARepairLeavesTheOldFilesOrTheRepairedOnesAndNeverLosesTheCutBytes) {
  // Five entries kept in their order, the other four records after them in data order.
  const std::vector<int> repaired_order = {5, 3, 1, 9, 2, 4, 6, 7, 8};
  Records repaired;
  for (int number : repaired_order) repaired.push_back(kPeople[static_cast<size_t>(number - 1)]);
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            write_damaged_mail();
            confirmed = false;
          },
      .run =
          [&](files::FileSystem& fs) {
            confirmed = finished(fs, {"check", "--repair", "MAIL"});
          },
      .check =
          [&](const CrashPoint&) {
            fs_ = &unsynced_file_system();
            // The part record is in the data file still, or kept beside it.
            const std::string data = fixture_.read_file('B', "MAIL.DTA");
            EXPECT_TRUE(data.ends_with(kPart) || kept_beside(kPart)) << "the cut bytes are lost";
            if (confirmed) {
              EXPECT_FALSE(data.ends_with(kPart));
              EXPECT_EQ(command({"check", "MAIL"}).status, 0);
            }
            // The next repair finishes the work, and the result is the same whatever stopped.
            const CommandRun again = command({"check", "--repair", "MAIL"});
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(records_of("MAIL", people_header()), repaired);
            EXPECT_TRUE(kept_beside(kPart));
            for (const std::string& name : fixture_.list('B')) {
              EXPECT_TRUE(name == "MAIL.DTA" || name == "MAIL.HDR" || name == "MAIL.INX" ||
                          (name.starts_with("MAIL.DTA.PART") && !name.ends_with(".new")))
                  << name;
            }
            const database::Consistency rules =
                database::check_consistency(people_header(), fixture_.read_file('B', "MAIL.INX"),
                                            fixture_.read_file('B', "MAIL.DTA"));
            EXPECT_TRUE(rules.consistent);
            EXPECT_TRUE(vesprano_opens("MAIL"));
          },
  };
  // The kept bytes: a file made, written, synced, renamed, the folder synced; then the replace:
  // its record made and synced, three new files written and synced, the folder synced, the
  // record written and synced, three renames, the folder synced, the record removed and synced.
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 20);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

TEST_F(RepairCrashTest, ARestructureLeavesTheOldDatabaseOrTheNewWholeForTheNextProgram) {
  const database::FieldList new_header = database::make_field_list({"TOWN", "NAME"}, {15, 20});
  Records old_shown;
  Records new_shown;
  for (int number : kShown) {
    const auto& person = kPeople[static_cast<size_t>(number - 1)];
    old_shown.push_back(person);
    new_shown.push_back({person[1], person[0]});
  }
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            for (const std::string& name : fixture_.list('B')) {
              std::filesystem::remove(fixture_.path('B', name));
            }
            write_database("MAIL", people_header(), kPeople, kShown);
            confirmed = false;
          },
      .run =
          [&](files::FileSystem& fs) {
            confirmed = finished(fs, {"restructure", "MAIL", "TOWN=CITY:15", "NAME:20"});
          },
      .check =
          [&](const CrashPoint&) {
            fs_ = &unsynced_file_system();
            EXPECT_EQ(command({"check", "MAIL"}).status, 0);  // the next program opens it
            EXPECT_EQ(fixture_.list('B'),
                      (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
            const bool is_new =
                fixture_.read_file('B', "MAIL.HDR") == database::header_file_text(new_header);
            if (confirmed) {
              EXPECT_TRUE(is_new);
            }
            const database::FieldList& header = is_new ? new_header : people_header();
            EXPECT_EQ(records_of("MAIL", header), is_new ? new_shown : old_shown);
            const database::Consistency rules = database::check_consistency(
                header, fixture_.read_file('B', "MAIL.INX"), fixture_.read_file('B', "MAIL.DTA"));
            EXPECT_TRUE(rules.consistent);
            EXPECT_TRUE(vesprano_opens("MAIL"));
          },
  };
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 15);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

}  // namespace
}  // namespace testing_support
