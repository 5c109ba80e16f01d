// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/disk_actions.h"
#include "files/dos_names.h"
#include "files/drives.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/file_system_wrapper.h"

namespace {

using testing_support::DriveFixture;
using testing_support::error_of;

// Parsing needs just the current drive, so the drive folders are left unset here. Without a dot
// the typed text is cut by position: ABCDEFGHIJKLMN gives base ABCDEFGH from characters 1 to 8,
// extension IJK from 9 to 11, and LMN is dropped. With a dot, a base longer than 8 is not cut but
// refused, as ABCDEFGHI.HDR is in the table of refused names below.
TEST(ParseFileName, AcceptedNamesAndTheirParts) {
  files::Drives drives;
  drives.current_drive = 'A';
  const struct {
    const char* typed;
    char drive;
    const char* base;
    const char* extension;
  } cases[] = {
      {"B:MAIL.HDR", 'B', "MAIL", "HDR"},
      {"b:mail.hdr", 'B', "mail", "hdr"},  // letters kept as typed, drive in either case
      {"a:X", 'A', "X", ""},
      {"MAIL", 'A', "MAIL", ""},  // no drive: the current drive
      {"B:ABCDEFGH.HDR", 'B', "ABCDEFGH", "HDR"},
      {"FOO.HDRX", 'A', "FOO", "HDR"},             // extension cut to 3
      {"FOO.", 'A', "FOO", ""},                    // empty extension
      {"ABCDEFGHI", 'A', "ABCDEFGH", "I"},         // characters 9 on are the extension
      {"ABCDEFGHIJKLMN", 'A', "ABCDEFGH", "IJK"},  // and the rest is ignored
      {"B:CAF\x90", 'B', "CAF\x90", ""},           // PC characters above 127
  };
  for (const auto& c : cases) {
    const files::FileName name = files::parse_file_name(drives, c.typed);
    EXPECT_EQ(name.drive, c.drive) << c.typed;
    EXPECT_EQ(name.base, c.base) << c.typed;
    EXPECT_EQ(name.extension, c.extension) << c.typed;
  }
  // dos_name() leaves the drive out and puts the dot in only when there is an extension, so B:MAIL
  // gives MAIL and not "MAIL.".
  EXPECT_EQ(files::parse_file_name(drives, "B:MAIL.HDR").dos_name(), "MAIL.HDR");
  EXPECT_EQ(files::parse_file_name(drives, "B:MAIL").dos_name(), "MAIL");
}

// Names that a DOS name could not hold, and every way out of a drive's folder.
const char* const kRefusedNames[] = {"",
                                     "B:",
                                     ".HDR",
                                     "..",
                                     "../X",
                                     "..\\X",
                                     "X/Y",
                                     "A:/X",
                                     "X\\Y",
                                     "A:B:X",
                                     "AB:X",
                                     "C:X",
                                     "1:X",
                                     "A.B.C",
                                     "X*",
                                     "X?.HDR",
                                     "A B",
                                     "X\x7f",
                                     "X\x01Y",
                                     "\tX",
                                     "ABCDEFGHI.HDR",
                                     "ABCDEFGHIJ.X",
                                     "ABCDEFGHIJKL.X",
                                     "X\"Y",
                                     "X|Y",
                                     "X<Y",
                                     "X>Y",
                                     "X:Y"};

// Parsing alone must raise 52 for these names, before a folder is looked at. A drive with nothing
// after it (B:) and a drive letter other than A or B (C:X, 1:X) count as bad names too.
TEST(ParseFileName, RefusesWhatADosNameCouldNotHoldWith52) {
  files::Drives drives;
  for (const char* typed : kRefusedNames) {
    EXPECT_EQ(error_of([&] { files::parse_file_name(drives, typed); }), 52) << typed;
  }
  // The length is given because a string built from the plain literal would end at the NUL and
  // become X, which is an accepted name.
  const std::string with_nul("X\0Y", 3);
  EXPECT_EQ(error_of([&] { files::parse_file_name(drives, with_nul); }), 52);
}

// Tries the refused names through the three ways of opening and compares the drive tree before and
// after. An error number alone would not show that a file had been made or emptied before the
// error was raised.
TEST(ParseFileName, RefusedNamesReachNothingOnDisk) {
  DriveFixture drives;
  // Things a name that escaped its folder would find, create or change.
  testing_support::write_bytes(drives.root + "/X", "sentinel");
  testing_support::write_bytes(drives.root + "/A/..X", "dots");
  // The folder has to be there before the next line can write Y into it. With both in place, the
  // typed name X/Y would lead from the folder of drive A to a real file.
  std::filesystem::create_directory(drives.root + "/A/X");
  testing_support::write_bytes(drives.root + "/A/X/Y", "inner");
  // Taken after the files above are written and before the first open, so a later difference can
  // come only from the opens.
  const auto before = testing_support::snapshot(drives.root);

  files::OpenFiles open = drives.open_files(files::real_file_system());
  // Copied into std::string because the table holds C strings, which cannot carry the name with a
  // NUL inside that is added next.
  std::vector<std::string> names(std::begin(kRefusedNames), std::end(kRefusedNames));
  names.emplace_back("X\0Y", 3);
  // Leads from the folder of drive B over to a file that does exist in drive A, so an open that
  // merely looked for the file would succeed.
  names.emplace_back("B:../A/X/Y");
  // File number 1 serves for each attempt, which works because a refused open leaves its place in
  // the table empty. Output and record opens are tried beside input since they can create a file
  // where input would just fail to find one.
  for (const std::string& typed : names) {
    EXPECT_EQ(error_of([&] { files::open_input(open, 1, typed); }), 52) << typed;
    EXPECT_EQ(error_of([&] { files::open_output(open, 1, typed); }), 52) << typed;
    EXPECT_EQ(error_of([&] { files::open_record(open, 1, typed, 10); }), 52) << typed;
    EXPECT_FALSE(open.table[1].has_value());
  }
  EXPECT_EQ(testing_support::snapshot(drives.root), before);
}

// The path returned must carry the spelling on disk, MAIL.HDR, and not the one typed: where the
// file system tells cases apart, mail.hdr would open nothing.
TEST(LocateFile, FindsAFileTypedInAnotherCase) {
  DriveFixture drives;
  drives.write_file('B', "MAIL.HDR", "x");
  const files::FilePlace place =
      files::locate_file(drives.drives, files::real_file_system(),
                         files::parse_file_name(drives.drives, "b:mail.hdr"));
  EXPECT_TRUE(place.exists);
  EXPECT_EQ(place.path, drives.path('B', "MAIL.HDR"));
}

// Needs a file system that tells letter cases apart; elsewhere the three writes below would all go
// to one file.
TEST(LocateFile, TheExactCaseWinsOverAnotherSpelling) {
  DriveFixture drives;
  drives.write_file('B', "MAIL.HDR", "upper");
  drives.write_file('B', "Mail.hdr", "mixed");
  drives.write_file('B', "mail.hdr", "lower");
  for (const char* spelling : {"MAIL.HDR", "Mail.hdr", "mail.hdr"}) {
    const files::FilePlace place =
        files::locate_file(drives.drives, files::real_file_system(),
                           files::parse_file_name(drives.drives, std::string("B:") + spelling));
    EXPECT_EQ(place.path, drives.path('B', spelling));
  }
}

// A lookup that finds nothing is not an error: exists is false and the path is still filled in,
// with the letters as typed.
TEST(LocateFile, AMissingFileIsTheNameAsTypedAndAFolderIsNoFile) {
  DriveFixture drives;
  // The folder's name differs from the typed data.dta in case alone, so a lookup that compared
  // just names would take it for the file.
  std::filesystem::create_directory(drives.path('A', "DATA.DTA"));
  const files::FilePlace missing = files::locate_file(
      drives.drives, files::real_file_system(), files::parse_file_name(drives.drives, "NeW.Txt"));
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.path, drives.path('A', "NeW.Txt"));
  const files::FilePlace folder = files::locate_file(
      drives.drives, files::real_file_system(), files::parse_file_name(drives.drives, "data.dta"));
  EXPECT_FALSE(folder.exists);
}

