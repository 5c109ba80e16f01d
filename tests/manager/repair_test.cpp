// SPDX-License-Identifier: MIT
// kalidor check --repair: each kind of damage that check names, put right with the order of the
// sound index entries kept; what it refuses, with nothing changed; and check naming the fix.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "database/consistency.h"
#include "program/database_replace.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

const Records& kPeople = nine_people();
const std::vector<int>& kShown = nine_people_shown();
constexpr size_t kRecord = 41;  // R of people_header()
constexpr size_t kEntry = 10;   // X

class RepairTest : public ManagerTest {
 protected:
  void SetUp() override { write_database("MAIL", people_header(), kPeople, kShown); }

  // The names of MAIL's records as the index shows them.
  std::vector<std::string> names() {
    std::vector<std::string> shown;
    for (const auto& record : records_of("MAIL", people_header())) shown.push_back(record[0]);
    return shown;
  }
  // The names of kPeople's data records `numbers`.
  static std::vector<std::string> people(const std::vector<int>& numbers) {
    std::vector<std::string> shown;
    for (int number : numbers) shown.push_back(kPeople[static_cast<size_t>(number - 1)][0]);
    return shown;
  }
  std::string file(const std::string& name) { return fixture_.read_file('B', name); }
  void put(const std::string& name, const std::string& bytes) {
    fixture_.write_file('B', name, bytes);
  }

