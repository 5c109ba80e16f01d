// VESPRANO never writes through a link into another file: a database whose index or data file is
// a link (symbolic or hard) to a file of another database is refused before anything is written,
// and the other database stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

class VespranoLinkedFilesTest : public EntryTest {};

TEST_F(VespranoLinkedFilesTest, ADatabaseFileLinkedToAnotherFileIsRefused) {
  namespace fs = std::filesystem;
  // OTHER has records of 10 bytes, the length of MAIL's index entries: read as MAIL's index, its
  // data file is an empty index, and a record added to MAIL would land in it.
  const database::FieldList other_header = database::make_field_list({"CODE"}, {9});
  const struct {
    const char* what;
    const char* linked;  // MAIL's file that is a link to OTHER.DTA
    bool hard;
  } cases[] = {
      {"index a symbolic link", "MAIL.INX", false},
      {"index a hard link", "MAIL.INX", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path b = fixture_.folder('B');
    for (const std::string& name : fixture_.list('B')) fs::remove(b / name);
    write_mail();
    write_database("OTHER", other_header, {});
    fs::remove(b / c.linked);
    if (c.hard) {
      fs::create_hard_link(b / "OTHER.DTA", b / c.linked);
    } else {
      fs::create_symlink("OTHER.DTA", b / c.linked);
    }
    const std::string other_data = fixture_.read_file('B', "OTHER.DTA");
    const std::string mail_data = fixture_.read_file('B', "MAIL.DTA");
    VespranoRun run = start({"MAIL", 1}, keys({"F1", "ADAMS", "Esc", "Y", "Esc", "F10", "y"}));
    EXPECT_EQ(run.outcome.kind, StopKind::kErrorReport) << screen_dump(run.screen());
    EXPECT_EQ(fixture_.read_file('B', "OTHER.DTA"), other_data);
    EXPECT_EQ(fixture_.read_file('B', "MAIL.DTA"), mail_data);
  }
}

}  // namespace
}  // namespace testing_support
