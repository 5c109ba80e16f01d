// SPDX-License-Identifier: MIT
// The command line's create and its usage: every refusal leaves the drives as they were, and a
// database it creates opens in VESPRANO.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

using Arguments = std::vector<std::string>;

class CreateTest : public ManagerTest {};

// `count` fields F1, F2, ... of `width`, behind "create" and `name`.
Arguments fields(const std::string& name, int count, int width) {
  // The words stand as the command line takes them, so field i is at index i + 1: fields("NEW", 2,
  // 5) gives create, NEW, F1:5, F2:5. The refusal test counts on this when it replaces index 2.
  Arguments arguments{"create", name};
  for (int i = 1; i <= count; ++i) {
    arguments.push_back('F' + std::to_string(i) + ":" + std::to_string(width));
  }
  return arguments;
}

struct Refused {
  const char* what;
  Arguments arguments;
  // A case passes when this text occurs anywhere in the error output, so it has to be specific
  // enough to tell its reason from the others.
  const char* message;  // part of the message on standard error
};

TEST_F(CreateTest, EveryRefusalNamesItsReasonAndWritesNothing) {
  write_database("MAIL", people_header(), {{"SMITH", "LONDON", "12345"}});
  // A lone data file whose bytes are no end marker is enough to make STRAY count as existing.
  fixture_.write_file('B', "STRAY.DTA", "left alone");
  // What a stopped create leaves is made again (tests/manager/crash_test.cpp); an end marker
  // with anything behind it, or a header, is a database in the way.
  fixture_.write_file('B', "MORE.DTA", "\\" + std::string(3, ' ') + "\r" + "NAME\r");
  // These are the same six bytes a create with one field of 5 writes for an empty index, so what
  // puts MORE in the way is the record behind the marker in its data file.
  fixture_.write_file('B', "MORE.INX", "\\" + std::string(5, ' '));
  // BLANK has no data file and no header; the entry NA0001 behind the six-byte marker must stop
  // the create by itself.
  fixture_.write_file('B', "BLANK.INX", "\\" + std::string(5, ' ') + "NA0001");
  fixture_.write_file('B', "NOTES.HDR", "");
  Arguments wide_in_two_columns = fields("NEW", 22, 26);
  // Index 2 is F1. LONG below shows that 21 fields may be 66 wide, but 22 fields need two columns,
  // where 26 is the limit. One field of 27 beside 21 fields of 26 is therefore the smallest step
  // over it.
  wide_in_two_columns[2] = "F1:27";
  const std::vector<Refused> cases = {
      {"no field", {"create", "NEW"}, "at least one field"},
      {"43 fields", fields("NEW", 43, 5), "43 fields are more than the 42"},
      {"empty field name", {"create", "NEW", ":5"}, "field 1: the field name is empty"},
      {"14-character name", {"create", "NEW", "ABCDEFGHIJKLMN:5"}, "longer than 13"},
      {"control character", {"create", "NEW", "A\tB:5"}, "control character"},
      // A header row gives the name without its trailing blanks: "A" would name no field.
      {"name ending in a blank",
       {"create", "NEW", "A :3", "B:2"},
       "field 1: the field name 'A ' ends in a blank"},
      {"one name twice",
       {"create", "NEW", "A:1", "B:1", "A:2"},
       "field 3: the name A is the name of field 1 already"},
      {"no width", {"create", "NEW", "NAME"}, "is not NAME:WIDTH"},
      {"width 0", {"create", "NEW", "NAME:0"}, "whole number from 1"},
      {"negative width", {"create", "NEW", "NAME:-3"}, "whole number from 1"},
      {"fraction", {"create", "NEW", "NAME:2.5"}, "whole number from 1"},
      {"letters", {"create", "NEW", "NAME:ten"}, "whole number from 1"},
      {"67 in one column", {"create", "NEW", "NAME:67"}, "more than the 66"},
      {"27 in two columns", wide_in_two_columns, "more than the 26 the form shows"},
      {"9-character name", {"create", "NINECHARS", "NAME:5"}, "longer than 8"},
      {"name with a point", {"create", "NEW.X", "NAME:5"}, "no file name"},
      {"name with a path", {"create", "../NEW", "NAME:5"}, "no file name"},
      {"drive C", {"create", "C:NEW", "NAME:5"}, "no drive C:"},
      {"existing database", {"create", "MAIL", "NAME:5"}, "B:MAIL already exists"},
      {"other case", {"create", "mail", "NAME:5"}, "already exists"},
      {"a file of it left", {"create", "STRAY", "NAME:5"}, "B:STRAY already exists"},
      {"data behind an end marker", {"create", "MORE", "NAME:5"}, "B:MORE already exists"},
      {"entries behind an end marker", {"create", "BLANK", "NAME:5"}, "B:BLANK already exists"},
      {"a header alone", {"create", "NOTES", "NAME:5"}, "B:NOTES already exists"},
  };
  // Taken once, ahead of the loop, because no case may change anything. If one case does write,
  // the cases after it fail the comparison too, so the first failure reported is the one to look
  // at.
  const auto before = snapshot(fixture_.root);
  for (const Refused& refused : cases) {
    const CommandRun run = command(refused.arguments);
    EXPECT_EQ(run.status, 1) << refused.what;
    EXPECT_NE(run.err.find(refused.message), std::string::npos) << refused.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << refused.what;
    EXPECT_EQ(snapshot(fixture_.root), before) << refused.what;
  }
}

