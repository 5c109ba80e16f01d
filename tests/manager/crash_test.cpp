// SPDX-License-Identifier: MIT
// KALIDOR's writers stopped at every change, as a kill stops a program and as a power loss stops
// the machine: after each stop the database is the old one or the new one, whole, it loads with
// VESPRANO's start-up, and what a finished command reported is there even after a power loss.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database/consistency.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/crash_loop.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Nine people, stored in this order, shown in the order kShown.
const Records kPeople = {
    {"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"},
    {"WHITE", "OSLO", "4"},   {"GREEN", "BERN", "5"},  {"BLACK", "LIMA", "6"},
    {"GRAY", "KIEV", "7"},    {"KING", "CAIRO", "8"},  {"WOOD", "DELHI", "9"},
};
const std::vector<int> kShown = {5, 3, 1, 9, 2, 4, 8, 6, 7};

class ManagerCrashTest : public ManagerTest {
 protected:
  // Runs `kalidor ARGUMENTS` over `fs`; true when it finished and reported success (the moment
  // the user sees the command done). A stop unwinds out of it.
  bool finished(files::FileSystem& fs, const std::vector<std::string>& arguments,
                const std::string& input = "") {
    fs_ = &fs;
    struct Restore {
      files::FileSystem*& fs;
      ~Restore() { fs = &unsynced_file_system(); }
    } restore{fs_};
    const CommandRun run = command(arguments, input);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0;
  }

  // Drive B without a file: where a create starts.
  void empty_drive_b() {
    for (const std::string& name : fixture_.list('B')) {
      std::filesystem::remove(fixture_.path('B', name));
    }
  }

  // Whatever a stopped create left, creating B:NEW again makes it whole: it succeeds where no
  // header was left (`listed` false), or finds the database made already.
  void expect_create_again_makes_new_whole(bool listed) {
    fs_ = &unsynced_file_system();
    const CommandRun again = command({"create", "NEW", "NAME:20", "CITY:15", "ZIP#:5"});
    if (!listed) {
      EXPECT_EQ(again.status, 0) << again.err;
    }
    expect_sound("NEW");
  }

  // The database B:NAME of fields `header` is consistent by the rules and by `kalidor check`, and
  // VESPRANO loads it.
  void expect_sound(const std::string& name, const database::FieldList& header = people_header()) {
    const std::string index = fixture_.read_file('B', name + ".INX");
    const std::string data = fixture_.read_file('B', name + ".DTA");
    const database::Consistency check = database::check_consistency(header, index, data);
    EXPECT_TRUE(check.consistent) << (check.problems.empty() ? "" : check.problems[0]);
    fs_ = &unsynced_file_system();
    EXPECT_EQ(command({"check", name}).status, 0);
    EXPECT_TRUE(vesprano_opens(name));
  }

  // The loop for one command over MAIL: the index afterwards is `before` until the command
  // finished, or `after`, and the data file is `data_after` or untouched.
  CrashScenario index_writer(const std::vector<std::string>& arguments) {
    return CrashScenario{
        .prepare =
            [this] {
              write_database("MAIL", people_header(), kPeople, kShown);
              confirmed_ = false;
            },
        .run = [this, arguments](files::FileSystem& fs) { confirmed_ = finished(fs, arguments); },
        .check =
            [this](const CrashPoint&) {
              const std::string index = fixture_.read_file('B', "MAIL.INX");
              if (confirmed_) {
                EXPECT_EQ(index, index_after_);
              } else {
                EXPECT_TRUE(index == index_before_ || index == index_after_);
              }
              EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), data_before_);
              EXPECT_EQ(fixture_.read_file('B', "MAIL.HDR"), header_before_);
              expect_sound("MAIL");
            },
    };
  }

  // Runs `arguments` once over the real files and keeps MAIL's files before and after.
  void learn(const std::vector<std::string>& arguments, const std::string& input = "") {
    write_database("MAIL", people_header(), kPeople, kShown);
    index_before_ = fixture_.read_file('B', "MAIL.INX");
    data_before_ = fixture_.read_file('B', "MAIL.DTA");
    header_before_ = fixture_.read_file('B', "MAIL.HDR");
    ASSERT_TRUE(finished(unsynced_file_system(), arguments, input));
    index_after_ = fixture_.read_file('B', "MAIL.INX");
    ASSERT_NE(index_after_, index_before_);
  }

  std::vector<std::string> folders() const { return {fixture_.folder('A'), fixture_.folder('B')}; }

  // The nine people in the order MAIL shows them.
  Records records_of_people() const {
    Records shown;
    for (int number : kShown) shown.push_back(kPeople[static_cast<size_t>(number - 1)]);
    return shown;
  }

  // Drive B with MAIL alone, its index cut after five entries and `part` behind its data: a part
  // record at the data file's end.
  void write_damaged_mail(const std::string& part) {
    empty_drive_b();
    write_database("MAIL", people_header(), kPeople, kShown);
    fixture_.write_file('B', "MAIL.INX", fixture_.read_file('B', "MAIL.INX").substr(0, 50));
    fixture_.write_file('B', "MAIL.DTA", fixture_.read_file('B', "MAIL.DTA") + part);
  }

  // Whether one of the files a repair keeps cut bytes in holds `bytes`.
  bool kept_beside(const std::string& bytes) {
    const std::vector<std::string> names = fixture_.list('B');
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return name.starts_with("MAIL.DTA.PART") && !name.ends_with(".new") &&
             fixture_.read_file('B', name) == bytes;
    });
  }

  bool confirmed_ = false;  // the command reported success before the stop
  std::string index_before_, index_after_, data_before_, header_before_;
};

