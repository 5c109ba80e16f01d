// SPDX-License-Identifier: MIT
// Start-up: the notices and the "N" that hands back, the listing read back from row 8, the source
// found on drive B (asked for in mode 0, waited for in modes 1 and 2), the result name with its
// length rule, the replace question, and a result that would be the source itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "console/keys.h"
#include "split/steps.h"
#include "tests/split/split_fixture.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

const std::string kSplitNotice =
    "1|IN ORDER TO SPLIT A FILE, IT MUST BE SORTED BY THE FIELD YOU WANT TO SPLIT BY.\n"
    "3|IF THE FILE IS NOT SORTED, TYPE <N> AND ENTER KALIDOR IN ORDER TO SORT THE FILE.\n"
    "8|IF THE FILE IS ALREADY SORTED,\n"
    "9|   PLACE THE SORTED FILE IN DRIVE 'B' AND A BLANK FORMATTED DISK IN DRIVE 'A',\n"
    "11|                       and TYPE ANY KEY TO CONTINUE\n";
const std::string kPurgeNotice =
    "1|TO BEGIN DELETING, PUT A BLANK FORMATTED DISK IN DRIVE A\n"
    "3|IF YOU DON'T WANT TO DELETE TYPE <N>\n"
    "5|PRESS ANY KEY TO CONTINUE\n";
const std::string kResultPrompt = "WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE?";

class TorvalkStartupTest : public TorvalkTest {
 protected:
  void write_header_only(const std::string& name) {
    fixture_.write_file('B', name + ".HDR", database::header_file_text(people_header()));
  }
};

