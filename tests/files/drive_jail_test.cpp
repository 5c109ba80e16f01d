// SPDX-License-Identifier: MIT
// A drive folder is a jail: names and links that lead out of it reach nothing outside, with
// openat2 and with the check by hand that stands in where the kernel has none.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/list_files.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace {

using testing_support::DriveFixture;
using testing_support::error_of;
using testing_support::snapshot;

constexpr char kSecret[] = "outside bytes";
constexpr char kInside[] = "inside bytes";

// Drive A beside the file SECRET.TXT outside it, with links of every kind that leads out, links
// that stay inside, and a sub-folder.
void make_layout(const DriveFixture& drives) {
  namespace fs = std::filesystem;
  testing_support::write_bytes(drives.root + "/SECRET.TXT", kSecret);
  drives.write_file('A', "DATA", kInside);
  fs::create_directory(drives.path('A', "SUB"));
  const struct {
    const char* link;
    std::string target;
  } links[] = {
      {"GONE.ABS", drives.root + "/NEW.TXT"},       // a missing file elsewhere
      {"GONE.REL", "../NEW.TXT"},                   // the same, relative
      {"SECRET.ABS", drives.root + "/SECRET.TXT"},  // an existing file elsewhere
      {"SECRET.REL", "../SECRET.TXT"},              // the same, relative
      {"HOP", "SECRET.REL"},                        // inside, to a link that leads out
      {"SUBWAY", "SUB/../../SECRET.TXT"},           // out through a sub-folder
      {"SELF.ABS", drives.path('A', "DATA")},       // absolute, even to a file inside
      {"IN", "DATA"},                               // inside
      {"IN2", "IN"},                                // inside, through another link
      {"FRESH", "NEWFILE"},                         // inside, to a file not yet there
  };
  for (const auto& link : links) fs::create_symlink(link.target, drives.path('A', link.link));
}

// Every name that leads out of drive A in the layout above.
std::vector<std::string> ways_out(const DriveFixture& drives) {
  return {"GONE.ABS",
          "GONE.REL",
          "SECRET.ABS",
          "SECRET.REL",
          "HOP",
          "SUBWAY",
          "SELF.ABS",
          "../SECRET.TXT",
          "../NEW.TXT",
          "..",
          "SUB/../../SECRET.TXT",
          drives.root + "/SECRET.TXT",
          drives.root + "/NEW.TXT"};
}

std::string read_all(files::FileSystem& fs, int handle) {
  std::string bytes;
  EXPECT_EQ(fs.read(handle, 0, 100, &bytes), 0);
  return bytes;
}