TEST_F(ManagerCrashTest, SortAndIndexLeaveTheOldIndexOrTheNewWhereverTheyStop) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"sort", "MAIL", "CITY"}, {"index", "MAIL"}}) {
    SCOPED_TRACE(arguments[0]);
    learn(arguments);
    const CrashScenario scenario = index_writer(arguments);
    // At least: create the new index under another name, write, sync, rename, folder sync.
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 5);
    EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
  }
}

TEST_F(ManagerCrashTest, AnImportAddsAllItsRecordsOrNoneWhereverItStops) {
  const std::string csv = "NAME,CITY,ZIP#\nADAMS,ROME,10\nBAKER,OSLO,11\nCLARK,BERN,12\n";
  // Behind 51 records the entry on the old end marker takes bytes 510 to 519 of the index,
  // across the end of the first sector: a power loss may land one part of it without the other.
  Records fifty_one;
  for (int k = 1; k <= 51; ++k) fifty_one.push_back({'P' + std::to_string(k), "TOWN", "1"});
  const struct {
    const char* what;
    Records records;
    std::vector<int> shown;
  } databases[] = {{"nine people", kPeople, kShown}, {"51 records", fifty_one, {}}};
  for (const auto& database : databases) {
    SCOPED_TRACE(database.what);
    write_database("MAIL", people_header(), database.records, database.shown);
    const Records before = records_of("MAIL", people_header());
    Records after = before;
    for (const auto& added :
         Records{{"ADAMS", "ROME", "10"}, {"BAKER", "OSLO", "11"}, {"CLARK", "BERN", "12"}}) {
      after.push_back(added);
    }
    bool confirmed = false;
    const CrashScenario scenario{
        .prepare =
            [&] {
              write_database("MAIL", people_header(), database.records, database.shown);
              confirmed = false;
            },
        .run =
            [&](files::FileSystem& fs) {
              confirmed = finished(fs, {"import", "MAIL", "-"}, csv);
            },
        .check =
            [&](const CrashPoint&) {
              // Every reader finds the records; a stop before the entry on the old end marker
              // leaves new data records where the data end marker stood, which only the next
              // import puts right.
              ASSERT_TRUE(vesprano_opens("MAIL"));
              const std::string index = fixture_.read_file('B', "MAIL.INX");
              const std::string data = fixture_.read_file('B', "MAIL.DTA");
              const database::Consistency check =
                  database::check_consistency(people_header(), index, data);
              ASSERT_TRUE(check.consistent || database::consistent_but_for_an_unfinished_append(
                                                  people_header(), index, data))
                  << check.problems[0];
              const Records now = records_of("MAIL", people_header());
              if (confirmed) {
                EXPECT_EQ(now, after);
              } else {
                EXPECT_TRUE(now == before || now == after) << now.size() << " records";
              }
              // The next import goes behind whatever the stop left.
              ASSERT_TRUE(finished(unsynced_file_system(), {"import", "MAIL", "-"}, csv));
              EXPECT_EQ(records_of("MAIL", people_header()).size(), now.size() + 3);
              expect_sound("MAIL");
            },
    };
    // At least four writes in place, each synced.
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 8);
    EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 16), changes);
  }
}

