// SPDX-License-Identifier: MIT
// Faults at every file operation of a save (add and modify mode) and of leaving add mode: a full
// disk or a drive that is not ready, and afterwards the database loads with every record confirmed
// before, and the record under way either whole or absent.

#include <gtest/gtest.h>

#include <algorithm>

#include "console/keys.h"
#include "database/consistency.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using files::Fault;
using files::FsOperation;
using program::StopKind;
using testing_support::keys;
using Record = std::vector<std::string>;

const handoff::SharedVariables kMail{"MAIL", 1};
const Record kSmith = {"SMITH", "LONDON", "12345"};
const Record kJones = {"JONES", "PARIS", "75001"};
const Record kBrown = {"BROWN", "ROME", "00100"};
const std::string kMenuTitle = std::string(29, ' ') + "MAIN MENU";

// The index keys of a record.
std::string keys_of(const Record& values) {
  Record fitted;
  for (int i = 0; i < 3; ++i) {
    fitted.push_back(database::fit_to_width(values[size_t(i)], people_header().widths[size_t(i)]));
  }
  return database::build_index_entry(fitted, 0).substr(0, 6);
}

// One kind of fault to inject: which calls, what they report, whether the disk stays that way.
struct Injection {
  FsOperation op;
  int nth;
  Fault fault;
  bool from_then_on;
  bool first_part = true;  // the call comes before a given key (see SaveFaultsTest::injections)
};

std::string describe(const Injection& i) {
  static const char* const kOps[] = {"open", "read", "write", "sync"};
  return std::string(i.fault == Fault::kDiskFull ? "full disk" : "not ready") + " at " +
         kOps[int(i.op)] + " " + std::to_string(i.nth) + (i.from_then_on ? " on" : "") +
         (i.first_part ? "" : " (later)");
}

class SaveFaultsTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    write_mail();
  }

  // How many calls of `op` a clean run of `script` makes between the waits for key `from` and key
  // `to` (to the end of the script when `to` is past it).
  int calls_between(const std::vector<console::Key>& script, int from, int to, FsOperation op) {
    files::FaultyFileSystem counting(files::real_file_system());
    fs_ = &counting;
    int before = 0;
    int after = -1;
    start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
      terminal.on_wait = [&](int taken) {
        if (taken == from) before = counting.calls(op);
        if (taken == to) after = counting.calls(op);
      };
    });
    fs_ = &files::real_file_system();
    return (after < 0 ? counting.calls(op) : after) - before;
  }
  int calls_after(const std::vector<console::Key>& script, int at, FsOperation op) {
    return calls_between(script, at, int(script.size()) + 1, op);
  }

  // Every fault of each kind at each call that a clean run makes once `at` keys have been taken;
  // `first_part` tells those among the calls made before the wait for key `part_end`.
  std::vector<Injection> injections(const std::vector<console::Key>& script, int at,
                                    int part_end = 0) {
    std::vector<Injection> all;
    for (FsOperation op :
         {FsOperation::kOpen, FsOperation::kRead, FsOperation::kWrite, FsOperation::kSync}) {
      const int calls = calls_after(script, at, op);
      const int in_part = part_end > 0 ? calls_between(script, at, part_end, op) : calls;
      for (int nth = 1; nth <= calls; ++nth) {
        for (auto [fault, on] :
             {std::pair{Fault::kDiskFull, false}, std::pair{Fault::kDiskFull, true},
              std::pair{Fault::kNotReady, false}}) {
          all.push_back({op, nth, fault, on, nth <= in_part});
        }
      }
    }
    return all;
  }

  // Runs `script` on a fresh MAIL with `injection` armed as the key at index `at` is taken.
  VespranoRun run_with(const std::vector<console::Key>& script, int at,
                       const Injection& injection) {
    write_mail();
    files::FaultyFileSystem faulty(files::real_file_system());
    fs_ = &faulty;
    VespranoRun run = start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
      terminal.keep_screens = true;
      terminal.on_wait = [&, at](int taken) {
        if (taken == at)
          faulty.fail(injection.op, injection.nth, injection.fault, injection.from_then_on);
      };
    });
    fs_ = &files::real_file_system();
    return run;
  }

  // MAIL loads (start-up reaches the menu) and is consistent; at each position k the data record
  // that entry k names, and the entry's keys, are each one of allowed[k-1]; at least `fewest`
  // records are there. Record numbers are those of the positions. On a disk that takes no write
  // at all any more, the data file's end marker may be lost under a record that was not
  // committed: the index still ends the records there.
  void expect_loads(const std::vector<std::vector<Record>>& allowed, size_t fewest,
                    bool nothing_writable = false) {
    const std::string index = read_file(path_b("MAIL.INX"));
    const std::string data = read_file(path_b("MAIL.DTA"));
    const database::Consistency check = database::check_consistency(people_header(), index, data);
    for (const std::string& problem : check.problems) {
      if (nothing_writable && problem.rfind("data file has no end marker", 0) == 0) continue;
      // Keys of one allowed record over the data of another are looked at below.
      if (problem.find(" has index keys unlike its data record ") != std::string::npos) continue;
      ADD_FAILURE() << problem;
    }
    VespranoRun run = start(kMail, {});
    ASSERT_EQ(trimmed_row(run.screen(), 1), kMenuTitle) << screen_dump(run.screen());
    const size_t records = size_t(run.program->end_position) - 1;
    EXPECT_GE(records, fewest);
    ASSERT_LE(records, allowed.size());
    for (size_t k = 1; k <= records; ++k) {
      SCOPED_TRACE("position " + std::to_string(k));
      const std::string entry = index.substr((k - 1) * 10, 10);
      ASSERT_EQ(entry.substr(6), "000" + std::to_string(k));
      const std::string record = data.substr((k - 1) * 41, 41);
      const auto& choices = allowed[k - 1];
      EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [&](const Record& r) {
        return database::build_data_record(people_header(), r) == record;
      })) << record;
      EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [&](const Record& r) {
        return keys_of(r) == entry.substr(0, 6);
      })) << entry;
    }
  }
};