// The jail seen through the real file system: nothing outside is opened, created, removed or
// told apart, and the links inside work.
void check_the_jail(const DriveFixture& drives) {
  files::FileSystem& fs = files::real_file_system();
  make_layout(drives);
  const std::string a = drives.folder('A');
  const auto before = snapshot(drives.root);
  for (const std::string& name : ways_out(drives)) {
    int handle = -1;
    EXPECT_EQ(fs.open(a, name, files::OpenHow::kRead, &handle), ENOENT) << name;
    EXPECT_EQ(fs.open(a, name, files::OpenHow::kReadWrite, &handle), EEXIST) << name;
    EXPECT_EQ(fs.open(a, name, files::OpenHow::kCreateEmpty, &handle), EEXIST) << name;
    files::FileKind kind = files::FileKind::kFile;
    EXPECT_EQ(fs.entry_kind(a, name, &kind), 0) << name;
    EXPECT_EQ(kind, files::FileKind::kMissing) << name;
    files::FileIdentity identity;
    EXPECT_EQ(fs.identity(a, name, &identity), ENOENT) << name;
  }
  for (const std::string& name : {std::string("../SECRET.TXT"), drives.root + "/SECRET.TXT"}) {
    EXPECT_EQ(fs.remove(a, name), ENOENT) << name;
    // A rename neither takes a file from outside nor puts one there.
    EXPECT_EQ(fs.rename(a, name, "TAKEN"), ENOENT) << name;
    EXPECT_EQ(fs.rename(a, "DATA", name), ENOENT) << name;
  }
  EXPECT_EQ(fs.rename(a, "SUB/../DATA", "TAKEN"), ENOENT);
  EXPECT_EQ(fs.rename(a, "DATA", "SUB/../../TAKEN"), ENOENT);
  EXPECT_EQ(snapshot(drives.root), before);
  // Renaming over a link replaces the link, never the file outside it leads to; renaming a link
  // moves the link itself.
  drives.write_file('A', "NEW.TMP", "new");
  EXPECT_EQ(fs.rename(a, "NEW.TMP", "SECRET.REL"), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(drives.path('A', "SECRET.REL")));
  EXPECT_EQ(drives.read_file('A', "SECRET.REL"), "new");
  EXPECT_EQ(fs.rename(a, "SECRET.ABS", "MOVED"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(drives.path('A', "MOVED")));
  EXPECT_EQ(testing_support::read_bytes(drives.root + "/SECRET.TXT"), kSecret);
  EXPECT_EQ(fs.rename(a, "MOVED", "SECRET.ABS"), 0);

  for (const char* name : {"IN", "IN2"}) {
    int handle = -1;
    ASSERT_EQ(fs.open(a, name, files::OpenHow::kRead, &handle), 0) << name;
    EXPECT_EQ(read_all(fs, handle), kInside) << name;
    fs.close(handle);
    files::FileKind kind = files::FileKind::kMissing;
    EXPECT_EQ(fs.entry_kind(a, name, &kind), 0);
    EXPECT_EQ(kind, files::FileKind::kFile) << name;
    // A link inside is the file it leads to.
    files::FileIdentity link;
    files::FileIdentity data;
    EXPECT_EQ(fs.identity(a, name, &link), 0) << name;
    EXPECT_EQ(fs.identity(a, "DATA", &data), 0);
    EXPECT_EQ(link, data) << name;
  }
  // Nothing is written through a link inside either: a link, or a file that has another name,
  // does not open to be written (its writes would land in another file), nor to be emptied.
  std::filesystem::create_hard_link(drives.path('A', "DATA"), drives.path('A', "HARD"));
  const auto linked = snapshot(drives.root);
  const struct {
    const char* name;
    int status;
  } refused[] = {
      {"IN", EEXIST}, {"IN2", EEXIST}, {"FRESH", EEXIST}, {"HARD", EMLINK}, {"DATA", EMLINK}};
  for (const auto& r : refused) {
    for (files::OpenHow how : {files::OpenHow::kReadWrite, files::OpenHow::kCreateEmpty}) {
      int handle = -1;
      EXPECT_EQ(fs.open(a, r.name, how, &handle), r.status) << r.name;
    }
    bool is_linked = false;
    EXPECT_EQ(fs.linked(a, r.name, &is_linked), 0);
    EXPECT_TRUE(is_linked) << r.name;
  }
  EXPECT_EQ(snapshot(drives.root), linked);
  EXPECT_FALSE(std::filesystem::exists(drives.path('A', "NEWFILE")));
  std::filesystem::remove(drives.path('A', "HARD"));
  for (const char* name : {"DATA", "NEWFILE", "SUB"}) {
    bool is_linked = true;
    EXPECT_EQ(fs.linked(a, name, &is_linked), 0);
    EXPECT_FALSE(is_linked) << name;
  }
  int handle = -1;
  ASSERT_EQ(fs.open(a, "DATA", files::OpenHow::kReadWrite, &handle), 0);  // one name again
  fs.close(handle);
  // Removing a link takes the link away, never the file it leads to.
  EXPECT_EQ(fs.remove(a, "SECRET.ABS"), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(drives.path('A', "SECRET.ABS")));
  EXPECT_EQ(testing_support::read_bytes(drives.root + "/SECRET.TXT"), kSecret);
}

TEST(DriveJail, NamesAndLinksLeadingOutReachNothingOutside) {
  DriveFixture drives;
  check_the_jail(drives);
}

// Makes openat2 answer ENOSYS in this process, as on a kernel without it. False when that
// cannot be done here.
bool hide_openat2() {
#ifdef SYS_openat2
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return false;
  return ::syscall(SYS_openat2, AT_FDCWD, ".", nullptr, 0) < 0 && errno == ENOSYS;
#else
  return true;  // built without openat2: the check by hand is all there is
#endif
}

TEST(DriveJail, HoldsWithoutOpenat2) {
  DriveFixture drives;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!hide_openat2()) ::_exit(2);
    check_the_jail(drives);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "openat2 cannot be hidden here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the jail failed without openat2 (see above)";
}

// Through the numbered files, as start-up opens B:MAIL.INX: a link to a missing file elsewhere
// creates nothing, a link to an existing one leaves it untouched, and the listing does not show
// either. Links inside are read through, never written through.
TEST(DriveJail, NumberedFilesAndTheListingKeepToTheDrive) {
  DriveFixture drives;
  make_layout(drives);
  const auto before = snapshot(drives.root);
  files::OpenFiles open = drives.open_files(files::real_file_system());
  for (const char* name : {"A:GONE.ABS", "A:GONE.REL", "A:SECRET.ABS", "A:SECRET.REL", "A:HOP"}) {
    EXPECT_EQ(error_of([&] { files::open_input(open, 1, name); }), 53) << name;
    EXPECT_EQ(error_of([&] { files::open_record(open, 1, name, 10); }), 67) << name;
    EXPECT_EQ(error_of([&] { files::open_output(open, 1, name); }), 67) << name;
    EXPECT_FALSE(open.table[1].has_value()) << name;
  }
  EXPECT_EQ(snapshot(drives.root), before);

  files::open_input(open, 1, "A:IN");
  EXPECT_EQ(files::read_line(open, 1), kInside);
  files::close_all(open);

  testing_support::ScriptedTerminal terminal;
  console::Console console;
  console::start_console(console, terminal);
  files::list_files(console, drives.drives, files::real_file_system(), "A:*.*");
  EXPECT_EQ(testing_support::trimmed_row(console.screen, 1), "DATA         IN           IN2");
  EXPECT_EQ(testing_support::trimmed_row(console.screen, 2), "");

  // A link inside, or a file with another name, is a file that cannot be made, for a record file
  // and for an output file alike.
  std::filesystem::create_hard_link(drives.path('A', "DATA"), drives.path('A', "HARD"));
  const auto inside = snapshot(drives.root);
  for (const char* name : {"A:IN", "A:IN2", "A:FRESH", "A:HARD", "A:DATA"}) {
    EXPECT_EQ(error_of([&] { files::open_record(open, 1, name, 10); }), 67) << name;
    EXPECT_EQ(error_of([&] { files::open_output(open, 1, name); }), 67) << name;
    EXPECT_FALSE(open.table[1].has_value()) << name;
  }
  EXPECT_EQ(snapshot(drives.root), inside);
}

}  // namespace
