// SPDX-License-Identifier: MIT
// Finishing a replace that a stopped program left: each state a stop can leave becomes the old
// database or the new one, whole, with nothing of the replace left beside it; a record that names
// anything but the database's own files is never followed.

#include "program/database_replace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/open_files.h"
#include "tests/support/program_fixture.h"

namespace testing_support {
namespace {

using program::ReplaceLeft;
using Records = std::vector<std::vector<std::string>>;

// Two records against one, so the data bytes of the old and the new database can't be equal and a
// check for one fails on the other.
const Records kOld = {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}};
const Records kNew = {{"NEW", "ONE", "9"}};

class FinishReplaceTest : public ProgramTest {
 protected:
  ReplaceLeft finish() {
    // A fresh set of open files for each call, as a newly started program has, so nothing carries
    // over from an earlier finish.
    files::OpenFiles files = fixture_.open_files(*fs_);
    // The name is given in lower case while the files stand in upper case, so each case also needs
    // them found whatever the case of the letters.
    return program::finish_replace(files, program::DatabaseName{'B', "mail"});
  }

  // Whether MAIL's three files hold the database of `records`.
  bool holds(const Records& records) {
    // Whole files are compared byte for byte, so a mix such as new data beside the old index
    // fails.
    const DatabaseBytes bytes = database_bytes(people_header(), records, {});
    return fixture_.read_file('B', "MAIL.HDR") == bytes.header &&
           fixture_.read_file('B', "MAIL.DTA") == bytes.data &&
           fixture_.read_file('B', "MAIL.INX") == bytes.index;
  }
};

// A record that is whole and names only the database's own files is carried through to the new
// database; otherwise the old one stays. The last argument of leave_committed_replace counts the
// renames already made: after 1 the new data file has left its temporary name, so finishing has to
// cope with a source that is gone.
TEST_F(FinishReplaceTest, EachStateAStopLeavesBecomesOneDatabaseWhole) {
  const std::vector<std::string> three = {"MAIL.DTA", "MAIL.HDR", "MAIL.INX"};
  const struct {
    const char* what;
    std::function<void()> leave;
    ReplaceLeft left;
    const Records* holds;
    // A leftover MAIL.REPLACING or MAIL.REPLACING.DTA would show up here as an extra name.
    std::vector<std::string> listed;  // drive B afterwards
  } cases[] = {
      {"no replace", [] {}, ReplaceLeft::kNone, &kOld, three},
      {"an empty record and some new files",
       [&] {
         fixture_.write_file('B', "MAIL.REPLACING", "");
         fixture_.write_file('B', "MAIL.REPLACING.DTA", "new data, half written");
       },
       ReplaceLeft::kUndone, &kOld, three},
      {"a record cut before its end",
       [&] {
         leave_committed_replace("MAIL", people_header(), kNew);
         const std::string whole = fixture_.read_file('B', "MAIL.REPLACING");
         // For a record closing with "end\n", as those written out below do, this leaves "en": the
         // closing line is incomplete, so the record doesn't count.
         fixture_.write_file('B', "MAIL.REPLACING", whole.substr(0, whole.size() - 2));
       },
       ReplaceLeft::kUndone, &kOld, three},
      {"a whole record, no rename made",
       [&] { leave_committed_replace("MAIL", people_header(), kNew); }, ReplaceLeft::kFinished,
       &kNew, three},
      {"a whole record, the data file renamed",
       [&] { leave_committed_replace("MAIL", people_header(), kNew, 1); }, ReplaceLeft::kFinished,
       &kNew, three},
      {"a whole record, every rename made",
       [&] { leave_committed_replace("MAIL", people_header(), kNew, 3); }, ReplaceLeft::kFinished,
       &kNew, three},
      {"a record naming a file of another database",
       [&] {
         // The record is complete, yet the foreign target OTHER.DTA voids it: no OTHER.DTA appears
         // and this new file is removed.
         fixture_.write_file('B', "MAIL.REPLACING.DTA", "x");
         fixture_.write_file('B', "MAIL.REPLACING",
                             "replace 1\nrename MAIL.REPLACING.DTA OTHER.DTA\nend\n");
       },
       ReplaceLeft::kUndone, &kOld, three},
      {"a record naming a way out of the drive",
       [&] {
         // The source is the file the loop puts above the drive's folder; following the record
         // would move it over MAIL.DTA.
         fixture_.write_file('B', "MAIL.REPLACING",
                             "replace 1\nrename ../MAIL.DTA MAIL.DTA\nend\n");
       },
       ReplaceLeft::kUndone, &kOld, three},
      {"a folder of the record's name",
       [&] { std::filesystem::create_directory(fixture_.path('B', "MAIL.REPLACING")); },
       ReplaceLeft::kNone,
       &kOld,
       {"MAIL.DTA", "MAIL.HDR", "MAIL.INX", "MAIL.REPLACING"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied because cases leave different things behind, and a leftover would
    // change the next case's listing.
    std::filesystem::remove_all(fixture_.folder('B'));
    std::filesystem::create_directory(fixture_.folder('B'));
    write_database("MAIL", people_header(), kOld);
    write_bytes(fixture_.root + "/MAIL.DTA", "outside the drive");
    c.leave();
    EXPECT_EQ(finish(), c.left);
    EXPECT_TRUE(holds(*c.holds));
    EXPECT_EQ(fixture_.list('B'), c.listed);
    EXPECT_EQ(read_bytes(fixture_.root + "/MAIL.DTA"), "outside the drive");
    // Once settled, the next opening finds nothing to do.
    EXPECT_EQ(finish(), ReplaceLeft::kNone);
  }
}

}  // namespace
}  // namespace testing_support
