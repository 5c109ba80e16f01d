// SPDX-License-Identifier: MIT
// KALIDOR never writes through a link into another file: a database file that is a link (symbolic
// or hard) to a file of another database is refused, with one message naming it, where it would
// be written in place, and a file written whole replaces the link itself. The other database, a
// copy of the first (so that the linked files fit it), stays as it was. The screen gives the same
// reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/manager/screen_fixture.h"

namespace testing_support {
namespace {

using testing_support::keys;
using Records = std::vector<std::vector<std::string>>;

// Each case starts from write_both(), which gives MAIL and OTHER the same bytes, and then calls
// link() to turn one file of MAIL into a link to its counterpart in OTHER. That order matters:
// link() deletes the name it replaces, and a hard link needs its target to exist. A command is
// then run on MAIL, and the bytes on the drives, the exit status and the message show whether it
// refused the link or replaced it.
class KalidorLinkedFilesTest : public ScreenTest {
 protected:
  // In data file order. write_both() gives the index the order 2, 1, so JONES is read first until
  // a command rebuilds the index in data file order.
  const Records mail_ = {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}};

  // Makes B:`name` a link to `target` in place of what was there.
  void link(const std::string& name, const std::string& target, bool hard) {
    namespace fs = std::filesystem;
    // Both kinds of link lie in the folder of drive B beside their targets.
    const fs::path b = fixture_.folder('B');
    // Removes the name only: if it is a link already, its target is untouched. A missing name is
    // no error, which the create case needs.
    fs::remove(b / name);
    if (hard) {
      fs::create_hard_link(b / target, b / name);
    } else {
      // The target is kept as a bare name and is resolved from the link's own folder. It need not
      // exist, so a symbolic link can point to a file still to be made.
      fs::create_symlink(target, b / name);
    }
  }

  // Drive B holding MAIL and OTHER, a copy of it.
  void write_both() {
    // Links left by the case before go first, so that writing MAIL again cannot reach OTHER
    // through one of them.
    for (const std::string& name : fixture_.list('B')) {
      std::filesystem::remove(fixture_.path('B', name));
    }
    // Same header, records and index order as OTHER below: read through a link, the files still
    // agree with each other, so a command has no other cause to refuse them.
    write_database("MAIL", people_header(), mail_, {2, 1});
    write_database("OTHER", people_header(), mail_, {2, 1});
  }

