// SPDX-License-Identifier: MIT
// Every pair of programs and commands at once on one database, in-process with the real locks:
// while one holds the database (VESPRANO at its menu, TORVALK at its name prompt, an export or a
// delete stopped in the middle of reading it), which others run beside it, which wait for it and
// which are refused, and in what words the refused are told who holds it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "manager/operations/browse.h"
#include "manager/operations/database_files.h"
#include "split/torvalk.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/counting_file_system.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

// A command stopped at its first read of a file, for as long as the test likes: it holds what it
// took before it (its lock part), and does nothing more.
class PausingFileSystem : public FileSystemWrapper {
 public:
  explicit PausingFileSystem(std::shared_future<void> go)
      : FileSystemWrapper(files::real_file_system()), go_(std::move(go)) {}
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    if (!paused_) {
      paused_ = true;
      at_pause.set_value();
      go_.wait();
    }
    return inner_.read(handle, offset, count, out);
  }
  std::promise<void> at_pause;

 private:
  std::shared_future<void> go_;
  bool paused_ = false;
};

enum class Holder { kVesprano, kTorvalk, kExport, kDelete };
enum class Second {
  kExport,
  kCheck,
  kDelete,
  kSort,
  kImport,
  kIndex,
  kMove,
  kRestructure,
  kVesprano
};

// How the second fared: ran beside the holder, waited until the holder was done, or was refused.
enum class Fate { kBeside, kWaited, kRefused };

struct Result {
  Fate fate = Fate::kBeside;
  std::string words;  // what the refused one was told: standard error, or VESPRANO's rows 1 and 2
};

class ReadersBesideAWriterTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    install_program("vesprano");
  }

  void fresh_database() {
    for (const std::string& name : fixture_.list('B'))
      std::filesystem::remove(fixture_.path('B', name));
    write_database("MAIL", people_header(), kMail, {2, 1});
  }

  // Starts `holder` on its own thread; returns once it holds the database. `go` lets it finish.
  std::thread start_holder(Holder holder, std::shared_future<void> go) {
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    std::thread thread;
    const files::Drives drives = drives_;
    switch (holder) {
      case Holder::kVesprano:
      case Holder::kTorvalk: {
        // At its first wait for a key (VESPRANO's menu) or its second (TORVALK's name prompt).
        const int wait = holder == Holder::kVesprano ? 0 : 1;
        auto prepare = [wait, go, p = std::make_shared<std::promise<void>>(std::move(holding))](
                           ScriptedTerminal& terminal) {
          terminal.on_wait = [wait, go, p](int taken) {
            if (taken != wait) return;
            p->set_value();
            go.wait();
          };
        };
        thread = std::thread([holder, drives, prepare] {
          if (holder == Holder::kVesprano) {
            run_vesprano(drives, files::real_file_system(), {"MAIL", 1}, {}, prepare);
          } else {
            run_in_process(&split::run_torvalk, drives, files::real_file_system(), {"MAIL", 2},
                           keys({"x"}), RunSetup<split::Torvalk>{.prepare = prepare});
          }
        });
        break;
      }
      case Holder::kExport:
      case Holder::kDelete: {
        auto pausing = std::make_shared<PausingFileSystem>(go);
        held = pausing->at_pause.get_future();
        thread = std::thread([this, holder, pausing] {
          const CommandRun run =
              command_on(*pausing, holder == Holder::kExport
                                       ? std::vector<std::string>{"export", "MAIL"}
                                       : std::vector<std::string>{"delete", "MAIL", "2"});
          EXPECT_EQ(run.status, 0) << run.err;
        });
        break;
      }
    }
    held.wait();
    return thread;
  }

  // Runs `second` beside a holder that finishes once `release` is called, which is done after the
  // second has ended or has been kept waiting for a while.
  Result run_second(Second second, const std::function<void()>& release) {
    Result result;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread thread([&] {
      if (second == Second::kVesprano) {
        const VespranoRun run = run_vesprano(drives_, files::real_file_system(), {"MAIL", 1},
                                             keys({"Esc", "F10", "Y", "Enter"}),
                                             [](ScriptedTerminal& t) { t.keep_screens = true; });
        const console::Screen& first = run.terminal->screens_at_wait.front();
        if (trimmed_row(first, 1) == "Database in use by another program") {
          result.fate = Fate::kRefused;
          result.words = trimmed_row(first, 1) + "\n" + trimmed_row(first, 2);
        }
      } else {
        const CommandRun run = command_on(files::real_file_system(), arguments(second), kRow);
        if (run.status == 3) {
          result.fate = Fate::kRefused;
          result.words = run.err;
        } else {
          EXPECT_EQ(run.status, 0) << run.err;
        }
      }
      finished.set_value();
    });
    if (done.wait_for(std::chrono::milliseconds(300)) == std::future_status::timeout) {
      result.fate = Fate::kWaited;
    }
    release();
    thread.join();
    return result;
  }

  static std::vector<std::string> arguments(Second second) {
    switch (second) {
      case Second::kExport:
        return {"export", "MAIL"};
      case Second::kCheck:
        return {"check", "MAIL"};
      case Second::kDelete:
        return {"delete", "MAIL", "1"};
      case Second::kSort:
        return {"sort", "MAIL", "CITY"};
      case Second::kImport:
        return {"import", "MAIL", "-"};
      case Second::kIndex:
        return {"index", "MAIL"};
      case Second::kMove:
        return {"move", "MAIL", "NEW"};
      case Second::kRestructure:
        return {"restructure", "MAIL", "NAME:25", "CITY:15", "ZIP#:5"};
      case Second::kVesprano:
        break;
    }
    return {};
  }

  // Whether a delete of position 1 runs at once beside `rt`, a reader (`who`) between its reads;
  // a test failure when it waits (`rt`'s files are then closed, so that it ends).
  bool deletes_beside(program::Runtime& rt, const std::string& who) {
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread writer([&] {
      EXPECT_EQ(command_on(files::real_file_system(), {"delete", "MAIL", "1"}).status, 0);
      finished.set_value();
    });
    const bool beside = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(beside) << "the writer waited for a " << who << " between its reads";
    if (!beside) files::close_all(rt.files);
    writer.join();
    return beside;
  }

  const Records kMail = {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}};
  static constexpr char kRow[] = "NAME,CITY,ZIP#\nBROWN,ROME,3\n";
};