// A drive without its folder raises 71 instead of giving exists as false, so a caller can tell an
// absent disk from an absent file. The name itself is good, so the error comes from locate_file
// and not from parsing.
TEST(LocateFile, AMissingDriveFolderIsDiskNotReady) {
  DriveFixture drives;
  drives.remove_drive('B');
  EXPECT_EQ(error_of([&] {
              files::locate_file(drives.drives, files::real_file_system(),
                                 files::parse_file_name(drives.drives, "B:MAIL.HDR"));
            }),
            71);
  // A plain file where the drive folder should be is no disk either.
  testing_support::write_bytes(drives.folder('B'), "not a folder");
  EXPECT_EQ(error_of([&] {
              files::locate_file(drives.drives, files::real_file_system(),
                                 files::parse_file_name(drives.drives, "B:MAIL.HDR"));
            }),
            71);
}

// Passes every call on and counts the listings.
class CountingListings : public testing_support::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int list(const std::string& folder, std::vector<std::string>* names) override {
    // Counted before the call is passed on, so a listing that fails counts as well.
    ++listings;
    return inner_.list(folder, names);
  }
  int listings = 0;
};

// While listings are kept, lookups of names missing in the spelling typed list their folder once
// and still find each file as it is now: one in another letter case, not one removed since. A
// file made ends what was kept of its folder, and the end of the outermost scope ends the keeping.
TEST(LocateFile, KeptListingsServeSeveralLookupsAndStayTrue) {
  DriveFixture drives;
  drives.write_file('A', "new.dta", "data");
  drives.write_file('A', "new.inx", "index");
  // Declared before the open files that work through it, so it is destroyed after them. The test
  // reads its counter while they are in use.
  CountingListings counting(files::real_file_system());
  files::OpenFiles open = drives.open_files(counting);
  // Looks up through the open files and not through the drives and a file system as the tests
  // above do, because the kept listings belong to the open files.
  auto locate = [&](const char* typed) {
    return files::locate_file(open, files::parse_file_name(open.drives, typed));
  };
  {
    const files::ListingsKept kept(open);
    // NEW.DTA is not there in the spelling typed, so drive A is listed: listing 1. The lookup of
    // NEW.HDR after it is answered from the same listing.
    EXPECT_EQ(locate("NEW.DTA").path, drives.path('A', "new.dta"));
    EXPECT_FALSE(locate("NEW.HDR").exists);
    // Removing new.inx must not cost a new listing, yet the next lookup must no longer find it,
    // although the file was there when drive A was listed.
    EXPECT_TRUE(files::remove_file(open, "NEW.INX"));
    EXPECT_FALSE(locate("NEW.INX").exists);
    {
      // The end of this inner scope must not drop what the outer one keeps: the lookup in drive A
      // after it adds no listing.
      const files::ListingsKept nested(open);
      EXPECT_FALSE(locate("B:NEW.DTA").exists);  // drive B: a listing of its own
    }
    EXPECT_FALSE(locate("NEW.HDR").exists);
    // One listing of drive A and one of drive B, for five lookups and a removal.
    EXPECT_EQ(counting.listings, 2);
    files::open_output(open, 1, "NEW.HDR");  // made: drive A is listed again after it
    // Written past the open files, so they are not told of it. It is found because making NEW.HDR
    // ended the kept listing of drive A, and the next lookup reads the folder afresh; NEW.DTA then
    // shares that third listing.
    drives.write_file('A', "new.txt", "made by another program");
    EXPECT_EQ(locate("NEW.TXT").path, drives.path('A', "new.txt"));
    EXPECT_EQ(locate("NEW.DTA").path, drives.path('A', "new.dta"));
    EXPECT_EQ(counting.listings, 3);
  }
  // With nothing kept, two lookups of the same missing name list the folder twice: 3 + 2 = 5.
  EXPECT_FALSE(locate("NEW.X").exists);
  EXPECT_FALSE(locate("NEW.X").exists);
  EXPECT_EQ(counting.listings, 5);
}

