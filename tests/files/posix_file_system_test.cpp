// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "tests/support/drive_fixture.h"

namespace {

using testing_support::DriveFixture;

// Runs the real file system against folders on disk and checks the result codes and the bytes that
// calls leave behind. A test sets up files through the drive fixture, acts through the file system
// under test, then reads the outcome back through the fixture, so a wrong write cannot be hidden
// by an equally wrong read. Calls give 0 on success and an errno value on failure, with results
// passed back through pointers. Handles come from open and go to the read, write and size calls
// until closed.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  DriveFixture drives;
  files::FileSystem& fs = files::real_file_system();
};

TEST_F(PosixFileSystemTest, WritesAtAnOffsetAndReadsWhatIsThere) {
  int handle = -1;
  // Opening for reading and writing creates the missing file; the write at offset 4 then leaves a
  // gap of four zero bytes, 6 bytes in all.
  ASSERT_EQ(fs.open(drives.folder('A'), "F.DAT", files::OpenHow::kReadWrite, &handle), 0);
  ASSERT_EQ(fs.write(handle, 4, "XY"), 0);
  uint64_t size = 0;
  ASSERT_EQ(fs.size(handle, &size), 0);
  EXPECT_EQ(size, 6u);
  std::string got;
  ASSERT_EQ(fs.read(handle, 0, 100, &got), 0);
  // The explicit length 6 matters: without it the string would end at the first zero byte and be
  // empty.
  EXPECT_EQ(got, std::string("\0\0\0\0XY", 6));
  // A read that starts past the end succeeds with nothing, and must also clear what the previous
  // read left in the string.
  ASSERT_EQ(fs.read(handle, 10, 5, &got), 0);
  EXPECT_EQ(got, "");
  EXPECT_EQ(fs.sync(handle), 0);
  EXPECT_EQ(fs.close(handle), 0);
  EXPECT_EQ(drives.read_file('A', "F.DAT"), std::string("\0\0\0\0XY", 6));
}

TEST_F(PosixFileSystemTest, OpenModes) {
  int handle = -1;
  const std::string a = drives.folder('A');
  EXPECT_EQ(fs.open(a, "NONE", files::OpenHow::kRead, &handle), ENOENT);
  drives.write_file('A', "OLD", "old bytes");
  ASSERT_EQ(fs.open(a, "OLD", files::OpenHow::kReadWrite, &handle), 0);
  uint64_t size = 0;
  fs.size(handle, &size);
  EXPECT_EQ(size, 9u);
  fs.close(handle);
  ASSERT_EQ(fs.open(a, "OLD", files::OpenHow::kCreateEmpty, &handle), 0);
  // The size still holds 9 from the earlier open, so 0 can only come from this call.
  fs.size(handle, &size);
  EXPECT_EQ(size, 0u);
  fs.close(handle);
  ASSERT_EQ(fs.open(a, "OLD", files::OpenHow::kRead, &handle), 0);
  EXPECT_NE(fs.write(handle, 0, "x"), 0);  // read only
  fs.close(handle);
  // POSIX lets a folder be opened read-only, so this refusal needs a check beyond a plain open.
  EXPECT_EQ(fs.open(drives.root, "A", files::OpenHow::kRead, &handle), EISDIR);
  EXPECT_EQ(fs.open(drives.root, "A", files::OpenHow::kReadWrite, &handle), EISDIR);
  drives.remove_drive('B');
  // This mode creates a missing file but not the folder it belongs in.
  EXPECT_EQ(fs.open(drives.folder('B'), "X", files::OpenHow::kReadWrite, &handle), ENOENT);
}