TEST_F(SaveFaultsTest, AddingAndLeavingAddModeKeepEveryConfirmedRecord) {
  // A record confirmed with Y, a key for the recovery or the next form, a quit from add mode, a
  // key for the recovery or the menu.
  const auto script = keys({"F1", "NEW", "Esc", "Y", "k", "F10", "y", "k"});
  const int at_confirm = 5;
  const Record added = {"NEW", "", ""};
  // The faults of the save come before the next form waits for its first key; the later ones
  // hit leaving add mode.
  const std::vector<Injection> all = injections(script, at_confirm, at_confirm + 1);
  // The save's three writes and three syncs, leaving add mode's two and two.
  ASSERT_GE(all.size(), 3u * 10);
  for (const Injection& injection : all) {
    SCOPED_TRACE(describe(injection));
    VespranoRun run = run_with(script, at_confirm, injection);
    EXPECT_TRUE(run.script_ended) << run.outcome.message;
    EXPECT_EQ(trimmed_row(run.screen(), 1), kMenuTitle) << screen_dump(run.screen());
    // A drive that was not ready was retried, so the record is there.
    const size_t fewest = injection.fault == Fault::kNotReady ? 4 : 3;
    expect_loads({{kSmith}, {kJones}, {kBrown}, {added}}, fewest, injection.from_then_on);
    // What followed the save: "Can't find disk " for a retry, "Disk full" for a full disk (the
    // next empty form, at the position where the end markers stand, once it is answered), else
    // the next empty form.
    const console::Screen& after = run.terminal->screens_at_wait.at(at_confirm + 1);
    const std::string first_row = trimmed_row(after, 1);
    if (injection.first_part && injection.fault == Fault::kNotReady) {
      EXPECT_EQ(first_row, "Can't find disk");
    } else if (injection.first_part) {
      EXPECT_EQ(first_row, "Disk full");
      const std::string next = trimmed_row(run.terminal->screens_at_wait.at(at_confirm + 2), 1);
      EXPECT_EQ(next, std::string(24, ' ') + "VESPRANO ADDING RECORD # 4");
    } else {
      EXPECT_EQ(first_row, std::string(24, ' ') + "VESPRANO ADDING RECORD # 5");
    }
  }
}

