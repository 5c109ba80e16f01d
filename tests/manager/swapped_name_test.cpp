// SPDX-License-Identifier: MIT
// KALIDOR's writers and a hostile program that puts a file from outside the drive under a
// database's name for the moment of an open and swaps the names back at once: the database is
// opened once, checked on its handle once it is locked, and written through that handle only, so
// the outside file is never written and the database's own file gets the change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/name_swapping_file_system.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

class SwappedNameTest : public ManagerTest {};

TEST_F(SwappedNameTest, AWriterNeverWritesTheFileSwappedUnderTheName) {
  const Records mail = {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}};
  const std::string csv = "NAME,CITY,ZIP#\nBROWN,ROME,3\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    const char* swapped;  // the file of B:MAIL raced
    bool after_lock;
    Records records;  // of MAIL afterwards
  } cases[] = {
      {"delete, a second open of the data file",
       {"delete", "MAIL", "1"},
       "",
       "MAIL.DTA",
       true,
       {{std::string(20, '/'), "PARIS", "2"}, {"SMITH", "LONDON", "1"}}},
      {"delete, the index opened under the lock",
       {"delete", "MAIL", "1"},
       "",
       "MAIL.INX",
       true,
       {{std::string(20, '/'), "PARIS", "2"}, {"SMITH", "LONDON", "1"}}},
      {"delete, the data file opened to be locked",
       {"delete", "MAIL", "1"},
       "",
       "MAIL.DTA",
       false,
       {{std::string(20, '/'), "PARIS", "2"}, {"SMITH", "LONDON", "1"}}},
      {"import, a second open of the data file",
       {"import", "MAIL", "-"},
       csv,
       "MAIL.DTA",
       true,
       {{"JONES", "PARIS", "2"}, {"SMITH", "LONDON", "1"}, {"BROWN", "ROME", "3"}}},
      {"import, the index opened under the lock",
       {"import", "MAIL", "-"},
       csv,
       "MAIL.INX",
       true,
       {{"JONES", "PARIS", "2"}, {"SMITH", "LONDON", "1"}, {"BROWN", "ROME", "3"}}},
  };
  const std::string outside = fixture_.root + "/outside";
  const std::string outside_bytes(400, 'o');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_database("MAIL", people_header(), mail, {2, 1});
    write_bytes(outside, outside_bytes);
    NameSwappingFileSystem racing(files::real_file_system(), fixture_.folder('B'), c.swapped,
                                  outside, c.after_lock);
    fs_ = &racing;
    const CommandRun run = command(c.arguments, c.input);
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_bytes(outside), outside_bytes);
    EXPECT_EQ(records_of("MAIL", people_header()), c.records);
    EXPECT_TRUE(vesprano_opens("MAIL"));
  }
}

}  // namespace
}  // namespace testing_support