TEST_F(ReadersBesideAWriterTest, EveryPairOfProgramsAndCommandsAtOnce) {
  const std::string pid = std::to_string(getpid());
  const std::vector<Second> readers = {Second::kExport, Second::kCheck};
  const std::vector<Second> writers = {Second::kDelete,  Second::kSort, Second::kImport,
                                       Second::kIndex,   Second::kMove, Second::kRestructure,
                                       Second::kVesprano};
  const struct {
    Holder holder;
    const char* name;
    const char* held_by;  // who the refused are told holds it; nullptr: no writer is refused
  } holders[] = {
      {Holder::kVesprano, "VESPRANO at its menu", "VESPRANO"},
      {Holder::kTorvalk, "TORVALK at its name prompt", "TORVALK"},
      {Holder::kExport, "an export reading", nullptr},
      {Holder::kDelete, "a delete reading", "KALIDOR"},
  };
  for (const auto& h : holders) {
    for (const Second second :
         {Second::kExport, Second::kCheck, Second::kDelete, Second::kSort, Second::kImport,
          Second::kIndex, Second::kMove, Second::kRestructure, Second::kVesprano}) {
      const bool writer = std::find(writers.begin(), writers.end(), second) != writers.end();
      const std::string what =
          std::string(h.name) + " and " +
          (second == Second::kVesprano ? std::string("VESPRANO") : arguments(second)[0]);
      SCOPED_TRACE(what);
      fresh_database();
      std::promise<void> go;
      std::shared_future<void> released = go.get_future().share();
      std::thread holder = start_holder(h.holder, released);
      bool let_go = false;
      const Result result = run_second(second, [&] {
        if (!let_go) go.set_value();
        let_go = true;
      });
      holder.join();
      if (!writer || h.held_by == nullptr) {
        // A reader beside anything; a writer beside a reader, whose read it waits out at most.
        const Fate expected = writer && h.holder == Holder::kExport && second != Second::kVesprano
                                  ? Fate::kWaited
                                  : Fate::kBeside;
        EXPECT_EQ(result.fate, expected) << result.words;
        continue;
      }
      EXPECT_EQ(result.fate, Fate::kRefused);
      const std::string holder_words = std::string(h.held_by) + ", process " + pid;
      if (second == Second::kVesprano) {
        EXPECT_EQ(result.words, "Database in use by another program\nHeld by " + holder_words);
      } else {
        EXPECT_EQ(result.words, "kalidor: " + arguments(second)[0] +
                                    ": B:MAIL is in use by another program (" + holder_words +
                                    ")\n");
      }
    }
  }
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

// A reader that keeps the database open while it waits (the browse) lets go of its reading part
// meanwhile: a writer saves without waiting for it, and its next read comes after the save.
TEST_F(ReadersBesideAWriterTest, AReaderWaitingBetweenReadsKeepsNoWriterWaiting) {
  fresh_database();
  program::Runtime rt;
  rt.files.fs = &files::real_file_system();
  rt.files.drives = drives_;
  manager::DatabaseLock lock(rt);
  manager::lock_database(manager::DatabaseName{'B', "MAIL"}, files::LockKind::kShared,
                         files::LockWait::kTry, &lock);
  manager::end_reading(lock);
  if (!deletes_beside(rt, "reader")) return;
  manager::begin_reading(lock);
  EXPECT_EQ(manager::read_data(lock, manager::step::kReadData).substr(41, 20),
            std::string(20, '/'));
}

}  // namespace
}  // namespace testing_support

namespace testing_support {
namespace {

// The browse keeps its database open between reads without the reading part: a writer saves
// beside it at once, and the browse's next read finds what was saved, through the files it opened
// (none by name again). Its edit, while VESPRANO holds the database, is refused naming the holder;
// its reads go on beside it.
TEST_F(ReadersBesideAWriterTest, ABrowseReadsBesideAWriterAndNamesWhoHoldsItsEdit) {
  fresh_database();
  CountingFileSystem counting(files::real_file_system());
  program::Runtime rt;
  rt.files.fs = &counting;
  rt.files.drives = drives_;
  const manager::DatabaseName name{'B', "MAIL"};
  std::unique_ptr<manager::Browse> browse = manager::open_browse(rt, name);
  ASSERT_EQ(browse->count(), 2);
  const int opened = counting.calls("open");
  if (!deletes_beside(rt, "browse")) return;
  EXPECT_TRUE(manager::deleted_at(rt, *browse, 1));
  EXPECT_FALSE(manager::deleted_at(rt, *browse, 2));
  EXPECT_EQ(counting.calls("open"), opened) << "the browse opened a file by name again";

  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::thread holder = start_holder(Holder::kVesprano, released);
  try {
    manager::hold_for_writing(rt, *browse);
    ADD_FAILURE() << "the edit was not refused";
  } catch (const manager::Refusal& refusal) {
    EXPECT_TRUE(refusal.in_use);
    EXPECT_EQ(refusal.message, "B:MAIL is in use by another program (VESPRANO, process " +
                                   std::to_string(getpid()) + ")");
  }
  browse->records.clear();
  const int opened_by_edit = counting.calls("open");
  EXPECT_EQ(manager::values_at(rt, *browse, 2)[0], "SMITH" + std::string(15, ' '));
  EXPECT_EQ(counting.calls("open"), opened_by_edit);
  go.set_value();
  holder.join();
}

}  // namespace
}  // namespace testing_support