  // MAIL keeps the rules, check finds nothing, and VESPRANO opens it.
  void expect_sound() {
    const database::Consistency rules =
        database::check_consistency(people_header(), file("MAIL.INX"), file("MAIL.DTA"));
    EXPECT_TRUE(rules.consistent) << (rules.problems.empty() ? "" : rules.problems[0]);
    const CommandRun check = command({"check", "MAIL"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_TRUE(vesprano_opens("MAIL"));
  }
};

TEST_F(RepairTest, EachDamageIsRepairedKeepingTheOrderOfTheSoundEntries) {
  const std::string index = file("MAIL.INX");
  const std::string data = file("MAIL.DTA");
  const std::string marker = database::data_end_marker(kRecord);
  const struct {
    const char* what;
    std::function<void()> damage;
    std::string changes;  // the lines before the verdict, without "B:MAIL: "
    std::vector<int> shown;
    std::string data_after;  // "" : the data file as it was
  } cases[] = {
      {"no index file",
       [&] { std::filesystem::remove(fixture_.path('B', "MAIL.INX")); },
       "the index was built in data order: 9 entries\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       ""},
      {"index cut after 5 entries",
       [&] { put("MAIL.INX", index.substr(0, 5 * kEntry)); },
       "the index was rebuilt: 5 of its entries kept in their order, 4 records after them in "
       "data order\n",
       {5, 3, 1, 9, 2, 4, 6, 7, 8},
       ""},
      {"index cut inside entry 6",
       [&] { put("MAIL.INX", index.substr(0, 5 * kEntry + 4)); },
       "the index was rebuilt: 5 of its entries kept in their order, 4 records after them in "
       "data order\n",
       {5, 3, 1, 9, 2, 4, 6, 7, 8},
       ""},
      // What `kalidor index` would have put in data order, dropping the order of a sort.
      {"index end marker overwritten",
       [&] { put("MAIL.INX", index.substr(0, 9 * kEntry) + "x" + std::string(9, ' ')); },
       "the index was rebuilt: 9 of its entries kept in their order, 0 records after them in "
       "data order\n",
       kShown, ""},
      {"entries naming no record, and one named twice",
       [&] {
         std::string bad = index;
         bad.replace(kEntry + 6, 4, "0099");                        // BROWN's entry
         bad.replace(3 * kEntry + 6, 4, "0000");                    // WOOD's
         bad.replace(7 * kEntry, kEntry, index.substr(0, kEntry));  // GREEN again for BLACK
         put("MAIL.INX", bad);
       },
       "the index was rebuilt: 6 of its entries kept in their order, 3 records after them in "
       "data order\n",
       {5, 1, 2, 4, 8, 7, 3, 6, 9},
       ""},
      {"an entry with keys that are not its record's",
       [&] {
         std::string bad = index;
         bad.replace(0, 2, "ZZ");
         put("MAIL.INX", bad);
       },
       "the index keys of 1 entry made from their records again\n", kShown, ""},
      {"a part record at the data file's end", [&] { put("MAIL.DTA", data + "PART"); },
       "the part record of 4 bytes at the data file's end was cut off; its bytes are kept in "
       "B:MAIL.DTA.PART\n",
       kShown, ""},
      {"a part record of one byte", [&] { put("MAIL.DTA", data + "P"); },
       "the part record of 1 byte at the data file's end was cut off; its bytes are kept in "
       "B:MAIL.DTA.PART\n",
       kShown, ""},
      {"no data end marker", [&] { put("MAIL.DTA", data.substr(0, 9 * kRecord)); },
       "the data file's end marker was restored at position 10\n", kShown, data},
      {"data file cut inside record 9",
       [&] { put("MAIL.DTA", data.substr(0, 8 * kRecord + 20)); },
       "the part record of 20 bytes at the data file's end was cut off; its bytes are kept in "
       "B:MAIL.DTA.PART\n"
       "the data file's end marker was restored at position 9\n"
       "the index was rebuilt: 8 of its entries kept in their order, 0 records after them in "
       "data order\n",
       {5, 3, 1, 2, 4, 8, 6, 7},
       data.substr(0, 8 * kRecord) + marker},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::filesystem::remove(fixture_.path('B', "MAIL.DTA.PART"));
    write_database("MAIL", people_header(), kPeople, kShown);
    each.damage();
    const std::string damaged_data = file("MAIL.DTA");
    // check names every problem with its fix.
    const CommandRun check = command({"check", "MAIL"});
    EXPECT_EQ(check.status, 1);
    std::istringstream lines(check.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.ends_with(" (kalidor check --repair fixes this)")) << line;
    }
    const CommandRun run = command({"check", "--repair", "MAIL"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    std::istringstream changes(each.changes);
    for (std::string line; std::getline(changes, line);) expected += "B:MAIL: " + line + "\n";
    expected += "B:MAIL: repaired: " + std::to_string(each.shown.size()) + " records, consistent\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(names(), people(each.shown));
    EXPECT_EQ(file("MAIL.DTA"), each.data_after.empty() ? data : each.data_after);
    if (damaged_data.size() % kRecord != 0) {
      EXPECT_EQ(file("MAIL.DTA.PART"),
                damaged_data.substr(damaged_data.size() / kRecord * kRecord));
    }
    expect_sound();
    // A second repair finds nothing to do.
    EXPECT_EQ(command({"check", "--repair", "MAIL"}).out,
              "B:MAIL: nothing to repair: " + std::to_string(each.shown.size()) +
                  " records, consistent\n");
  }
}

TEST_F(RepairTest, ASoundDatabaseAStoppedAppendAndAFilledUnitAreLeftByteForByte) {
  const std::string data = file("MAIL.DTA");
  // A stopped append: a new record where the data end marker stood, named by no entry.
  const std::string appended =
      data.substr(0, 9 * kRecord) + database::build_data_record(people_header(), {"NEW", "X", "1"});
  // The zeros VESPRANO's writes fill the data file's last 128-byte unit with: no part record.
  const std::string unit_filled = data + std::string(512 - data.size(), '\0');
  for (const std::string& bytes : {data, appended, unit_filled}) {
    put("MAIL.DTA", bytes);
    const auto before = snapshot(fixture_.root);
    const CommandRun run = command({"check", "--repair", "MAIL"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "B:MAIL: nothing to repair: 9 records, consistent\n");
    EXPECT_EQ(snapshot(fixture_.root), before);
  }
}

TEST_F(RepairTest, CutBytesNeverOverwriteBytesCutBefore) {
  const std::string data = file("MAIL.DTA");
  for (const char* part : {"FIRST", "SECOND", "THIRD"}) {
    put("MAIL.DTA", data + part);
    ASSERT_EQ(command({"check", "--repair", "MAIL"}).status, 0);
  }
  EXPECT_EQ(file("MAIL.DTA.PART"), "FIRST");
  EXPECT_EQ(file("MAIL.DTA.PART.2"), "SECOND");
  EXPECT_EQ(file("MAIL.DTA.PART.3"), "THIRD");
  EXPECT_EQ(file("MAIL.DTA"), data);
}

TEST_F(RepairTest, AReplaceAStoppedProgramLeftIsUndoneAsAChange) {
  // A replace stopped before its commit point: an empty record and a new file beside MAIL.
  put("MAIL.REPLACING", "");
  put("MAIL.REPLACING.INX", "half an index");
  const CommandRun run = command({"check", "--repair", "MAIL"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The note every program gives, here on standard output among the changes.
  EXPECT_EQ(run.out, program::replace_left_note("B:MAIL", program::ReplaceLeft::kUndone) +
                         "\nB:MAIL: repaired: 9 records, consistent\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
  EXPECT_EQ(names(), people(kShown));
  // A repair that then refuses still tells what opening the database did.
  put("MAIL.HDR", "NAME\r\n20\r\nCITY\r\n");
  put("MAIL.REPLACING", "");
  const CommandRun refused = command({"check", "--repair", "MAIL"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "kalidor: check: " +
                             program::replace_left_note("B:MAIL", program::ReplaceLeft::kUndone) +
                             "\nkalidor: check: B:MAIL: Input past end\n");
}

TEST_F(RepairTest, WhatCannotBeRepairedIsRefusedAndNothingChanges) {
  const std::string data = file("MAIL.DTA");
  // Record 3 is an end marker before the index's: whether the records behind it belong to the
  // database cannot be told.
  std::string early = data;
  early.replace(2 * kRecord, kRecord, database::data_end_marker(kRecord));
  put("EARLY.HDR", file("MAIL.HDR"));
  put("EARLY.DTA", early);
  put("EARLY.INX", file("MAIL.INX"));
  put("BADHDR.HDR", "NAME\r\n20\r\nCITY\r\n");
  put("BADHDR.DTA", data);
  put("NODATA.HDR", file("MAIL.HDR"));
  put("NODATA.INX", file("MAIL.INX"));
  const struct {
    const char* name;
    int status;
    std::string message;
  } cases[] = {
      {"EARLY", 1,
       "kalidor: check: B:EARLY: the data file's end marker stands at position 3, before the "
       "index's at 10: which records belong to the database cannot be told\n"},
      {"BADHDR", 1, "kalidor: check: B:BADHDR: Input past end\n"},
      {"NODATA", 1, "kalidor: check: B:NODATA has no data file B:NODATA.DTA\n"},
      {"NOSUCH", 1, "kalidor: check: there is no database B:NOSUCH (no header file)\n"},
  };
  const auto before = snapshot(fixture_.root);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const CommandRun run = command({"check", "--repair", each.name});
    EXPECT_EQ(run.status, each.status);
    EXPECT_EQ(run.err, each.message);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(fixture_.root), before);
  }
  // check says so beside the problem.
  EXPECT_NE(command({"check", "EARLY"})
                .out.find("(kalidor check --repair cannot fix this: the data file's end marker "
                          "stands at position 3"),
            std::string::npos);
  // A database another program holds: status 3, nothing written.
  std::filesystem::remove(fixture_.path('B', "MAIL.INX"));
  const auto unindexed = snapshot(fixture_.root);
  HeldLock holder(fixture_.folder('B'), "MAIL.DTA", files::LockKind::kShared);
  const CommandRun held = command({"check", "--repair", "MAIL"});
  EXPECT_EQ(held.status, 3);
  EXPECT_EQ(held.err, "kalidor: check: B:MAIL is in use by another program\n");
  EXPECT_EQ(snapshot(fixture_.root), unindexed);
}

TEST_F(RepairTest, RepairIsForCheckOnly) {
  const CommandRun run = command({"sort", "--repair", "MAIL", "NAME"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "kalidor: sort: --repair is for check only\nTry 'kalidor --help' for more "
            "information.\n");
}

}  // namespace
}  // namespace testing_support