// The variables belong to the whole process, so the test unsets both by its end to keep them from
// tests that run later.
TEST(DrivesFromEnvironment, FoldersFromTheVariablesOrBesideTheWorkingDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  ::setenv("DRIVE_A", "/somewhere/a", 1);
  ::setenv("DRIVE_B", "/elsewhere/b", 1);
  // The argument sets just the program folder. As the second half shows, drives without a variable
  // fall back to the working directory and not to this folder.
  files::Drives drives = files::drives_from_environment("/programs");
  EXPECT_EQ(drives.folder_a, "/somewhere/a");
  EXPECT_EQ(drives.folder_b, "/elsewhere/b");
  EXPECT_EQ(drives.program_folder, "/programs");
  EXPECT_EQ(drives.current_drive, 'A');
  EXPECT_EQ(files::drive_folder(drives, 'b'), "/elsewhere/b");
  // An unknown drive letter gives an empty folder and raises nothing, so a caller has to check for
  // it.
  EXPECT_EQ(files::drive_folder(drives, 'C'), "");

  ::unsetenv("DRIVE_A");
  ::setenv("DRIVE_B", "", 1);  // empty counts as unset, never the root of the file system
  drives = files::drives_from_environment("/programs");
  EXPECT_EQ(drives.folder_a, cwd + "/A");
  EXPECT_EQ(drives.folder_b, cwd + "/B");
  ::unsetenv("DRIVE_B");
}