  // `file` carries its drive, as in B:MAIL.DTA. The command line puts its own prefix before this
  // text; the screen shows it in capitals.
  static std::string refusal(const std::string& file) {
    return file +
           " is a link to another file (or has a second name); KALIDOR does not write through "
           "links";
  }
};

TEST_F(KalidorLinkedFilesTest, NothingIsWrittenThroughALinkIntoAnotherFile) {
  namespace fs = std::filesystem;
  // One record to append, under a line of field names. Only the import cases read it.
  const std::string csv = "NAME,CITY,ZIP#\nBROWN,ROME,1\n";
  const Records sorted = {{"JONES", "PARIS", "75001"}, {"SMITH", "LONDON", "12345"}};
  // The outcome depends on the command as well as on the linked file. A linked data file is
  // refused in each case that has one. A linked index is refused by import and delete, but sort
  // and index write the index whole, so there the link gives way to a new file.
  const struct {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> arguments;
    std::string input;
    std::string refused_file;  // the file the message names; empty: done, the link replaced
    Records records;           // of MAIL when done
  } cases[] = {
      {"import, data file a symbolic link",
       [&] { link("MAIL.DTA", "OTHER.DTA", false); },
       {"import", "MAIL", "-"},
       csv,
       "B:MAIL.DTA",
       {}},
      {"import, data file a hard link",
       [&] { link("MAIL.DTA", "OTHER.DTA", true); },
       {"import", "MAIL", "-"},
       csv,
       "B:MAIL.DTA",
       {}},
      {"import, index a symbolic link",
       [&] { link("MAIL.INX", "OTHER.INX", false); },
       {"import", "MAIL", "-"},
       csv,
       "B:MAIL.INX",
       {}},
      {"import, index a hard link",
       [&] { link("MAIL.INX", "OTHER.INX", true); },
       {"import", "MAIL", "-"},
       csv,
       "B:MAIL.INX",
       {}},
      {"delete, data file a symbolic link",
       [&] { link("MAIL.DTA", "OTHER.DTA", false); },
       {"delete", "MAIL", "1"},
       "",
       "B:MAIL.DTA",
       {}},
      {"delete, data file a hard link",
       [&] { link("MAIL.DTA", "OTHER.DTA", true); },
       {"delete", "MAIL", "1"},
       "",
       "B:MAIL.DTA",
       {}},
      {"delete, index a symbolic link",
       [&] { link("MAIL.INX", "OTHER.INX", false); },
       {"delete", "MAIL", "1"},
       "",
       "B:MAIL.INX",
       {}},
      {"delete, index a hard link",
       [&] { link("MAIL.INX", "OTHER.INX", true); },
       {"delete", "MAIL", "1"},
       "",
       "B:MAIL.INX",
       {}},
      {"create, data file a link to a name not yet there",
       [&] {
         // MAIL has to be gone, or create would refuse it as a database that already exists before
         // it came to the link.
         for (const char* name : {"MAIL.HDR", "MAIL.DTA", "MAIL.INX"}) {
           fs::remove(fixture_.path('B', name));
         }
         // The link dangles: opening it to make MAIL.DTA would make FRESH.DTA instead. A hard link
         // cannot stand for this case, as it needs an existing file.
         link("MAIL.DTA", "FRESH.DTA", false);
       },
       {"create", "MAIL", "NAME:20"},
       "",
       "B:MAIL.DTA",
       {}},
      {"sort, data file a hard link",
       [&] { link("MAIL.DTA", "OTHER.DTA", true); },
       {"sort", "MAIL", "NAME"},
       "",
       "B:MAIL.DTA",
       {}},
      {"index, data file a symbolic link",
       [&] { link("MAIL.DTA", "OTHER.DTA", false); },
       {"index", "MAIL"},
       "",
       "B:MAIL.DTA",
       {}},
      {"move, data file a hard link",
       [&] { link("MAIL.DTA", "OTHER.DTA", true); },
       {"move", "MAIL", "NEW"},
       "",
       "B:MAIL.DTA",
       {}},
      {"move --replace onto a database whose data file is a symbolic link",
       [&] { link("MAIL.DTA", "OTHER.DTA", false); },
       {"move", "--replace", "A:FROM", "MAIL"},
       "",
       "B:MAIL.DTA",
       {}},
      {"sort, index a symbolic link",
       [&] { link("MAIL.INX", "OTHER.INX", false); },
       {"sort", "MAIL", "NAME"},
       "",
       "",
       sorted},
      {"sort, index a hard link",
       [&] { link("MAIL.INX", "OTHER.INX", true); },
       {"sort", "MAIL", "NAME"},
       "",
       "",
       sorted},
      {"index, index a hard link",
       [&] { link("MAIL.INX", "OTHER.INX", true); },
       {"index", "MAIL"},
       "",
       "",
       mail_},
  };
  // Read by OTHER's own names, so a write through either kind of link to an existing file shows up
  // here.
  const auto other_files = [&] {
    std::vector<std::string> bytes;
    for (const char* name : {"OTHER.HDR", "OTHER.DTA", "OTHER.INX"}) {
      bytes.push_back(fixture_.read_file('B', name));
    }
    return bytes;
  };
  // The source for move --replace, written without an index file. It is on drive A in all cases,
  // and a refused command must leave it there.
  const DatabaseBytes from = database_bytes(people_header(), {{"ADAMS", "OSLO", "1"}}, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_both();
    fixture_.write_file('A', "FROM.HDR", from.header);
    fixture_.write_file('A', "FROM.DTA", from.data);
    // The link is made before the snapshots, so a refused command has to leave the link itself in
    // place too.
    c.make();
    const auto other_before = other_files();
    const auto before = snapshot(fixture_.folder('B'));
    const auto a_before = snapshot(fixture_.folder('A'));
    const CommandRun run = command(c.arguments, c.input);
    // Checked for both outcomes: replacing the link must spare the other database just as refusing
    // does.
    EXPECT_EQ(other_files(), other_before);
    EXPECT_FALSE(fs::exists(fixture_.path('B', "FRESH.DTA")));
    if (!c.refused_file.empty()) {
      EXPECT_EQ(run.status, 1) << run.out;
      // The prefix takes the command word alone: move --replace gives "kalidor: move: B:MAIL.DTA
      // is a link" and so on.
      EXPECT_EQ(run.err, "kalidor: " + c.arguments[0] + ": " + refusal(c.refused_file) + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(snapshot(fixture_.folder('B')), before);
      EXPECT_EQ(snapshot(fixture_.folder('A')), a_before);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_FALSE(fs::is_symlink(fixture_.path('B', "MAIL.INX")));
      // With a hard link the count was 2, for MAIL.INX and OTHER.INX. A count of 1 means that
      // MAIL.INX is now a file of its own; writing in place would have left it at 2.
      EXPECT_EQ(fs::hard_link_count(fixture_.path('B', "MAIL.INX")), 1u);
      // Sorting by NAME gives JONES, SMITH. Plain indexing gives SMITH, JONES, the reverse of the
      // index order write_both() made.
      EXPECT_EQ(records_of("MAIL", people_header()), c.records);
    }
  }
}

// The screen's sort, index and mark refuse a linked data file with the command line's reason,
// broken between words where it is too long for a row.
TEST_F(KalidorLinkedFilesTest, TheScreenGivesTheSameReason) {
  // 97 characters with this file name, so it cannot fit on one row of 80.
  const std::string reason = refusal("B:MAIL.DTA");
  std::string upper;
  // Only a to z change, each by 32 (a is 97, A is 65); the colon, brackets and blanks stay as they
  // are.
  for (const char c : reason) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  // Each script stops at the refusal, so the last screen is the one to examine. Marking goes
  // through the browser (F6) and is confirmed with y before it fails.
  const struct {
    const char* what;
    std::vector<console::Key> script;
    std::string title;
  } cases[] = {
      {"sort", keys({"F3", "NAME", "Enter"}), "CAN'T SORT B:MAIL"},
      {"index", keys({"F4"}), "CAN'T BUILD THE INDEX OF B:MAIL"},
      {"mark deleted", keys({"F6", "F8", "y"}), "CAN'T MARK RECORD 1 OF B:MAIL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_both();
    link("MAIL.DTA", "OTHER.DTA", true);
    const auto before = snapshot(fixture_.folder('B'));
    const KalidorRun run = start({"B:MAIL", 0}, c.script);
    const std::string dump = screen_dump(run.screen());
    EXPECT_EQ(trimmed_row(run.screen(), 1), c.title) << dump;
    const std::string first = trimmed_row(run.screen(), 2);
    const std::string second = trimmed_row(run.screen(), 3);
    EXPECT_LE(first.size(), 80u);
    // The blank at the break is on neither row, so one is put back between them to compare the
    // whole text.
    EXPECT_EQ(first + " " + second, upper) << dump;
    // Row 5 because the reason takes rows 2 and 3; after a reason of one row this prompt stands on
    // row 4.
    EXPECT_EQ(trimmed_row(run.screen(), 5), "PRESS ANY KEY TO GO ON") << dump;
    EXPECT_EQ(snapshot(fixture_.folder('B')), before);
  }
}

}  // namespace
}  // namespace testing_support