TEST_F(SaveFaultsTest, ModifyingKeepsEveryRecordAndTheOneUnderWayWholeOrAsItWas) {
  // Record 2 changed and confirmed, a key for the recovery, Enter to leave the selection, a key
  // for the menu.
  const auto script = keys({"F2", "#", "2", "Enter", "CHANGED", "Esc", "Y", "k", "Enter", "k"});
  const int at_confirm = 12;
  const Record changed = {"CHANGED", "PARIS", "75001"};
  const std::vector<Injection> all = injections(script, at_confirm);
  ASSERT_GE(all.size(), 3u * 4);
  for (const Injection& injection : all) {
    SCOPED_TRACE(describe(injection));
    VespranoRun run = run_with(script, at_confirm, injection);
    EXPECT_TRUE(run.script_ended) << run.outcome.message;
    EXPECT_EQ(trimmed_row(run.screen(), 1), kMenuTitle) << screen_dump(run.screen());
    if (injection.fault == Fault::kNotReady) {
      expect_loads({{kSmith}, {changed}, {kBrown}}, 3);
    } else {
      expect_loads({{kSmith}, {kJones, changed}, {kBrown}}, 3);
    }
  }
}

TEST_F(SaveFaultsTest, DriveNotReadyWhileARecordIsReadIsRetried) {
  const auto script = keys({"F4", "#", "2", "Enter", "k"});
  const int at_number = 3;  // the Enter that ends the record number
  for (FsOperation op : {FsOperation::kRead}) {
    const int calls = calls_after(script, at_number, op);
    ASSERT_GE(calls, 2);  // the index entry and the data record
    for (int nth = 1; nth <= calls; ++nth) {
      SCOPED_TRACE("read " + std::to_string(nth));
      VespranoRun run = run_with(script, at_number, {op, nth, Fault::kNotReady, false});
      EXPECT_EQ(trimmed_row(run.terminal->screens_at_wait.at(at_number + 1), 1), "Can't find disk");
      EXPECT_EQ(trimmed_row(run.screen(), 1),
                std::string(24, ' ') + "VESPRANO DISPLAYING RECORD # 2");
      EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         JONES");
    }
  }
}

// After a full disk the program goes on in the loop that was running: add mode's next empty form
// when a record was being saved, the main menu when the end markers were being written on leaving
// add mode. Either way both files end in end markers at position 4 again.
TEST_F(SaveFaultsTest, FullDiskResumesAtTheNextEmptyFormOrAtTheMenu) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;  // its last two keys: the notice's, then where it went on
    int at;                            // the disk fills as this many keys have been taken
    bool from_then_on;                 // no later write finds room either
    bool next_form;                    // add mode's next form follows (else the menu)
  };
  const auto saving = keys({"F1", "NEW", "Esc", "Y", "k", "k"});
  const auto leaving = keys({"F1", "F10", "y", "k", "k"});
  for (const Case& c : {Case{"saving a record", saving, 5, false, true},
                        Case{"saving a record, disk stays full", saving, 5, true, true},
                        Case{"leaving add mode", leaving, 2, false, false},
                        Case{"leaving add mode, disk stays full", leaving, 2, true, false}}) {
    SCOPED_TRACE(c.what);
    VespranoRun run =
        run_with(c.script, c.at, {FsOperation::kWrite, 1, Fault::kDiskFull, c.from_then_on});
    EXPECT_TRUE(run.script_ended) << run.outcome.message;
    EXPECT_EQ(trimmed_row(run.terminal->screens_at_wait.at(size_t(c.at) + 1), 1), "Disk full");
    const console::Screen& next = run.terminal->screens_at_wait.at(size_t(c.at) + 2);
    if (c.next_form) {
      EXPECT_EQ(trimmed_row(next, 1), std::string(24, ' ') + "VESPRANO ADDING RECORD # 4")
          << screen_dump(next);
      EXPECT_EQ(trimmed_row(next, 3), "NAME");  // an empty form, field 1 under the cursor
      EXPECT_EQ(next.cursor_row, 3);
      EXPECT_EQ(next.cursor_column, 14);
    } else {
      EXPECT_EQ(trimmed_row(next, 1), kMenuTitle) << screen_dump(next);
      EXPECT_EQ(trimmed_row(next, 23), std::string(9, ' ') + "WHICH ONE?");
    }
    const database::Consistency check = database::check_consistency(
        people_header(), read_file(path_b("MAIL.INX")), read_file(path_b("MAIL.DTA")));
    EXPECT_TRUE(check.consistent);
    EXPECT_EQ(check.end_position, 4);
  }
}

