// SPDX-License-Identifier: MIT
// The command line as the tools users know have it: options anywhere, "--", help and version,
// one line for a wrong command line and status 2, messages "kalidor: COMMAND: WHAT: reason" in
// the operating system's words, control bytes shown as \xNN, paths as FILE arguments, and every
// write of standard output checked.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <streambuf>
#include <string>
#include <vector>

#include "program/version.h"
#include "tests/manager/manager_fixture.h"

namespace testing_support {
namespace {

using Arguments = std::vector<std::string>;

// The second line of the error output for a wrong command line (status 2). A refusal with status 1
// goes without it.
const std::string kTry = "Try 'kalidor --help' for more information.\n";

class CommandWordsTest : public ManagerTest {
 protected:
  void SetUp() override {
    // JONES has an empty last field on purpose: the export test below expects its row to end in a
    // comma. The count of two records is part of several expected messages.
    write_database("MAIL", people_header(), {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", ""}});
  }
};

TEST_F(CommandWordsTest, StatusAndMessageOfEachKindOfCommandLine) {
  // The status tells the two kinds of failure apart. A command line that cannot be understood
  // gives 2 and ends in kTry; one that is understood but cannot be carried out gives 1 and its
  // reason alone. The same word can fall on either side: --wait is an option in check MAIL --wait,
  // but after a bare -- it is the name of a database that does not exist.
  const struct {
    Arguments arguments;
    int status;
    std::string out;  // exact, or its beginning when it ends in "..."
    std::string err;  // exact
  } cases[] = {
      // Wrong command lines: one line naming the bad word, then where help is.
      {{"frob"}, 2, "", "kalidor: unknown command 'frob'\n" + kTry},
      {{"--wait"}, 2, "", "kalidor: missing command\n" + kTry},
      {{"index"}, 2, "", "kalidor: index: missing NAME\n" + kTry},
      {{"sort", "MAIL"}, 2, "", "kalidor: sort: missing FIELD\n" + kTry},
      {{"import", "MAIL"}, 2, "", "kalidor: import: missing FILE\n" + kTry},
      {{"delete", "MAIL"}, 2, "", "kalidor: delete: missing POSITION\n" + kTry},
      {{"index", "MAIL", "B"}, 2, "", "kalidor: index: unexpected argument 'B'\n" + kTry},
      {{"export", "MAIL", "a", "b"}, 2, "", "kalidor: export: unexpected argument 'b'\n" + kTry},
      {{"check", "MAIL", "--frob"}, 2, "", "kalidor: unrecognized option '--frob'\n" + kTry},
      {{"-x", "check", "MAIL"}, 2, "", "kalidor: invalid option -- 'x'\n" + kTry},
      {{"check", "MAIL", "--replace"},
       2,
       "",
       "kalidor: check: --replace is for move, purge and split only\n" + kTry},
      {{"fr\x1b[2Job"}, 2, "", "kalidor: unknown command 'fr\\x1B[2Job'\n" + kTry},
      // Options of one command given to another, or with a word they do not take.
      {{"import", "MAIL", "-", "--fields", "NAME"},
       2,
       "",
       "kalidor: import: --fields is for export only\n" + kTry},
      {{"export", "MAIL", "--cut"},
       2,
       "",
       "kalidor: export: --cut is for create, import and restructure only\n" + kTry},
      {{"list", "--where", "A=B"}, 2, "", "kalidor: list: --where is for export only\n" + kTry},
      {{"export", "MAIL", "--format", "xml"},
       2,
       "",
       "kalidor: export: --format takes csv, tsv or jsonl, not 'xml'\n" + kTry},
      {{"list", "--format", "jsonl"},
       2,
       "",
       "kalidor: list: --format takes tsv, not 'jsonl'\n" + kTry},
      {{"export", "MAIL", "--deleted", "all"},
       2,
       "",
       "kalidor: export: --deleted takes keep, skip or only, not 'all'\n" + kTry},
      {{"export", "MAIL", "--order", "name"},
       2,
       "",
       "kalidor: export: --order takes index or data, not 'name'\n" + kTry},
      {{"export", "MAIL", "--fields"},
       2,
       "",
       "kalidor: option '--fields' requires an argument\n" + kTry},
      {{"create", "NEW", "--dry-run", "A:1"},
       2,
       "",
       "kalidor: create: --dry-run is for create --from only\n" + kTry},
      {{"create", "NEW", "--from", "x.csv", "A:1"},
       2,
       "",
       "kalidor: create: --from takes the fields from the file; unexpected argument 'A:1'\n" +
           kTry},
      {{"info"}, 2, "", "kalidor: info: missing NAME\n" + kTry},
      {{"list", "A:", "B:"}, 2, "", "kalidor: list: unexpected argument 'B:'\n" + kTry},
      // Help and version, wherever they stand.
      {{"--help"}, 0, "Usage: kalidor...", ""},
      {{"-h"}, 0, "Usage: kalidor...", ""},
      {{"export", "MAIL", "--help"}, 0, "Usage: kalidor...", ""},
      {{"--version"}, 0, "kalidor " + std::string(program::kVersion) + "\n", ""},
      // Options anywhere; "--" ends them.
      {{"check", "MAIL", "--wait"}, 0, "B:MAIL: 2 records, consistent\n", ""},
      {{"check", "MAIL", "--quiet"}, 0, "", ""},
      {{"-q", "check", "MAIL"}, 0, "", ""},
      {{"--wait", "check", "MAIL"}, 0, "B:MAIL: 2 records, consistent\n", ""},
      {{"--", "check", "MAIL"}, 0, "B:MAIL: 2 records, consistent\n", ""},
      {{"check", "--", "--wait"},
       1,
       "",
       "kalidor: check: there is no database B:--wait (no header file)\n"},
      // Refusals: what, then why; the bad word or character quoted.
      {{"import", "MAIL", "no such.csv"},
       1,
       "",
       "kalidor: import: no such.csv: No such file or directory\n"},
      {{"delete", "MAIL", "2", "x3"},
       1,
       "",
       "kalidor: delete: 'x3' is no position (a number from 1, or a range such as 7-9)\n"},
      {{"check", "MA\x01L"},
       1,
       "",
       "kalidor: check: the database name MA\\x01L is no file name (letters, digits and a few "
       "signs, no point)\n"},
      {{"create", "NEW", "A\x7f:3"},
       1,
       "",
       "kalidor: create: field 1: the field name holds a control character\n"},
  };
  for (const auto& each : cases) {
    // The words are joined for the trace, since the cases have no names of their own.
    std::string words;
    for (const std::string& word : each.arguments) words += " " + word;
    SCOPED_TRACE(words);
    const CommandRun run = command(each.arguments);
    EXPECT_EQ(run.status, each.status);
    // The three points are cut off before the comparison, so "Usage: kalidor..." asks for output
    // that begins with "Usage: kalidor", and the rest of the help text is free to change.
    if (each.out.ends_with("...")) {
      EXPECT_EQ(run.out.rfind(each.out.substr(0, each.out.size() - 3), 0), 0u) << run.out;
    } else {
      EXPECT_EQ(run.out, each.out);
    }
    // Compared in full for the successful cases too, where it must be empty.
    EXPECT_EQ(run.err, each.err);
  }
}

TEST_F(CommandWordsTest, HelpNamesEveryCommandAndHowNumericFieldsSort) {
  const std::string help = command({"--help"}).out;
  // Each piece is searched for by itself, so the order and layout of the help may change, but a
  // command or option that loses its line here fails the test under its own word.
  for (const char* word : {"create NAME",
                           "import NAME FILE",
                           "export NAME [FILE]",
                           "sort NAME FIELD...",
                           "delete NAME POSITION...",
                           "move FROM TO",
                           "index NAME",
                           "check NAME",
                           "sample [NAME]",
                           "--wait",
                           "--replace",
                           "--version",
                           "sort as text too",
                           "list [A:|B:]",
                           "info NAME",
                           "create NAME --from FILE",
                           "--dry-run",
                           "--ignore-extra",
                           "--cut",
                           "--fields LIST",
                           "--where F=PATTERN",
                           "--deleted WHICH",
                           "--order ORDER",
                           "--format FORMAT",
                           "--no-header",
                           "-q, --quiet"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

// --quiet leaves out the lines that say a command did its work, never what a command is asked
// to print nor a refusal.
TEST_F(CommandWordsTest, QuietLeavesOutStatusLinesOnly) {
  // The order of the cases matters, as they work on the same drives. NEW has to be created before
  // it is imported into, sorted, checked and exported, and FROM has to exist before it is moved to
  // drive A.
  const struct {
    Arguments arguments;
    std::string input;
    bool prints;  // standard output is the command's result, kept with --quiet
  } cases[] = {
      {{"create", "NEW", "NAME:20", "CITY:15", "ZIP#:5"}, "", false},
      {{"import", "NEW", "-"}, "NAME\nA\nB\n", false},
      {{"sort", "NEW", "NAME"}, "", false},
      {{"index", "NEW"}, "", false},
      {{"check", "NEW"}, "", false},
      {{"delete", "NEW", "1"}, "", false},
      {{"sample", "SAMPLE"}, "", false},
      {{"create", "FROM", "--from", "-"}, "a\nb\n", false},
      {{"move", "FROM", "A:FROM"}, "", false},
      {{"export", "NEW"}, "", true},
      {{"list"}, "", true},
      {{"info", "NEW"}, "", true},
      {{"create", "DRY", "--from", "-", "--dry-run"}, "a\nb\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    Arguments quiet = c.arguments;
    // Put last, behind the operands, which works because options may stand anywhere on the line.
    quiet.push_back("--quiet");
    const CommandRun run = command(quiet, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    // Checks both directions: a status line that slips through fails a case with prints false, and
    // a result that --quiet swallows fails one with prints true.
    EXPECT_EQ(run.out.empty(), !c.prints) << run.out;
  }
  // The error line must read just as it would without --quiet.
  const CommandRun refused = command({"check", "NOSUCH", "--quiet"});
  EXPECT_EQ(refused.err, "kalidor: check: there is no database B:NOSUCH (no header file)\n");
}

TEST_F(CommandWordsTest, AMissingDriveNamesItsFolderAndTheVariable) {
  // Without the folder there is no place to look for MAIL, so the message must speak of the drive
  // and not of a missing database.
  fixture_.remove_drive('A');
  const CommandRun run = command({"check", "A:MAIL"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kalidor: check: drive A (" + fixture_.folder('A') +
                         ") does not exist; set DRIVE_A or create it\n");
  // A relative folder is shown with ./ in front, which tells the user that it is looked for from
  // the working folder. The change needs no undoing, as each test runs on a fixture object of its
  // own.
  drives_.folder_b = "relative/B";
  EXPECT_EQ(command({"create", "NEW", "N:3"}).err,
            "kalidor: create: drive B (./relative/B) does not exist; set DRIVE_B or create it\n");
}

// FILE is a path: relative to the working folder, absolute, or "-".
TEST_F(CommandWordsTest, FileArgumentsArePathsOfTheWorkingFolder) {
  const std::string work = fixture_.root + "/work";
  std::filesystem::create_directories(work + "/sub");
  // The working folder belongs to the whole process, so it has to be kept and put back for the
  // tests that run after this one.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(work);
  struct Back {
    std::string folder;
    // Done in a destructor because a failed ASSERT returns from the middle of the test, and the
    // working folder must be restored on that path as well.
    ~Back() { std::filesystem::current_path(folder); }
  } back{previous};
  // Export ends its rows with CR LF and writes the empty ZIP# of JONES as nothing behind the last
  // comma. The text is 50 bytes long, far shorter than the 500 bytes it replaces below.
  const std::string csv = "NAME,CITY,ZIP#\r\nSMITH,LONDON,12345\r\nJONES,PARIS,\r\n";

  // An ASSERT, since reading the file back makes no sense when the export did not write it.
  ASSERT_EQ(command({"export", "MAIL", "out.csv"}).status, 0);
  EXPECT_EQ(read_bytes(work + "/out.csv"), csv);
  ASSERT_EQ(command({"export", "MAIL", "sub/./out.csv"}).status, 0);
  EXPECT_EQ(read_bytes(work + "/sub/out.csv"), csv);
  // An existing file is replaced; one that was longer keeps nothing of its old end.
  write_bytes(work + "/long.csv", std::string(500, 'x'));
  ASSERT_EQ(command({"export", "MAIL", work + "/long.csv"}).status, 0);
  EXPECT_EQ(read_bytes(work + "/long.csv"), csv);
  // A plain file name must not be taken for a file on the database's drive.
  EXPECT_FALSE(fixture_.file_exists('B', "out.csv"));

  // The rows end in a bare LF here, unlike the CR LF that export writes; import has to take both
  // the file and its line ends.
  write_bytes(work + "/new.csv", "NAME,CITY,ZIP#\nBROWN,ROME,3\n");
  const CommandRun relative = command({"import", "MAIL", "new.csv"});
  EXPECT_EQ(relative.status, 0) << relative.err;
  std::filesystem::create_symlink(work + "/new.csv", work + "/link.csv");
  // The path leaves the working folder, comes back and ends at a symbolic link; reading through a
  // link is allowed.
  const CommandRun linked = command({"import", "MAIL", "../work/link.csv"});
  EXPECT_EQ(linked.status, 0) << linked.err;
  // Two records from SetUp and one from each import make four. The second BROWN equals the first
  // and is added all the same.
  EXPECT_EQ(records_of("MAIL", people_header()).size(), 4u);

  // Taken after the successful commands, so it holds their results, and the refused ones must
  // leave exactly this state.
  const auto before = snapshot(fixture_.root);
  const struct {
    Arguments arguments;
    std::string err;
  } refused[] = {
      {{"import", "MAIL", "sub"}, "kalidor: import: sub: Is a directory\n"},
      {{"export", "MAIL", "nowhere/out.csv"},
       "kalidor: export: nowhere/out.csv: No such file or directory\n"},
      {{"export", "MAIL", "/dev/full"}, "kalidor: export: /dev/full: No space left on device\n"},
      {{"export", "MAIL", fixture_.path('B', "MAIL.DTA")},
       "kalidor: export: " + fixture_.path('B', "MAIL.DTA") +
           " is named as a database file; choose another name\n"},
  };
  for (const auto& each : refused) {
    const CommandRun run = command(each.arguments);
    // Index 2 is the FILE argument, the part in which these cases differ.
    EXPECT_EQ(run.status, 1) << each.arguments[2];
    EXPECT_EQ(run.err, each.err);
  }
  EXPECT_EQ(snapshot(fixture_.root), before);
}

// File names hold the PC codes the screens produce; the command line takes and shows UTF-8.
TEST_F(CommandWordsTest, NamesOutsideAsciiAreStoredInPcCodesAndShownInUtf8) {
  const CommandRun created = command({"create", "ÄÖ", "N:3"});
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, "created B:ÄÖ with 1 field\n");
  // Typed as UTF-8, Ä and Ö reach the disk as the single bytes 8E and 99, and the untouched MAIL
  // files stand beside them.
  EXPECT_EQ(fixture_.list('B'),
            (std::vector<std::string>{"MAIL.DTA", "MAIL.HDR", "MAIL.INX", "\x8e\x99.DTA",
                                      "\x8e\x99.HDR", "\x8e\x99.INX"}));
  EXPECT_EQ(command({"check", "ÄÖ"}).out, "B:ÄÖ: 0 records, consistent\n");
  // A result TORVALK wrote under the name typed on its screen.
  fixture_.write_file('A', "\x8e\x84.HDR", fixture_.read_file('B', "MAIL.HDR"));
  // There is a header and a data file but no index, which is why the move below has to report that
  // it built one.
  fixture_.write_file('A', "\x8e\x84.DTA", fixture_.read_file('B', "MAIL.DTA"));
  // The small ä is stored as 84 and stays small, both in the message and in the file name; it is
  // not turned into the 8E of Ä.
  const CommandRun moved = command({"move", "A:Ää", "Ää"});
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(moved.out, "A:Ää moved to B:Ää: 2 records, index built\n");
  EXPECT_TRUE(vesprano_opens("\x8e\x84"));
  const CommandRun snowman = command({"check", "☃"});
  EXPECT_EQ(snowman.status, 1);
  EXPECT_EQ(snowman.err,
            "kalidor: check: the database name holds '☃', a character without a PC form\n");
  // The message shows the name in UTF-8 as it was typed, although its length is the reason for the
  // refusal: 12 characters against 8.
  EXPECT_EQ(command({"check", "ÖSTERREICHER"}).err,
            "kalidor: check: the database name ÖSTERREICHER is longer than 8 characters\n");
}

// What a command reports on standard output quotes bytes of the files: a value or a field name
// that holds a terminal sequence is shown, never sent.
TEST_F(CommandWordsTest, BytesOfTheFilesInAReportAreShownAsHex) {
  // Both values hold control bytes, an escape in the first and a bell in the second, because
  // delete quotes the first field of the records it marks.
  write_database("SEQ", people_header(), {{"AB\x1b[2J", "LONDON", "1"}, {"JONES\x07", "ROME", ""}});
  const CommandRun marked = command({"delete", "SEQ", "1-2"});
  EXPECT_EQ(marked.status, 0) << marked.err;
  // In the output the escape byte is four plain characters, a backslash, x, 1 and B, so a terminal
  // prints them and does not clear its screen.
  EXPECT_EQ(marked.out,
            "B:SEQ: record 1 (AB\\x1B[2J) marked deleted\n"
            "B:SEQ: record 2 (JONES\\x07) marked deleted\n");

  // Written by hand, since create would refuse this header twice over: for the control characters
  // in the name and for a width of 67.
  fixture_.write_file('B', "WIDE.HDR", "N\x1b]0;x\x07\r\n67\r\n");
  // A record here is 67 bytes of field and one carriage return, which makes 68. With fitting end
  // markers in both files, the width is what check has left to report.
  fixture_.write_file('B', "WIDE.DTA", database::data_end_marker(68));
  fixture_.write_file('B', "WIDE.INX", "\\     ");
  const CommandRun checked = command({"check", "WIDE"});
  EXPECT_EQ(checked.status, 1);
  // The finding is the result of the check, so it goes to standard output although the status is
  // 1.
  EXPECT_EQ(checked.out,
            "B:WIDE: field N\\x1B]0;x\\x07 is 67 wide, more than the 66 the record form shows "
            "(kalidor restructure narrows it)\n");
}

// A stream buffer of a full disk: every write fails with ENOSPC.
class FullDisk : public std::streambuf {
 protected:
  // The buffer has no put area, so a single character written to the stream arrives here. Both
  // this and xsputn need overriding, as either may be the first to be called.
  int_type overflow(int_type) override {
    // The expected message gives the system's reason, so the failing write has to set errno as a
    // real one would.
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    // Fewer characters taken than offered makes the stream set its bad state, and that is how the
    // failure becomes visible to the program.
    return 0;
  }
};

TEST_F(CommandWordsTest, OutputThatCannotBeWrittenFailsTheCommand) {
  // The four differ in what they print: records, a status line, and the two texts that belong to
  // no command. A check of the output in one command's code would miss the others.
  for (const Arguments& arguments : {Arguments{"export", "MAIL"}, Arguments{"check", "MAIL"},
                                     Arguments{"--help"}, Arguments{"--version"}}) {
    SCOPED_TRACE(arguments[0]);
    FullDisk full;
    std::ostream out(&full);
    std::ostringstream err;
    std::istringstream in;
    // The machine is put together by hand so that its output can be the failing stream. It holds
    // pointers to the streams, which are declared before it and so outlive it.
    program::Machine machine;
    machine.fs = fs_;
    machine.drives = drives_;
    machine.arguments = arguments;
    machine.input = &in;
    machine.output = &out;
    machine.errors = &err;
    // Even --help and --version, which otherwise end with 0, must fail when their text could not
    // be written.
    EXPECT_EQ(manager::run_command_line(machine), 1);
    // With export the message begins "kalidor: export: write error"; with --help there is no
    // command to name, so it begins "kalidor: write error".
    const std::string command = arguments[0].starts_with("--") ? "" : arguments[0] + ": ";
    EXPECT_EQ(err.str(), "kalidor: " + command + "write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace testing_support
