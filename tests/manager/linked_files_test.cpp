// KALIDOR never writes through a link into another file: a database file that is a link (symbolic
// or hard) to a file of another database is refused where it would be written in place, and a file
// written whole replaces the link itself. The other database, a copy of the first (so that the
// linked files fit it), stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"

namespace testing_support {
namespace {

class KalidorLinkedFilesTest : public ManagerTest {};

TEST_F(KalidorLinkedFilesTest, NothingIsWrittenThroughALinkIntoAnotherFile) {
  namespace fs = std::filesystem;
  const std::vector<std::vector<std::string>> mail = {{"SMITH", "LONDON", "12345"},
                                                      {"JONES", "PARIS", "75001"}};
  const auto link = [&](const char* name, const char* target, bool hard) {
    const fs::path b = fixture_.folder('B');
    fs::remove(b / name);
    if (hard) {
      fs::create_hard_link(b / target, b / name);
    } else {
      fs::create_symlink(target, b / name);
    }
  };
  const struct {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> arguments;
    std::string input;
    bool refused;
  } cases[] = {
      {"import, data file a symbolic link",
       [&] { link("MAIL.DTA", "OTHER.DTA", false); },
       {"import", "MAIL", "-"},
       "NAME,CITY,ZIP#\nBROWN,ROME,1\n",
       true},
      {"import, data file a hard link",
       [&] { link("MAIL.DTA", "OTHER.DTA", true); },
       {"import", "MAIL", "-"},
       "NAME,CITY,ZIP#\nBROWN,ROME,1\n",
       true},
      {"delete, data file a symbolic link",
       [&] { link("MAIL.DTA", "OTHER.DTA", false); },
       {"delete", "MAIL", "1"},
       "",
       true},
      {"delete, data file a hard link",
       [&] { link("MAIL.DTA", "OTHER.DTA", true); },
       {"delete", "MAIL", "1"},
       "",
       true},
      {"create, data file a link to a name not yet there",
       [&] {
         for (const char* name : {"MAIL.HDR", "MAIL.DTA", "MAIL.INX"}) {
           fs::remove(fixture_.path('B', name));
         }
         link("MAIL.DTA", "FRESH.DTA", false);
       },
       {"create", "MAIL", "NAME:20"},
       "",
       true},
      {"sort, index a symbolic link",
       [&] { link("MAIL.INX", "OTHER.INX", false); },
       {"sort", "MAIL", "NAME"},
       "",
       false},
      {"sort, index a hard link",
       [&] { link("MAIL.INX", "OTHER.INX", true); },
       {"sort", "MAIL", "NAME"},
       "",
       false},
  };
  const auto other_files = [&] {
    std::vector<std::string> bytes;
    for (const char* name : {"OTHER.HDR", "OTHER.DTA", "OTHER.INX"}) {
      bytes.push_back(fixture_.read_file('B', name));
    }
    return bytes;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : fixture_.list('B')) fs::remove(fixture_.path('B', name));
    write_database("MAIL", people_header(), mail, {2, 1});
    write_database("OTHER", people_header(), mail, {2, 1});  // a copy of MAIL
    c.make();
    const auto other_before = other_files();
    const auto before = snapshot(fixture_.folder('B'));
    const CommandRun run = command(c.arguments, c.input);
    EXPECT_EQ(other_files(), other_before);
    EXPECT_FALSE(fs::exists(fixture_.path('B', "FRESH.DTA")));
    if (c.refused) {
      EXPECT_NE(run.status, 0) << run.out;
      EXPECT_FALSE(run.err.empty());
      EXPECT_EQ(snapshot(fixture_.folder('B')), before);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_FALSE(fs::is_symlink(fixture_.path('B', "MAIL.INX")));
      EXPECT_EQ(fs::hard_link_count(fixture_.path('B', "MAIL.INX")), 1u);
      EXPECT_EQ(records_of("MAIL", people_header()),
                (std::vector<std::vector<std::string>>{{"JONES", "PARIS", "75001"},
                                                       {"SMITH", "LONDON", "12345"}}));
    }
  }
}

}  // namespace
}  // namespace testing_support