// A full disk is told and waited for: "Disk full" and "Leaving VESPRANO", "The record was not
// saved" when a record was under way, "Press any key to continue ". Only the key leads on, and a
// record told as not saved is not in the database.
TEST_F(SaveFaultsTest, FullDiskIsToldAndWaitedForBeforeTheProgramGoesOn) {
  const std::string kNextForm = std::string(24, ' ') + "VESPRANO ADDING RECORD # 4";
  struct Case {
    const char* what;
    std::vector<console::Key> script;  // its last key answers the notice
    Injection injection;               // armed as the key before the last is about to be taken
    bool lost;                         // a record was under way
    std::string then;                  // row 1 once the notice is answered
    int records;                       // the database holds this many afterwards
  };
  const auto adding = keys({"F1", "NEW", "Esc", "Y", "k"});
  const auto modifying = keys({"F2", "#", "2", "Enter", "CHANGED", "Esc", "Y", "k"});
  const auto leaving = keys({"F1", "F10", "y", "k"});
  const std::vector<Case> cases = {
      {"saving a new record",
       adding,
       {FsOperation::kWrite, 1, Fault::kDiskFull, false},
       true,
       kNextForm,
       3},
      {"saving a new record, disk stays full",
       adding,
       {FsOperation::kWrite, 1, Fault::kDiskFull, true},
       true,
       kNextForm,
       3},
      {"making a committed record durable",
       adding,
       {FsOperation::kSync, 3, Fault::kDiskFull, false},
       true,
       kNextForm,
       3},
      {"saving a modified record",
       modifying,
       {FsOperation::kWrite, 2, Fault::kDiskFull, false},
       true,
       kMenuTitle,
       3},
      {"leaving add mode",
       leaving,
       {FsOperation::kWrite, 1, Fault::kDiskFull, false},
       false,
       kMenuTitle,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int at = int(c.script.size()) - 2;
    VespranoRun run = run_with(c.script, at, c.injection);
    EXPECT_TRUE(run.script_ended) << run.outcome.message;
    ASSERT_EQ(run.terminal->keys_taken, int(c.script.size()));
    const console::Screen& notice = run.terminal->screens_at_wait.at(size_t(at) + 1);
    std::vector<std::string> rows = {"Disk full", "", "Leaving VESPRANO", ""};
    if (c.lost) rows.push_back("The record was not saved");
    rows.push_back("Press any key to continue");
    rows.push_back("");
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(trimmed_row(notice, int(i) + 1), rows[i]) << screen_dump(notice);
    }
    EXPECT_EQ(trimmed_row(run.screen(), 1), c.then) << screen_dump(run.screen());
    const std::string index = read_file(path_b("MAIL.INX"));
    const std::string data = read_file(path_b("MAIL.DTA"));
    const database::Consistency check = database::check_consistency(people_header(), index, data);
    EXPECT_TRUE(check.consistent);
    EXPECT_EQ(check.end_position, c.records + 1);
    // Every record, the one a modify gave up included, as it was: index keys and data alike.
    const DatabaseBytes before = database_bytes(people_header(), {kSmith, kJones, kBrown});
    EXPECT_EQ(index.substr(0, 30), before.index.substr(0, 30));
    EXPECT_EQ(data.substr(0, 3 * 41), before.data.substr(0, 3 * 41));
  }
}