TEST_F(ManagerCrashTest, ACreatedDatabaseIsWholeOrNotThereWhereverCreateStops) {
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            empty_drive_b();
            confirmed = false;
          },
      .run =
          [&](files::FileSystem& fs) {
            confirmed = finished(fs, {"create", "NEW", "NAME:20", "CITY:15", "ZIP#:5"});
          },
      .check =
          [&](const CrashPoint&) {
            const bool listed = fixture_.file_exists('B', "NEW.HDR");
            if (confirmed) {
              EXPECT_TRUE(listed);
            }
            if (listed) {
              expect_sound("NEW");
              EXPECT_TRUE(records_of("NEW", people_header()).empty());
            }
            expect_create_again_makes_new_whole(listed);
          },
  };
  // At least three files, each: create under another name, write, sync, rename, folder sync.
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 15);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

// create --from makes its database, then appends every row at once: after a stop or a power loss
// it is not there (and made again by the next create), or there and whole, with none of the rows
// or all of them.
TEST_F(ManagerCrashTest, ADatabaseMadeOfACsvFileIsWholeWithItsRecordsOrNotThere) {
  const Records rows = {{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO", "12345"},
                        {"ADAMS", "ROME", "10"}};
  std::string csv = "name,city,zip\n";
  for (const std::vector<std::string>& row : rows)
    csv += row[0] + "," + row[1] + "," + row[2] + "\n";
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            empty_drive_b();
            confirmed = false;
          },
      .run =
          [&](files::FileSystem& fs) {
            confirmed = finished(fs, {"create", "NEW", "--from", "-"}, csv);
          },
      .check =
          [&](const CrashPoint&) {
            const bool listed = fixture_.file_exists('B', "NEW.HDR");
            if (confirmed) {
              EXPECT_TRUE(listed);
            }
            if (listed) {
              // The fields that the file's values call for are those of people_header(). Once
              // listed the database is whole: empty until the append of its rows is done (a stop
              // in the middle leaves what a stopped import leaves).
              ASSERT_TRUE(vesprano_opens("NEW"));
              const std::string index = fixture_.read_file('B', "NEW.INX");
              const std::string data = fixture_.read_file('B', "NEW.DTA");
              EXPECT_TRUE(
                  database::check_consistency(people_header(), index, data).consistent ||
                  database::consistent_but_for_an_unfinished_append(people_header(), index, data));
              fs_ = &unsynced_file_system();
              EXPECT_EQ(command({"check", "NEW"}).status, 0);
              const Records records = records_of("NEW", people_header());
              if (confirmed) {
                EXPECT_EQ(records, rows);
              } else {
                EXPECT_TRUE(records.empty() || records == rows);
              }
            }
            if (!listed) expect_create_again_makes_new_whole(false);
          },
  };
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 15);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

// A create whose last folder sync fails takes its files away again: a stop or a power loss in the
// middle of that leaves the database whole, or files that a create makes again.
TEST_F(ManagerCrashTest, ACreateThatFailsAtItsLastStepIsUndoneWhereverTheUndoStops) {
  const CrashScenario scenario{
      .prepare = [&] { empty_drive_b(); },
      .run =
          [&](files::FileSystem& fs) {
            files::FaultyFileSystem faulty(fs);
            faulty.fail(files::FsOperation::kSyncFolder, 2, files::Fault::kMediaError);
            fs_ = &faulty;
            struct Restore {
              files::FileSystem*& fs;
              ~Restore() { fs = &unsynced_file_system(); }
            } restore{fs_};
            EXPECT_EQ(command({"create", "NEW", "NAME:20", "CITY:15", "ZIP#:5"}).status, 1);
          },
      .check =
          [&](const CrashPoint& point) {
            const bool listed = fixture_.file_exists('B', "NEW.HDR");
            if (!point.stopped && !point.power_lost) {
              EXPECT_EQ(fixture_.list('B'), std::vector<std::string>{});
            }
            if (listed) expect_sound("NEW");
            expect_create_again_makes_new_whole(listed);
          },
  };
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 15);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