TEST_F(CreateTest, AllProblemsOfTheFieldListAreListed) {
  const CommandRun run = command({"create", "NEW", ":5", "OK:0", "FINE:3"});
  EXPECT_EQ(run.status, 1);
  // The whole text is compared, which fixes the order of the lines as that of the fields and shows
  // that the good field FINE:3 adds no line of its own.
  EXPECT_EQ(run.err,
            "kalidor: create: field 1: the field name is empty\n"
            "kalidor: create: field 2: the width must be a whole number from 1\n");
}

TEST_F(CreateTest, WritesTheHeaderAndAnEmptyDatabaseThatVespranoOpens) {
  const CommandRun run = command({"create", "B:PEOPLE", "NAME:20", "CITY:15", "ZIP#:5"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The exact list also shows that no file under a temporary name is left behind.
  EXPECT_EQ(fixture_.list('B'),
            (std::vector<std::string>{"PEOPLE.DTA", "PEOPLE.HDR", "PEOPLE.INX"}));
  EXPECT_EQ(fixture_.read_file('B', "PEOPLE.HDR"), "NAME\r\n20\r\nCITY\r\n15\r\nZIP#\r\n5\r\n");
  // The length of this marker depends on the fields: ten bytes for these three, six for the single
  // field of 5 in the next test.
  EXPECT_EQ(fixture_.read_file('B', "PEOPLE.INX"), "\\" + std::string(9, ' '));
  // The marker is as long as one data record: the widths 20 + 15 + 5 make 40, and the carriage
  // return makes 41, which is the backslash, 39 blanks and the return.
  EXPECT_EQ(fixture_.read_file('B', "PEOPLE.DTA"), "\\" + std::string(39, ' ') + "\r");
  EXPECT_TRUE(vesprano_opens("PEOPLE"));
}

// A create stopped before it wrote the header leaves files that hold no record, and no header:
// creating the database again makes it whole, with the new widths.
TEST_F(CreateTest, FilesLeftByAStoppedCreateAreMadeAgain) {
  // This marker is 40 bytes long, while the create below needs one of 6. A create that kept the
  // old file would leave a marker of the wrong length, and the comparison of NEW.DTA would show
  // it.
  const std::string old_data_marker = "\\" + std::string(38, ' ') + "\r";  // widths 20, 19
  const std::string old_index_marker = "\\" + std::string(9, ' ');
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> left;
  } cases[] = {
      {"an empty data file", {{"NEW.DTA", ""}}},
      {"a data file of an end marker", {{"NEW.DTA", old_data_marker}}},
      {"both files of end markers", {{"NEW.DTA", old_data_marker}, {"NEW.INX", old_index_marker}}},
      {"temporary files", {{"NEW.DTA", old_data_marker}, {"NEW.INX.new", "half"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left a complete NEW with its header, which a create refuses as existing, so
    // drive B is emptied before the leftovers of this case are laid out.
    for (const std::string& name : fixture_.list('B')) {
      std::filesystem::remove(fixture_.path('B', name));
    }
    for (const auto& [name, bytes] : c.left) fixture_.write_file('B', name, bytes);
    const CommandRun run = command({"create", "NEW", "NAME:5"});
    EXPECT_EQ(run.status, 0) << run.err;
    // In the last case this also requires that the half-written NEW.INX.new is gone.
    EXPECT_EQ(fixture_.list('B'), (std::vector<std::string>{"NEW.DTA", "NEW.HDR", "NEW.INX"}));
    EXPECT_EQ(fixture_.read_file('B', "NEW.DTA"), "\\" + std::string(4, ' ') + "\r");
    EXPECT_EQ(fixture_.read_file('B', "NEW.INX"), "\\" + std::string(5, ' '));
    EXPECT_EQ(fixture_.read_file('B', "NEW.HDR"), "NAME\r\n5\r\n");
  }
}

TEST_F(CreateTest, TheLimitsThemselvesAreAccepted) {
  struct Accepted {
    const char* what;
    Arguments arguments;
  };
  // These are the near sides of the limits refused above: 42 fields against 43, 26 wide against 27
  // in two columns, 66 against 67 in one, width 1 against 0, and names of 13 and 8 characters
  // against 14 and 9. The database names differ, so the cases can share the drives without being
  // cleared.
  const std::vector<Accepted> cases = {
      {"42 fields of 26", fields("WIDE", 42, 26)},
      {"21 fields of 66", fields("LONG", 21, 66)},
      {"width 1, 13-character name", {"create", "EIGHTCHR", "THIRTEENCHARS:1"}},
      {"drive A", {"create", "a:ONA", "NAME:5"}},
  };
  for (const Accepted& accepted : cases) {
    const CommandRun run = command(accepted.arguments);
    EXPECT_EQ(run.status, 0) << accepted.what << ": " << run.err;
  }
  // The drive was typed as a small a, so this shows that the letter's case does not matter and
  // that the prefix, not the default drive B, decides where the files go.
  EXPECT_TRUE(fixture_.file_exists('A', "ONA.HDR"));
  EXPECT_TRUE(vesprano_opens("WIDE"));
  EXPECT_TRUE(vesprano_opens("LONG"));
  EXPECT_TRUE(vesprano_opens("EIGHTCHR"));
}

TEST_F(CreateTest, FieldNamesAreStoredInThePcCharacterSet) {
  ASSERT_EQ(command({"create", "CAFE", "CAFÉ:4", "Ölpreis#:6"}).status, 0);
  // Each accented letter becomes one byte, É the code 90 and Ö the code 99 in hexadecimal, though
  // UTF-8 spells it with two.
  EXPECT_EQ(fixture_.read_file('B', "CAFE.HDR"), "CAF\x90\r\n4\r\n\x99lpreis#\r\n6\r\n");
  const CommandRun run = command({"create", "SNOW", "☃:4"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("without a PC form"), std::string::npos) << run.err;
}

TEST_F(CreateTest, AFailureAtAnyStepLeavesNothingAndTheCreateCanBeRunAgain) {
  using files::Fault;
  using files::FsOperation;
  // The data file in place under its lock, then the index and the header, each written under a
  // temporary name, synced, renamed into place and the folder synced.
  const struct {
    const char* what;
    FsOperation operation;
    // Counts from 1 within its own kind of operation. The data file is not renamed, so the index
    // is rename 1 and the header rename 2, while the syncs count data 1, index 2 and header 3.
    int nth;
    Fault fault;
  } cases[] = {
      {"data write", FsOperation::kWrite, 1, Fault::kWriteProtect},
      {"index write", FsOperation::kWrite, 2, Fault::kDiskFull},
      {"header write", FsOperation::kWrite, 3, Fault::kDiskFull},
      {"data sync", FsOperation::kSync, 1, Fault::kMediaError},
      {"header sync", FsOperation::kSync, 3, Fault::kMediaError},
      {"header rename", FsOperation::kRename, 2, Fault::kMediaError},
      {"folder sync after the index", FsOperation::kSyncFolder, 1, Fault::kDiskFull},
      {"folder sync after the header, full", FsOperation::kSyncFolder, 2, Fault::kDiskFull},
      {"folder sync after the header, EIO", FsOperation::kSyncFolder, 2, Fault::kMediaError},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // Made anew for each case so that the count of operations starts again at the first.
    files::FaultyFileSystem faulty(files::real_file_system());
    faulty.fail(each.operation, each.nth, each.fault);
    fs_ = &faulty;
    const CommandRun run = command({"create", "NEW", "NAME:5"});
    // The real file system must be back before the second create, which is expected to succeed,
    // and before faulty goes out of scope at the end of the round and leaves fs_ dangling.
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("kalidor: create: ", 0), 0u) << run.err;
    // This holds even for the last two cases, where the header is already renamed into place when
    // the folder sync fails: the create has to take its finished files away again.
    EXPECT_EQ(fixture_.list('B'), std::vector<std::string>{});
    const CommandRun again = command({"create", "NEW", "NAME:5"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(vesprano_opens("NEW"));
    // The next case expects an empty drive after its failure and would be refused if this NEW were
    // still there.
    for (const std::string& name : fixture_.list('B')) {
      std::filesystem::remove(fixture_.path('B', name));
    }
  }
}

}  // namespace
}  // namespace testing_support