TEST_F(TorvalkStartupTest, EachModeShowsItsNoticeAndWaitsForAKey) {
  write_mail();
  const struct {
    float mode;
    std::string notice;
    int cursor_row;
  } cases[] = {
      {0, kSplitNotice, 12}, {1, kSplitNotice, 12}, {2, kPurgeNotice, 6}, {7, kSplitNotice, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TorvalkRun run = start({c.mode == 0 ? "" : "MAIL", c.mode}, {});
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(shown_rows(run.screen()), c.notice);
    EXPECT_EQ(run.screen().cursor_row, c.cursor_row);
    EXPECT_EQ(run.screen().cursor_column, 1);
    EXPECT_EQ(run.program->activity_word, c.mode == 2 ? "DELETEING FROM" : "");
  }
}

TEST_F(TorvalkStartupTest, NAtTheNoticeHandsBackAtOnceWithNothingTouched) {
  write_mail();
  const auto before_b = snapshot(fixture_.folder('B'));
  for (float mode : {1.0f, 2.0f}) {
    for (const char* key : {"N", "n"}) {
      SCOPED_TRACE(std::string(key) + " in mode " + std::to_string(mode));
      TorvalkRun run = start({"MAIL", mode}, keys({key}));
      EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
      EXPECT_EQ(run.outcome.program, "vesprano");
      EXPECT_EQ(run.outcome.database_name, "MAIL");
      EXPECT_EQ(run.outcome.operation_mode, mode);
      // No listing: below the notice the screen stays blank.
      for (int row = 12; row <= 25; ++row) EXPECT_EQ(trimmed_row(run.screen(), row), "");
      EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
      EXPECT_TRUE(fixture_.list('A').empty());
    }
  }
}

TEST_F(TorvalkStartupTest, PurgeListingKeepsTheEndingsOfItsFirstTwoRows) {
  for (int i = 1; i <= 14; ++i)
    write_header_only("DB" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  write_mail();  // 15 databases: three rows from row 6, the third at row 8
  TorvalkRun run = start({"MAIL", 2}, keys({"x"}));
  EXPECT_EQ(trimmed_row(run.screen(), 6),
            "DB01    .HDR DB02    .HDR DB03    .HDR DB04    .HDR DB05    .HDR DB06    .HDR");
  EXPECT_EQ(trimmed_row(run.screen(), 7),
            "DB07    .HDR DB08    .HDR DB09    .HDR DB10    .HDR DB11    .HDR DB12    .HDR");
  EXPECT_EQ(trimmed_row(run.screen(), 8), "DB13         DB14         MAIL");
  // The erasing left the cursor on row 8, so the empty line before the prompt ends that row.
  EXPECT_EQ(trimmed_row(run.screen(), 9), kResultPrompt);
}

TEST_F(TorvalkStartupTest, SplitListingKeepsEveryEnding) {
  for (int i = 1; i <= 7; ++i) write_header_only("DB" + std::to_string(i));
  write_mail();
  TorvalkRun run = start({"MAIL", 1}, keys({"x"}));
  EXPECT_EQ(shown_rows(run.screen()),
            kSplitNotice +
                "12|DB1     .HDR DB2     .HDR DB3     .HDR DB4     .HDR DB5     .HDR DB6     .HDR\n"
                "13|DB7     .HDR MAIL    .HDR\n"
                "15|" +
                kResultPrompt + "\n");
  EXPECT_EQ(run.screen().cursor_row, 15);
  EXPECT_EQ(run.screen().cursor_column, 49);
}

TEST_F(TorvalkStartupTest, ModeZeroAsksForTheSourceUntilItsDataFileOpens) {
  write_mail();
  TorvalkRun run = start({"", 0}, keys({"x", "NOSUCH", "Enter", "MAIL", "Enter"}));
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(shown_rows(run.screen()), kSplitNotice +
                                          "12|MAIL    .HDR\n"
                                          "14|WHAT FILE DO YOU WANT TO SPLIT? NOSUCH\n"
                                          "16|CAN'T FIND NOSUCH ON DRIVE B\n"
                                          "18|MAIL    .HDR\n"
                                          "20|WHAT FILE DO YOU WANT TO SPLIT? MAIL\n"
                                          "22|" +
                                          kResultPrompt + "\n");
  EXPECT_EQ(run.program->shared.database_name, "MAIL");
}

// Names that are no files of drive B, or would reach outside it, are not found.
TEST_F(TorvalkStartupTest, SourceNamesThatAreNoFileOfDriveBAreNotFound) {
  write_mail();
  for (const char* typed : {"", "MAIL.HDR", "../MAIL", "A:MAIL", "MA IL"}) {
    SCOPED_TRACE(typed);
    auto script = keys({"x"});
    for (console::Key key : testing_support::typed(typed)) script.push_back(key);
    script.push_back(console::char_key(13));
    TorvalkRun run = start({"", 0}, script);
    EXPECT_EQ(trimmed_row(run.screen(), 16), std::string("CAN'T FIND ") + typed + " ON DRIVE B");
  }
}

TEST_F(TorvalkStartupTest, MissingSourceInModesOneAndTwoWaitsForAKey) {
  write_header_only("MAIL");  // listed, but its data file is not there
  for (float mode : {1.0f, 2.0f}) {
    SCOPED_TRACE(mode);
    const int listing_row = mode == 2 ? 6 : 12;
    // No key after the message: the program waits instead of repeating.
    TorvalkRun waiting = start({"MAIL", mode}, keys({"x"}));
    EXPECT_TRUE(waiting.script_ended);
    EXPECT_EQ(waiting.terminal->keys_taken, 1);
    EXPECT_EQ(trimmed_row(waiting.screen(), listing_row), "MAIL    .HDR");
    EXPECT_EQ(trimmed_row(waiting.screen(), listing_row + 2), "CAN'T FIND MAIL ON DRIVE B");
    EXPECT_EQ(trimmed_row(waiting.screen(), listing_row + 4),
              "TYPE <N> TO GO BACK, ANY OTHER KEY TO TRY AGAIN");
    EXPECT_EQ(trimmed_row(waiting.screen(), listing_row + 5), "");
    EXPECT_EQ(waiting.screen().cursor_row, listing_row + 5);

    for (const char* key : {"N", "n"}) {
      TorvalkRun back = start({"MAIL", mode}, keys({"x", key}));
      EXPECT_EQ(back.outcome.kind, StopKind::kHandedOver);
      EXPECT_EQ(back.outcome.database_name, "MAIL");
      EXPECT_EQ(back.outcome.operation_mode, mode);
    }
  }
}

// The source is not found, whatever the cause; the second key tries it again once the cause is
// gone.
TEST_F(TorvalkStartupTest, ASourceNotFoundIsTriedAgainAfterAKey) {
  std::unique_ptr<HeldLock> holder;
  const struct {
    const char* cause;
    std::function<void()> before;  // makes the source not found
    std::function<void()> gone;    // takes the cause away, while the message waits for a key
  } cases[] = {
      {"its data file is missing until the disk is put in", [&] { write_header_only("MAIL"); },
       [&] { write_mail(); }},
      {"another program holds it alone until it lets go",
       [&] {
         write_mail();
         holder = std::make_unique<HeldLock>(fixture_.folder('B'), "MAIL.DTA",
                                             files::LockKind::kExclusive);
       },
       [&] { holder.reset(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    empty_drive('B');
    c.before();
    TorvalkRun run = start({"MAIL", 2}, keys({"x", "y"}), [&](ScriptedTerminal& terminal) {
      terminal.on_wait = [&](int taken) {
        if (taken == 1) c.gone();
      };
    });
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(shown_rows(run.screen()), kPurgeNotice +
                                            "6|MAIL    .HDR\n"
                                            "8|CAN'T FIND MAIL ON DRIVE B\n"
                                            "10|TYPE <N> TO GO BACK, ANY OTHER KEY TO TRY AGAIN\n"
                                            "11|MAIL    .HDR\n"
                                            "13|" +
                                            kResultPrompt + "\n");
  }
}

TEST_F(TorvalkStartupTest, NamesOfMoreThanEightCharactersAreAskedAgain) {
  write_mail();
  const struct {
    handoff::SharedVariables shared;
    std::vector<console::Key> script;
    int prompt_row;
    std::string prompt;
  } cases[] = {
      {handoff::SharedVariables{"", 0}, keys({"x", "MAILINGLS", "Enter"}), 14,
       "WHAT FILE DO YOU WANT TO SPLIT?"},
      {handoff::SharedVariables{"MAIL", 2}, keys({"x", "RESULTNAME", "Enter"}), 8, kResultPrompt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    TorvalkRun run = start(c.shared, c.script);
    const console::Screen& s = run.screen();
    EXPECT_EQ(trimmed_row(s, c.prompt_row + 1), "");
    EXPECT_EQ(trimmed_row(s, c.prompt_row + 2), "File name too long");
    EXPECT_EQ(trimmed_row(s, c.prompt_row + 3), "");
    EXPECT_EQ(trimmed_row(s, c.prompt_row + 4), c.prompt);
    EXPECT_EQ(run.screen().cursor_row, c.prompt_row + 4);
  }
  // Eight characters are taken.
  TorvalkRun eight = start({"MAIL", 2}, keys({"x", "RESULT12", "Enter", "x"}));
  EXPECT_EQ(eight.outcome.kind, StopKind::kHandedOver);
  EXPECT_TRUE(fixture_.file_exists('A', "RESULT12.DTA"));
  EXPECT_TRUE(fixture_.file_exists('A', "RESULT12.HDR"));
}

TEST_F(TorvalkStartupTest, ReplaceQuestionTakesTheFirstCharacterOfANonEmptyAnswer) {
  write_mail();
  const std::string old_data = "OLD DATA";
  const struct {
    const char* answer;
    const char* next;  // what follows on the screen: the question again, or the name prompt
    bool replaced;
  } cases[] = {
      {"", "OLD ALREADY EXISTS ON DRIVE A", false},
      {" y", "OLD ALREADY EXISTS ON DRIVE A", false},
      {"x", "OLD ALREADY EXISTS ON DRIVE A", false},
      {"n", "", false},
      {"NO", "", false},
      {"y", nullptr, true},
      {"yes", nullptr, true},
      {"Y", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("answer [") + c.answer + "]");
    fixture_.write_file('A', "OLD.DTA", old_data);
    auto script = keys({"x", "OLD", "Enter"});
    for (console::Key key : testing_support::typed(c.answer)) script.push_back(key);
    script.push_back(console::char_key(13));
    TorvalkRun run = start({"MAIL", 2}, script);
    if (c.replaced) {
      EXPECT_EQ(trimmed_row(run.screen(), 12), std::string(34, ' ') + "DELETEING FROM B:MAIL");
      EXPECT_NE(fixture_.read_file('A', "OLD.DTA"), old_data);
      continue;
    }
    const console::Screen& s = run.screen();
    EXPECT_EQ(trimmed_row(s, 9), "OLD ALREADY EXISTS ON DRIVE A");
    EXPECT_EQ(trimmed_row(s, 10),
              std::string("DO YOU WANT TO REPLACE THIS FILE? (Y/N)") + c.answer);
    EXPECT_EQ(trimmed_row(s, 11), c.next);
    EXPECT_EQ(trimmed_row(s, 12),
              *c.next == '\0' ? kResultPrompt : "DO YOU WANT TO REPLACE THIS FILE? (Y/N)");
    EXPECT_EQ(fixture_.read_file('A', "OLD.DTA"), old_data);
  }
}

// A new database whose data or header file is a file of the source (one folder for both drives,
// or a link) would overwrite the source while it is read: the name is asked for again.
TEST_F(TorvalkStartupTest, AResultThatIsTheSourceItselfIsAskedAgain) {
  write_mail();
  namespace fs = std::filesystem;
  const fs::path b = fixture_.folder('B');
  const fs::path a = fixture_.folder('A');
  // Links stay inside their folder (a link out of it reaches nothing): drives A and B share one
  // folder for the linked cases; a hard link is the file itself from any folder.
  const struct {
    const char* what;
    const char* result;
    std::function<void()> make;
    bool one_folder;
  } cases[] = {
      {"one folder", "MAIL", [] {}, true},
      {"one folder, other case", "mail", [] {}, true},
      {"data file linked", "COPY", [&] { fs::create_symlink("MAIL.DTA", b / "COPY.DTA"); }, true},
      {"data file hard link", "COPY", [&] { fs::create_hard_link(b / "MAIL.DTA", a / "COPY.DTA"); },
       false},
      {"header linked", "COPY", [&] { fs::create_symlink("MAIL.HDR", b / "COPY.HDR"); }, true},
      {"data file linked to the index", "COPY",
       [&] { fs::create_symlink("MAIL.INX", b / "COPY.DTA"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(a);
    fs::create_directory(a);
    fs::remove(b / "COPY.DTA");
    fs::remove(b / "COPY.HDR");
    c.make();
    const auto before = snapshot(b.string());
    files::Drives drives = drives_;
    if (c.one_folder) drives.folder_a = drives.folder_b;
    auto script = keys({"x", c.result, "Enter"});
    TorvalkRun run = run_torvalk(drives, *fs_, {"MAIL", 2}, script);
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(trimmed_row(run.screen(), 8), kResultPrompt + " " + c.result);
    EXPECT_EQ(trimmed_row(run.screen(), 9), std::string(c.result) + " IS THE FILE BEING COPIED");
    EXPECT_EQ(trimmed_row(run.screen(), 11), kResultPrompt);
    EXPECT_EQ(snapshot(b.string()), before);
  }
}

// The new data file and the new header are always two files of their own: a result whose data
// file or header is a link (symbolic or hard) to another file would be written through it, into
// its other half or into another database. The name is asked for again, before anything is
// written.
TEST_F(TorvalkStartupTest, AResultWhoseFilesAreLinksIsAskedAgain) {
  write_mail();
  namespace fs = std::filesystem;
  const fs::path a = fixture_.folder('A');
  const auto link = [&](const char* name, const char* target, bool hard) {
    if (hard) {
      fs::create_hard_link(a / target, a / name);
    } else {
      fs::create_symlink(target, a / name);
    }
  };
  const struct {
    const char* what;
    const char* name;
    const char* target;
    bool hard;
  } cases[] = {
      {"header a link to its data file", "R.HDR", "R.DTA", false},
      {"header a hard link to its data file", "R.HDR", "R.DTA", true},
      {"header a link to another database", "R.HDR", "OTHER.DTA", false},
      {"header a hard link to another database", "R.HDR", "OTHER.DTA", true},
      {"data file a link to another database", "R.DTA", "OTHER.DTA", false},
      {"data file a hard link to another database", "R.DTA", "OTHER.DTA", true},
      {"data file a link to a name not yet there", "R.DTA", "FRESH.DTA", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    fixture_.write_file('A', "OTHER.HDR", database::header_file_text(people_header()));
    fixture_.write_file('A', "OTHER.DTA", record_bytes(people_header(), {"OTHER", "OSLO", "1"}));
    if (std::string(c.name) == "R.HDR") fixture_.write_file('A', "R.DTA", "old records");
    link(c.name, c.target, c.hard);
    const auto before_a = snapshot(a.string());
    const auto before_b = snapshot(fixture_.folder('B'));
    TorvalkRun run = start({"MAIL", 2}, keys({"x", "R", "Enter"}));
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(trimmed_row(run.screen(), 8), kResultPrompt + " R");
    EXPECT_EQ(trimmed_row(run.screen(), 9), "R IS A LINK TO ANOTHER FILE");
    EXPECT_EQ(trimmed_row(run.screen(), 11), kResultPrompt);
    EXPECT_EQ(snapshot(a.string()), before_a);
    EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
  }
}

// A link out of drive A reaches no file there; it is a link all the same, and the name is asked
// again before anything is written.
TEST_F(TorvalkStartupTest, AResultLinkedOutOfDriveAIsAskedAgain) {
  write_mail();
  namespace fs = std::filesystem;
  fs::create_symlink(fs::path(fixture_.folder('B')) / "MAIL.DTA",
                     fs::path(fixture_.folder('A')) / "COPY.DTA");
  const auto before_a = snapshot(fixture_.folder('A'));
  const auto before_b = snapshot(fixture_.folder('B'));
  TorvalkRun run = start({"MAIL", 2}, keys({"x", "COPY", "Enter"}));
  EXPECT_TRUE(run.script_ended);
  EXPECT_EQ(trimmed_row(run.screen(), 9), "COPY IS A LINK TO ANOTHER FILE");
  EXPECT_EQ(trimmed_row(run.screen(), 11), kResultPrompt);
  EXPECT_EQ(snapshot(fixture_.folder('A')), before_a);
  EXPECT_EQ(snapshot(fixture_.folder('B')), before_b);
}

// A replace that a stopped program left, of the source on drive B or of the new database on drive
// A, is settled under TORVALK's lock before anything is read or written; a line says so for the
// source, and the copy is made from the new source.
TEST_F(TorvalkStartupTest, AReplaceAStoppedProgramLeftIsFinishedFirstAndToldInALine) {
  const std::vector<std::vector<std::string>> replaced = {{"NEW", "ONE", "9"},
                                                          {std::string(20, '/'), "GONE", "8"}};
  write_mail();
  leave_committed_replace("MAIL", people_header(), replaced, 2);
  TorvalkRun run = start({"MAIL", 2}, keys({"x", "NEW", "Enter", "x"}),
                         [](ScriptedTerminal& terminal) { terminal.keep_screens = true; });
  EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
  const std::vector<console::Screen>& screens = run.terminal->screens_at_wait;
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(shown_rows(screens[1])
                .find("B:MAIL: an interrupted replace was finished: the new "
                      "database is in place"),
            std::string::npos)
      << shown_rows(screens[1]);
  EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX"}));
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA").substr(0, 41),
            record_bytes(people_header(), replaced[0]));

  // The new database's own, which TORVALK is about to replace: undone, since it never committed,
  // before TORVALK writes it, so that no later opening puts its files over TORVALK's.
  fixture_.write_file('A', "OLD.DTA", "OLD DATA");
  fixture_.write_file('A', "OLD.REPLACING", "");
  fixture_.write_file('A', "OLD.REPLACING.DTA", "half");
  TorvalkRun again = start({"MAIL", 2}, keys({"x", "OLD", "Enter", "Y", "Enter", "x"}));
  EXPECT_EQ(again.outcome.kind, StopKind::kHandedOver);
  EXPECT_EQ(fixture_.list('A'),
            (std::vector<std::string>{"NEW.DTA", "NEW.HDR", "OLD.DTA", "OLD.HDR"}));
}

// Passes every call on and counts the listings of one folder.
class CountingListings : public FileSystemWrapper {
 public:
  CountingListings(files::FileSystem& inner, std::string folder)
      : FileSystemWrapper(inner), folder_(std::move(folder)) {}
  int list(const std::string& folder, std::vector<std::string>* names) override {
    if (folder == folder_) ++listings;
    return inner_.list(folder, names);
  }
  int listings = 0;

 private:
  std::string folder_;
};

// The new name is checked with one listing of drive A for all its files (its data file there, a
// file of the source, a link), and the new files are made with one more each time a file of
// another spelling could be there: names found in another letter case are still found and
// written under their own spelling.
TEST_F(TorvalkStartupTest, TheNewNameIsCheckedWithOneListingOfDriveA) {
  write_mail();
  const struct {
    const char* what;
    std::vector<std::string> on_drive_a;  // files there before, "NAME=BYTES"
    std::vector<console::Key> script;
    int listings;  // of drive A, the whole run
    std::vector<std::string> after;
  } cases[] = {
      // The name check, the new data file, the new header.
      {"a new name", {}, keys({"x", "NEW", "Enter", "x"}), 3, {"NEW.DTA", "NEW.HDR"}},
      // The name check; the new data file locked, then made with its old index gone; the header.
      {"an old database in small letters",
       {"new.dta=OLD", "new.hdr=OLD", "new.inx=OLD"},
       keys({"x", "NEW", "Enter", "y", "Enter", "x"}),
       4,
       {"new.dta", "new.hdr"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    for (const std::string& file : c.on_drive_a) {
      const size_t equals = file.find('=');
      fixture_.write_file('A', file.substr(0, equals), file.substr(equals + 1));
    }
    CountingListings counting(files::real_file_system(), fixture_.folder('A'));
    fs_ = &counting;
    TorvalkRun run = start({"MAIL", 2}, c.script);
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver) << screen_dump(run.screen());
    EXPECT_EQ(counting.listings, c.listings);
    EXPECT_EQ(fixture_.list('A'), c.after);
    EXPECT_NE(fixture_.read_file('A', c.after[0]), "OLD");
  }
}

}  // namespace
}  // namespace testing_support