// Where a write in place needs a new block (a sparse data file, a copy-on-write file system) a
// full disk stops it after part of its bytes. The save in place is given up with every byte of
// the entry and the record put back where the disk lets them be written again, or the user is
// told which record could not be; either way the program goes on and reads the record again.
TEST_F(SaveFaultsTest, ModifyStoppedPartWayIsPutBackByteForByteAndTheProgramGoesOn) {
  using After = files::FaultyFileSystem::AfterPartWay;
  // Record 2 changed and confirmed, a key for the notice; then record 2 displayed, and Enter back
  // to the menu.
  const auto script =
      keys({"F2", "#", "2", "Enter", "CHANGED", "Esc", "Y", "k", "F4", "#", "2", "Enter", "Enter"});
  const int at_confirm = 12;
  struct Case {
    const char* what;
    int nth;      // the write that stops part way: 1 the index entry, 2 the data record
    After later;  // what the writes after it find
    bool put_back;
  };
  for (const Case& c : {Case{"entry, room again", 1, After::kRoom, true},
                        Case{"entry, disk stays full", 1, After::kSameBlocks, true},
                        Case{"record, disk stays full", 2, After::kSameBlocks, true},
                        Case{"entry, no block left", 1, After::kNoBlock, false}}) {
    SCOPED_TRACE(c.what);
    write_mail();
    files::FaultyFileSystem faulty(files::real_file_system());
    fs_ = &faulty;
    VespranoRun run = start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
      terminal.keep_screens = true;
      terminal.on_wait = [&](int taken) {
        if (taken == at_confirm) faulty.fail_part_way(c.nth, 1, c.later);
      };
    });
    fs_ = &files::real_file_system();
    if (!run.script_ended || run.terminal->keys_taken != int(script.size())) {
      ADD_FAILURE() << "ended after " << run.terminal->keys_taken
                    << " keys: " << run.outcome.message;
      continue;
    }
    const console::Screen& notice = run.terminal->screens_at_wait.at(at_confirm + 1);
    EXPECT_EQ(trimmed_row(notice, 1), "Disk full") << screen_dump(notice);
    EXPECT_EQ(trimmed_row(notice, 5), "The record was not saved");
    EXPECT_EQ(trimmed_row(notice, 6), c.put_back ? "Press any key to continue"
                                                 : "Record # 2 could not be put back as it was");
    // The record is read again: as it was, since the data record was never changed here.
    const console::Screen& shown = run.terminal->screens_at_wait.at(script.size() - 1);
    EXPECT_EQ(trimmed_row(shown, 1), std::string(24, ' ') + "VESPRANO DISPLAYING RECORD # 2")
        << screen_dump(shown);
    EXPECT_EQ(trimmed_row(shown, 3), "NAME         JONES");
    EXPECT_EQ(trimmed_row(run.screen(), 1), kMenuTitle);
    const DatabaseBytes before = database_bytes(people_header(), {kSmith, kJones, kBrown});
    const std::string index = read_file(path_b("MAIL.INX"));
    const std::string data = read_file(path_b("MAIL.DTA"));
    EXPECT_EQ(data.substr(0, 3 * 41), before.data.substr(0, 3 * 41));
    if (c.put_back) {
      EXPECT_EQ(index.substr(0, 30), before.index.substr(0, 30));
    } else {
      EXPECT_EQ(index.substr(10, 10), "COPA750002");  // its first byte, and no way back
    }
  }
}

TEST_F(SaveFaultsTest, FullDiskLeadsToTheNextEmptyFormWithTheRecordInReach) {
  // No file can grow: the end markers behind the new record find no room.
  write_mail();
  files::FaultyFileSystem faulty(files::real_file_system());
  fs_ = &faulty;
  const auto script = keys({"F1", "NEW", "Esc", "Y", "k", "F2"});
  VespranoRun run = start_prepared(kMail, script, [&](ScriptedTerminal& terminal) {
    terminal.keep_screens = true;
    terminal.on_wait = [&](int taken) {
      if (taken == 5) faulty.fail_growth(Fault::kDiskFull);
    };
  });
  fs_ = &files::real_file_system();
  const console::Screen& told = run.terminal->screens_at_wait.at(7);  // past the notice
  EXPECT_EQ(trimmed_row(told, 1), std::string(24, ' ') + "VESPRANO ADDING RECORD # 4");
  // The record that found no room is the previous record: F2 puts it on the new form.
  EXPECT_EQ(trimmed_row(run.screen(), 3), "NAME         NEW");
  expect_loads({{kSmith}, {kJones}, {kBrown}}, 3);
}

}  // namespace
}  // namespace testing_support
