// SPDX-License-Identifier: MIT
// What a command writes to a path: the output goes where the path leads (through links, as the
// shell's ">" goes), replaces a regular file whole or leaves it as it was, is written in order to
// a pipe, and never lands in a file of a database, whatever name or link leads there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "manager/operations/database_files.h"
#include "manager/operations/output_file.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/crash_loop.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

namespace fsys = std::filesystem;

constexpr char kOldOutput[] = "the old output\n";

class OutputTest : public ManagerTest {
 protected:
  void SetUp() override {
    write_mail();
    csv_ = command({"export", "MAIL"}).out;
    ASSERT_FALSE(csv_.empty());
    out_folder_ = fixture_.root + "/out";
    fsys::create_directory(out_folder_);
  }

  // MAIL's three files as they are, to show that an output left them alone.
  std::vector<std::string> mail_files() const {
    return {fixture_.read_file('B', "MAIL.HDR"), fixture_.read_file('B', "MAIL.DTA"),
            fixture_.read_file('B', "MAIL.INX")};
  }

  std::string out(const std::string& name) const { return out_folder_ + "/" + name; }

  std::string csv_;
  std::string out_folder_;
};

// Each case puts something at the output path out/out.csv, exports MAIL to it, and says what the
// command must answer and where the CSV must be.
TEST_F(OutputTest, AnExportGoesWhereItsPathLeadsAndNeverIntoADatabase) {
  const struct Case {
    const char* what;
    std::function<void()> prepare;
    int status;
    std::string message;   // standard error
    std::string receives;  // the file that then holds the CSV ("" none)
  } cases[] = {
      {"a link to the data file",
       [&] { fsys::create_symlink(fixture_.path('B', "MAIL.DTA"), out("out.csv")); }, 1,
       "kalidor: export: " + out("out.csv") +
           " leads to B:MAIL.DTA, a file of the database B:MAIL; KALIDOR writes no output into "
           "a database\n",
       ""},
      {"a link through a link, relative, to the index",
       [&] {
         fsys::create_symlink("../B/MAIL.INX", out("step.csv"));
         fsys::create_symlink("step.csv", out("out.csv"));
       },
       1,
       "kalidor: export: " + out("out.csv") +
           " leads to B:MAIL.INX, a file of the database B:MAIL; KALIDOR writes no output into "
           "a database\n",
       ""},
      {"a second name of the index",
       [&] { fsys::create_hard_link(fixture_.path('B', "MAIL.INX"), out("out.csv")); }, 1,
       "kalidor: export: " + out("out.csv") +
           " leads to B:MAIL.INX, a file of the database B:MAIL; KALIDOR writes no output into "
           "a database\n",
       ""},
      {"a second name of the header",
       [&] { fsys::create_hard_link(fixture_.path('B', "MAIL.HDR"), out("out.csv")); }, 1,
       "kalidor: export: " + out("out.csv") +
           " leads to B:MAIL.HDR, a file of the database B:MAIL; KALIDOR writes no output into "
           "a database\n",
       ""},
      {"a link to a name of a database file that is not there",
       [&] { fsys::create_symlink(fixture_.path('B', "NEW.DTA"), out("out.csv")); }, 1,
       "kalidor: export: " + out("out.csv") + " leads to NEW.DTA, a name of a database file; " +
           "choose another name\n",
       ""},
      {"a link to another file",
       [&] {
         write_bytes(out("real.csv"), kOldOutput);
         fsys::create_symlink("real.csv", out("out.csv"));
       },
       0, "", "real.csv"},
      {"a link to a file that is not there yet",
       [&] { fsys::create_symlink("made.csv", out("out.csv")); }, 0, "", "made.csv"},
      {"an old file", [&] { write_bytes(out("out.csv"), kOldOutput); }, 0, "", "out.csv"},
      {"nothing", [] {}, 0, "", "out.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_mail();
    fsys::remove_all(out_folder_);
    fsys::create_directory(out_folder_);
    c.prepare();
    const std::vector<std::string> before = mail_files();
    const bool link = fsys::is_symlink(fsys::symlink_status(out("out.csv")));
    const CommandRun run = command({"export", "MAIL", out("out.csv")});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(mail_files(), before);
    if (!c.receives.empty()) {
      EXPECT_EQ(read_bytes(out(c.receives)), csv_);
    }
    // A link stays a link: the file it leads to was replaced, not the link.
    EXPECT_EQ(fsys::is_symlink(fsys::symlink_status(out("out.csv"))), link);
    for (const std::string& name : list_folder(out_folder_)) {
      EXPECT_EQ(name.find("kalidor-new"), std::string::npos) << name;
    }
  }
}

TEST_F(OutputTest, AReplacedFileKeepsItsPermissions) {
  write_bytes(out("out.csv"), kOldOutput);
  fsys::permissions(out("out.csv"), fsys::perms::owner_read | fsys::perms::owner_write);
  ASSERT_EQ(command({"export", "MAIL", out("out.csv")}).status, 0);
  EXPECT_EQ(read_bytes(out("out.csv")), csv_);
  EXPECT_EQ(fsys::status(out("out.csv")).permissions(),
            fsys::perms::owner_read | fsys::perms::owner_write);
}

// A failure at any call of the replace leaves the old file as it was and nothing beside it.
TEST_F(OutputTest, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  const struct {
    const char* what;
    files::FsOperation op;
    int nth;
    files::Fault fault;
    const char* reason;
  } faults[] = {
      {"looking at the old file", files::FsOperation::kOpen, 1, files::Fault::kMediaError,
       "Input/output error"},
      {"making the temporary file", files::FsOperation::kOpen, 2, files::Fault::kDiskFull,
       "No space left on device"},
      {"writing it: the disk is full", files::FsOperation::kWrite, 1, files::Fault::kDiskFull,
       "No space left on device"},
      {"making it durable", files::FsOperation::kSync, 1, files::Fault::kMediaError,
       "Input/output error"},
      {"renaming it", files::FsOperation::kRename, 1, files::Fault::kWriteProtect,
       "Read-only file system"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    write_bytes(out("out.csv"), kOldOutput);
    files::FaultyFileSystem faulty(files::real_file_system());
    faulty.fail(fault.op, fault.nth, fault.fault);
    try {
      manager::write_output(faulty, drives_, out("out.csv"), csv_);
      ADD_FAILURE() << "no failure reported";
    } catch (const manager::Refusal& refusal) {
      EXPECT_EQ(refusal.message, out("out.csv") + ": " + fault.reason);
    }
    EXPECT_EQ(read_bytes(out("out.csv")), kOldOutput);
    EXPECT_EQ(list_folder(out_folder_), std::vector<std::string>{"out.csv"});
  }
}

TEST_F(OutputTest, AnExportThatFillsTheDiskLeavesTheOldFile) {
  write_bytes(out("out.csv"), kOldOutput);
  files::FaultyFileSystem faulty(files::real_file_system());
  faulty.fail_growth(files::Fault::kDiskFull);
  fs_ = &faulty;
  const CommandRun run = command({"export", "MAIL", out("out.csv")});
  fs_ = &files::real_file_system();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kalidor: export: " + out("out.csv") + ": No space left on device\n");
  EXPECT_EQ(read_bytes(out("out.csv")), kOldOutput);
  EXPECT_EQ(list_folder(out_folder_), std::vector<std::string>{"out.csv"});
}

TEST_F(OutputTest, APipeIsWrittenInOrder) {
  ASSERT_EQ(::mkfifo(out("fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(out("fifo").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char block[4096];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) received.append(block, got);
    ::close(fd);
  });
  const CommandRun run = command({"export", "MAIL", out("fifo")});
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(received, csv_);
  EXPECT_EQ(list_folder(out_folder_), std::vector<std::string>{"fifo"});

  // A pipe reached through the link the system keeps for a descriptor, as /dev/stdout is.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string piped;
  std::thread drain([&] {
    char block[4096];
    for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;) piped.append(block, got);
  });
  const CommandRun through_link =
      command({"export", "MAIL", "/proc/self/fd/" + std::to_string(ends[1])});
  ::close(ends[1]);
  drain.join();
  ::close(ends[0]);
  EXPECT_EQ(through_link.status, 0) << through_link.err;
  EXPECT_EQ(piped, csv_);
}

// The crash and power-loss loops of an export.
class OutputCrashTest : public OutputTest {};

// An export stopped at any change, by a kill or a power loss, leaves the old output or the new
// one, whole; the next export leaves the new one and nothing beside it.
TEST_F(OutputCrashTest, AnExportReplacesItsOutputWholeWhereverItStops) {
  const CrashScenario scenario{
      .prepare = [&] { write_bytes(out("out.csv"), kOldOutput); },
      .run =
          [&](files::FileSystem& fs) {
            fs_ = &fs;
            struct Restore {
              files::FileSystem*& fs;
              ~Restore() { fs = &files::real_file_system(); }
            } restore{fs_};
            EXPECT_EQ(command({"export", "MAIL", out("out.csv")}).status, 0);
          },
      .check =
          [&](const CrashPoint& point) {
            const std::string now = read_bytes(out("out.csv"));
            EXPECT_TRUE(now == kOldOutput || now == csv_) << now;
            if (!point.stopped && !point.power_lost) {
              EXPECT_EQ(now, csv_);
            }
            ASSERT_EQ(command({"export", "MAIL", out("out.csv")}).status, 0);
            EXPECT_EQ(read_bytes(out("out.csv")), csv_);
            EXPECT_EQ(list_folder(out_folder_), std::vector<std::string>{"out.csv"});
          },
  };
  // The temporary file made, written, synced, renamed, the folder synced.
  const int changes = crash_at_every_change(scenario);
  EXPECT_GE(changes, 5);
  EXPECT_EQ(power_loss_at_every_change(scenario, {out_folder_, fixture_.folder('B')}, 4), changes);
}

}  // namespace
}  // namespace testing_support