TEST_F(ManagerCrashTest, MarkingRecordsDeletedLeavesEachMarkedOrNotWhereverItStops) {
  const std::vector<int> positions = {2, 5, 6};
  std::vector<int> numbers;  // the data records at those positions
  for (int position : positions) numbers.push_back(kShown[position - 1]);
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            write_database("MAIL", people_header(), kPeople, kShown);
            confirmed = false;
          },
      .run =
          [&](files::FileSystem& fs) {
            confirmed = finished(fs, {"delete", "MAIL", "2", "5-6"});
          },
      .check =
          [&](const CrashPoint&) {
            const std::string data = fixture_.read_file('B', "MAIL.DTA");
            for (int number = 1; number <= 9; ++number) {
              const std::string name = data.substr(static_cast<size_t>(number - 1) * 41, 20);
              const bool chosen =
                  std::find(numbers.begin(), numbers.end(), number) != numbers.end();
              const std::string old_name =
                  database::fit_to_width(kPeople[static_cast<size_t>(number - 1)][0], 20);
              if (confirmed && chosen) {
                EXPECT_EQ(name, std::string(20, '/')) << number;
              } else if (chosen) {
                EXPECT_TRUE(name == old_name || name == std::string(20, '/')) << number;
              } else {
                EXPECT_EQ(name, old_name) << number;
              }
            }
            expect_sound("MAIL");
          },
  };
  // The data records written and synced, then the index keys.
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 2);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

// A move that replaces a database: wherever it stops, and whichever program opens B:MAIL next,
// that program finds the old database or the new one, whole, under the name, and no file of the
// replace beside it; the database moved is never lost.
TEST_F(ManagerCrashTest, AMoveReplacesTheDatabaseWholeForTheNextProgramWhereverItStops) {
  const Records moved = {{"ADAMS", "ROME", "10"}, {"BAKER", "OSLO", "11"}};
  const DatabaseBytes result = database_bytes(people_header(), moved, {});
  const std::string result_data = result.data + database::data_end_marker(41);
  const struct {
    const char* name;
    std::function<void()> open;
  } next_programs[] = {
      {"kalidor check",
       [&] {
         command({"check", "MAIL"});
       }},
      {"kalidor export",
       [&] {
         command({"export", "MAIL"});
       }},
      {"VESPRANO", [&] { vesprano_opens("MAIL"); }},
  };
  for (const auto& next : next_programs) {
    SCOPED_TRACE(next.name);
    bool confirmed = false;
    const CrashScenario scenario{
        .prepare =
            [&] {
              for (const std::string& name : fixture_.list('A')) {
                std::filesystem::remove(fixture_.path('A', name));
              }
              empty_drive_b();
              write_database("MAIL", people_header(), kPeople, kShown);
              fixture_.write_file('A', "MAIL.HDR", result.header);
              fixture_.write_file('A', "MAIL.DTA", result_data);
              confirmed = false;
            },
        .run =
            [&](files::FileSystem& fs) {
              confirmed = finished(fs, {"move", "--replace", "A:MAIL", "MAIL"});
            },
        .check =
            [&](const CrashPoint&) {
              fs_ = &unsynced_file_system();
              next.open();
              EXPECT_EQ(fixture_.list('B'),
                        (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
              expect_sound("MAIL");
              const Records now = records_of("MAIL", people_header());
              const bool new_on_b = now == moved;
              EXPECT_TRUE(new_on_b || now == records_of_people()) << now.size() << " records";
              const bool whole_on_a = fixture_.file_exists('A', "MAIL.HDR") &&
                                      fixture_.read_file('A', "MAIL.DTA") == result_data;
              EXPECT_TRUE(new_on_b || whole_on_a) << "the moved database is lost";
              if (confirmed) {
                EXPECT_TRUE(new_on_b);
                EXPECT_FALSE(fixture_.file_exists('A', "MAIL.HDR"));
              }
            },
    };
    // The record made and synced, three new files written and synced, the folder synced, the
    // record written and synced, three renames, the folder synced, the record removed, the
    // folder synced, the old files removed.
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 18);
    EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
  }
}

// check --repair: the bytes it cuts off are never lost, and a repair run again after any stop
// finishes the work with the same result.
TEST_F(ManagerCrashTest, ARepairLeavesTheOldFilesOrTheRepairedOnesAndNeverLosesTheCutBytes) {
  // Five entries kept in their order, the other four records after them in data order.
  const std::vector<int> repaired_order = {5, 3, 1, 9, 2, 4, 6, 7, 8};
  Records repaired;
  for (int number : repaired_order) repaired.push_back(kPeople[static_cast<size_t>(number - 1)]);
  const std::string part_record = "PART RECORD";
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            write_damaged_mail(part_record);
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
            EXPECT_TRUE(data.ends_with(part_record) || kept_beside(part_record))
                << "the cut bytes are lost";
            if (confirmed) {
              EXPECT_FALSE(data.ends_with(part_record));
              EXPECT_EQ(command({"check", "MAIL"}).status, 0);
            }
            // The next repair finishes the work, and the result is the same whatever stopped.
            const CommandRun again = command({"check", "--repair", "MAIL"});
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(records_of("MAIL", people_header()), repaired);
            EXPECT_TRUE(kept_beside(part_record));
            for (const std::string& name : fixture_.list('B')) {
              EXPECT_TRUE(name == "MAIL.DTA" || name == "MAIL.HDR" || name == "MAIL.INX" ||
                          (name.starts_with("MAIL.DTA.PART") && !name.ends_with(".new")))
                  << name;
            }
            expect_sound("MAIL");
          },
  };
  // The kept bytes: a file made, written, synced, renamed, the folder synced; then the replace:
  // its record made and synced, three new files written and synced, the folder synced, the
  // record written and synced, three renames, the folder synced, the record removed and synced.
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 20);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

