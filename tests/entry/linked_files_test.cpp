// SPDX-License-Identifier: MIT
// VESPRANO never writes through a link into another file: a database whose index or data file is
// a link (symbolic or hard) to a file of another database is refused before anything is written,
// with the reason on the screen, and the other database stays as it was. Chosen from the list,
// the list comes back; handed over, the run ends with the reason on standard error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/entry/entry_fixture.h"
#include "tests/support/name_swapping_file_system.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

class VespranoLinkedFilesTest : public EntryTest {};

TEST_F(VespranoLinkedFilesTest, ADatabaseFileLinkedToAnotherFileIsRefusedWithTheReason) {
  namespace fs = std::filesystem;
  // OTHER has records of 10 bytes, the length of MAIL's index entries: read as MAIL's index, its
  // data file is an empty index, and a record added to MAIL would land in it.
  const database::FieldList other_header = database::make_field_list({"CODE"}, {9});
  const struct {
    const char* what;
    const char* linked;  // MAIL's file that is a link
    const char* target;  // what it leads to
    bool hard;
  } cases[] = {
      {"index a symbolic link", "MAIL.INX", "OTHER.DTA", false},
      {"index a hard link", "MAIL.INX", "OTHER.DTA", true},
      {"data file a symbolic link", "MAIL.DTA", "OTHER.DTA", false},
      {"data file a hard link", "MAIL.DTA", "OTHER.DTA", true},
      {"data file a link to a name not there", "MAIL.DTA", "FRESH.DTA", false},
  };
  // What a run would write if it got through: a record added, then the end.
  const auto add_a_record = keys({"F1", "ADAMS", "Esc", "Y", "Esc", "F10", "y"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path b = fixture_.folder('B');
    const auto prepare = [&] {
      for (const std::string& name : fixture_.list('B')) fs::remove(b / name);
      write_mail();
      write_database("OTHER", other_header, {});
      fs::remove(b / c.linked);
      if (c.hard) {
        fs::create_hard_link(b / c.target, b / c.linked);
      } else {
        fs::create_symlink(c.target, b / c.linked);
      }
      return snapshot(b.string());
    };
    const std::string shown = std::string("B:") + c.linked;

    // Chosen from the list: why, a key, and the list with the name prompt again.
    auto before = prepare();
    VespranoRun told = start({"", 0}, keys({"MAIL", "Enter"}));
    EXPECT_TRUE(told.script_ended) << screen_dump(told.screen());
    EXPECT_EQ(trimmed_row(told.screen(), 1), "CAN'T USE " + shown);
    EXPECT_EQ(trimmed_row(told.screen(), 3),
              "IT IS A LINK TO ANOTHER FILE (OR HAS A SECOND NAME):");
    EXPECT_EQ(trimmed_row(told.screen(), 4), "VESPRANO DOES NOT WRITE THROUGH LINKS");
    EXPECT_EQ(trimmed_row(told.screen(), 6), "PRESS ANY KEY TO CHOOSE AGAIN");
    for (const auto& file : told.program->rt.files.table) EXPECT_FALSE(file.has_value());
    VespranoRun again = start({"", 0}, keys({"MAIL", "Enter", "x"}));
    EXPECT_TRUE(again.script_ended);
    const std::string listed = trimmed_row(again.screen(), 1);
    EXPECT_NE(listed.find("MAIL"), std::string::npos) << screen_dump(again.screen());
    EXPECT_NE(listed.find("OTHER"), std::string::npos);
    EXPECT_EQ(trimmed_row(again.screen(), 10), "Which file would you like to use?");
    EXPECT_EQ(snapshot(b.string()), before);

    // Handed over: the reason until a key, then the end, the reason on standard error. The keys
    // that would add a record go to that wait and to nothing else.
    before = prepare();
    VespranoRun ended = start_prepared({"MAIL", 1}, add_a_record,
                                       [](ScriptedTerminal& t) { t.keep_screens = true; });
    ASSERT_FALSE(ended.terminal->screens_at_wait.empty());
    const console::Screen& at_wait = ended.terminal->screens_at_wait.front();
    EXPECT_EQ(trimmed_row(at_wait, 1), "CAN'T USE " + shown) << screen_dump(at_wait);
    EXPECT_EQ(trimmed_row(at_wait, 3), "IT IS A LINK TO ANOTHER FILE (OR HAS A SECOND NAME):");
    EXPECT_EQ(trimmed_row(at_wait, 6), "PRESS ANY KEY TO END VESPRANO");
    EXPECT_EQ(ended.terminal->keys_taken, 1);
    EXPECT_EQ(ended.outcome.kind, StopKind::kEnded);
    EXPECT_EQ(ended.outcome.exit_status, 1);
    EXPECT_EQ(ended.outcome.message, "Can't use " + shown +
                                         ": it is a link to another file (or has a second "
                                         "name); VESPRANO does not write through links");
    EXPECT_EQ(snapshot(b.string()), before);
    EXPECT_FALSE(fs::exists(b / "FRESH.DTA"));
  }
}

// A hostile program puts a file from outside the drive under MAIL's index or data file for the
// moment of an open and swaps the names back at once: VESPRANO opens each file once, checks under
// its lock that the name still names what it opened, and writes through those handles only, so
// the record it adds lands in MAIL and the outside file stays as it was.
TEST_F(VespranoLinkedFilesTest, AFileSwappedUnderTheNameForAnOpenIsNeverWritten) {
  const struct {
    const char* what;
    const char* swapped;
    bool after_lock;
  } cases[] = {
      {"data file, a second open under the lock", "MAIL.DTA", true},
      {"data file, the open the lock is taken through", "MAIL.DTA", false},
      {"index, its open under the lock", "MAIL.INX", true},
  };
  const std::string outside = fixture_.root + "/outside";
  const std::string outside_bytes(400, 'o');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_mail();
    write_bytes(outside, outside_bytes);
    NameSwappingFileSystem racing(files::real_file_system(), fixture_.folder('B'), c.swapped,
                                  outside, c.after_lock);
    fs_ = &racing;
    const VespranoRun run =
        start({"MAIL", 1}, keys({"F1", "ADAMS", "Esc", "Y", "F10", "y", "F10", "y", "Enter"}));
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.outcome.kind, StopKind::kEnded) << screen_dump(run.screen());
    EXPECT_EQ(read_bytes(outside), outside_bytes);
    EXPECT_NE(read_file(path_b("MAIL.DTA")).find("ADAMS"), std::string::npos);
  }
}

}  // namespace
}  // namespace testing_support