TEST_F(PosixFileSystemTest, KindsListingAndRemoving) {
  drives.write_file('A', "ONE", "1");
  drives.write_file('A', "TWO", "2");
  std::filesystem::create_directory(drives.path('A', "SUB"));
  files::FileKind kind = files::FileKind::kOther;
  EXPECT_EQ(fs.kind(drives.path('A', "ONE"), &kind), 0);
  EXPECT_EQ(kind, files::FileKind::kFile);
  EXPECT_EQ(fs.kind(drives.path('A', "SUB"), &kind), 0);
  EXPECT_EQ(kind, files::FileKind::kFolder);
  EXPECT_EQ(fs.kind(drives.path('A', "NONE"), &kind), 0);
  EXPECT_EQ(kind, files::FileKind::kMissing);
  // A path that runs through a plain file counts as missing, not as an error.
  EXPECT_EQ(fs.kind(drives.path('A', "ONE") + "/X", &kind), 0);
  EXPECT_EQ(kind, files::FileKind::kMissing);
  const struct {
    const char* name;
    files::FileKind kind;
  } entries[] = {{"ONE", files::FileKind::kFile},
                 {"SUB", files::FileKind::kFolder},
                 {"NONE", files::FileKind::kMissing},
                 {"ONE/X", files::FileKind::kMissing}};
  for (const auto& entry : entries) {
    // Reset to a kind that no entry expects, so a result left from the previous round cannot pass.
    kind = files::FileKind::kOther;
    EXPECT_EQ(fs.entry_kind(drives.folder('A'), entry.name, &kind), 0) << entry.name;
    EXPECT_EQ(kind, entry.kind) << entry.name;
  }

  std::vector<std::string> names;
  ASSERT_EQ(fs.list(drives.folder('A'), &names), 0);
  // Folder listings come in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ONE", "SUB", "TWO"}));
  EXPECT_EQ(fs.list(drives.path('A', "NONE"), &names), ENOENT);

  EXPECT_EQ(fs.remove(drives.folder('A'), "ONE"), 0);
  EXPECT_EQ(fs.remove(drives.folder('A'), "ONE"), ENOENT);
  EXPECT_EQ(drives.list('A'), (std::vector<std::string>{"SUB", "TWO"}));
}

TEST_F(PosixFileSystemTest, RenameReplacesTheTargetAndFolderSyncNeedsAFolder) {
  drives.write_file('A', "NEW.TMP", "new");
  drives.write_file('A', "OLD", "old");
  EXPECT_EQ(fs.rename(drives.folder('A'), "NEW.TMP", "OLD"), 0);
  EXPECT_EQ(drives.list('A'), (std::vector<std::string>{"OLD"}));
  EXPECT_EQ(drives.read_file('A', "OLD"), "new");
  EXPECT_EQ(fs.rename(drives.folder('A'), "NEW.TMP", "OLD"), ENOENT);
  EXPECT_EQ(drives.read_file('A', "OLD"), "new");

  EXPECT_EQ(fs.sync_folder(drives.folder('A')), 0);
  EXPECT_EQ(fs.sync_folder(drives.path('A', "OLD")), ENOTDIR);
  drives.remove_drive('B');
  EXPECT_EQ(fs.sync_folder(drives.folder('B')), ENOENT);
}

// A file-size limit stands in for a disk that fills in the middle of a write. The file stays as
// it was, its length and its bytes: a write from its end, and one from inside it that would have
// covered its last bytes before it ran out of room; whether the write asks the file's length or is
// told it. Below the limit the same writes land whole.
TEST_F(PosixFileSystemTest, AWriteThatFailsWhileGrowingLeavesTheFileAsItWas) {
  struct Case {
    uint64_t offset;
    bool told_length;
  };
  for (const Case c : {Case{100, false}, Case{60, false}, Case{100, true}, Case{60, true}}) {
    SCOPED_TRACE(std::to_string(c.offset) + (c.told_length ? ", length told" : ", length asked"));
    const auto write = [&](int handle) {
      const std::string data(100, 'b');
      // The told length of 100 also holds for the second call, but only if the failed write
      // restored the file.
      return c.told_length ? fs.write_knowing_length(handle, c.offset, data, 100)
                           : fs.write(handle, c.offset, data);
    };
    drives.write_file('A', "F.DAT", std::string(100, 'a'));
    int handle = -1;
    ASSERT_EQ(fs.open(drives.folder('A'), "F.DAT", files::OpenHow::kReadWrite, &handle), 0);
    // The limit is set in a child process because it could not be raised again here; the child
    // inherits the open handle and so writes to the same file.
    const pid_t child = fork();
    if (child == 0) {
      // By default this signal kills the process; ignored, the write fails with EFBIG instead.
      std::signal(SIGXFSZ, SIG_IGN);
      // From offset 100, 50 of the 100 bytes fit; from 60, 90 fit, and the first 40 of them
      // overwrite old ones.
      rlimit limit{150, 150};
      setrlimit(RLIMIT_FSIZE, &limit);
      // Leaves without running the destructors or exit handlers copied from the parent, and
      // reports the outcome as the exit status.
      _exit(write(handle) == EFBIG ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with EFBIG";
    EXPECT_EQ(drives.read_file('A', "F.DAT"), std::string(100, 'a'));
    ASSERT_EQ(write(handle), 0);
    fs.close(handle);
    EXPECT_EQ(drives.read_file('A', "F.DAT"), std::string(c.offset, 'a') + std::string(100, 'b'));
  }
}

}  // namespace