TEST_F(ManagerCrashTest, ARestructureLeavesTheOldDatabaseOrTheNewWholeForTheNextProgram) {
  const database::FieldList new_header = database::make_field_list({"TOWN", "NAME"}, {15, 20});
  const Records old_shown = records_of_people();
  Records new_shown;
  for (const auto& person : old_shown) new_shown.push_back({person[1], person[0]});
  bool confirmed = false;
  const CrashScenario scenario{
      .prepare =
          [&] {
            empty_drive_b();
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
            expect_sound("MAIL", header);
          },
  };
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 15);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

// A move whose record of the renames cannot be made durable takes the replace back, and once it
// has reported that, B:MAIL is the old database even after a power loss. A stop before the report
// may leave the record whole (it was written, only its sync failed): the next program then
// finishes the replace. Either way it finds one database whole and nothing of the replace.
TEST_F(ManagerCrashTest, AReplaceTakenBackAfterAFailureLeavesTheOldDatabaseWhereverItStops) {
  const DatabaseBytes result = database_bytes(people_header(), {{"ADAMS", "ROME", "10"}}, {});
  const CrashScenario scenario{
      .prepare =
          [&] {
            for (const std::string& name : fixture_.list('A')) {
              std::filesystem::remove(fixture_.path('A', name));
            }
            empty_drive_b();
            write_database("MAIL", people_header(), kPeople, kShown);
            fixture_.write_file('A', "MAIL.HDR", result.header);
            fixture_.write_file('A', "MAIL.DTA", result.data);
          },
      .run =
          [&](files::FileSystem& fs) {
            // The fourth sync is the record's: the three new files are synced before it.
            files::FaultyFileSystem faulty(fs);
            faulty.fail(files::FsOperation::kSync, 4, files::Fault::kMediaError);
            fs_ = &faulty;
            struct Restore {
              files::FileSystem*& fs;
              ~Restore() { fs = &unsynced_file_system(); }
            } restore{fs_};
            EXPECT_EQ(command({"move", "--replace", "A:MAIL", "MAIL"}).status, 1);
          },
      .check =
          [&](const CrashPoint& point) {
            fs_ = &unsynced_file_system();
            EXPECT_EQ(command({"check", "MAIL"}).status, 0);
            EXPECT_EQ(fixture_.list('B'),
                      (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
            const Records now = records_of("MAIL", people_header());
            if (!point.stopped) {
              EXPECT_EQ(now, records_of_people());
            } else {
              const Records moved = {{"ADAMS", "ROME", "10"}};
              EXPECT_TRUE(now == records_of_people() || now == moved) << now.size() << " records";
            }
            EXPECT_EQ(fixture_.read_file('A', "MAIL.DTA"), result.data);
          },
  };
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 12);
  EXPECT_EQ(power_loss_at_every_change(scenario, folders(), 4), changes);
}

}  // namespace
}  // namespace testing_support