TEST(DosPattern, MatchesFieldByFieldWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.HDR", "MAIL.HDR", true},       {"*.HDR", "mail.hdr", true},
      {"*.HDR", "MAIL.HD", false},       {"*.HDR", "MAIL", false},
      {"*.HDR", "MAIL.DTA", false},      {"M?IL.*", "MAIL.DTA", true},
      {"M?IL.*", "MAIL", true},          {"*", "MAIL", true},
      {"*", "MAIL.HDR", false},          {"*.*", "MAIL", true},
      {"????.HDR", "AB.HDR", true},      {"????.HDR", "STOCK.HDR", false},
      {"MA*X.HDR", "MAILBOX.HDR", true}, {"MAIL.HDR", "MAIL.HDR", true},
      {"MAIL.HDR", "MAILS.HDR", false},
  };
  for (const auto& c : cases) {
    // Patterns and names take different ways in: stored_dos_name refuses a name with a * in it, so
    // the patterns go through split_dos_name.
    const std::optional<files::DosName> pattern = files::split_dos_name(c.pattern, true);
    const std::optional<files::DosName> name = files::stored_dos_name(c.name);
    // An assertion that stops the test, because the next line dereferences both optionals.
    ASSERT_TRUE(pattern && name) << c.pattern << " " << c.name;
    EXPECT_EQ(files::dos_pattern_matches(*pattern, *name), c.matches) << c.pattern << " " << c.name;
  }
}

// Stricter than the parsing of typed names, which cuts to fit. Typed, FOO.HDRX becomes FOO.HDR and
// a long name without a dot spills into the extension; a name on disk such as MAIL.HDRX or
// ABCDEFGHIJK is refused whole, since its shortened form would not be the name of that file.
TEST(StoredDosName, OnlyExactEightDotThreeNames) {
  for (const char* good : {"MAIL.HDR", "A", "ABCDEFGH.XYZ", "stock.hdr", "X.A"}) {
    EXPECT_TRUE(files::stored_dos_name(good).has_value()) << good;
  }
  for (const char* bad : {"ABCDEFGHI.HDR", "MAIL.HDRX", "MAIL.", ".HDR", ".hidden", "A.B.C",
                          "MY FILE", "ABCDEFGHIJK", "X*.HDR", "A,B"}) {
    EXPECT_FALSE(files::stored_dos_name(bad).has_value()) << bad;
  }
}

}  // namespace
