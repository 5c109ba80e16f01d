// SPDX-License-Identifier: MIT
// The test file systems behind the crash and power-loss loops: a stop at a chosen change that
// leaves the files as a kill would, and the durable state that a power loss leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "files/file_system.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/power_loss_file_system.h"
#include "tests/support/stopping_file_system.h"

namespace {

using files::OpenHow;
using testing_support::DriveFixture;
using testing_support::FolderImage;
using testing_support::PowerLossFileSystem;
using testing_support::ProcessKilled;
using testing_support::StoppingFileSystem;

constexpr char kMissing[] = "<missing>";

// Record k of a record file of R = 10, as write record stores it.
std::string record(char letter) {
  return std::string(9, letter) + "\r";
}
// `bytes` filled with zeros to the end of a 128-byte unit, as a growing record write leaves it.
std::string to_unit_end(std::string bytes) {
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

TEST(StoppingFileSystemTest, TheStoppedChangeAndEverythingAfterItNeverHappen) {
  // The work: open (creates) R.DTA, write records a, b, c, sync, open (empties) OUT.TXT and write
  // to it. Changes: 1 open, 2-4 writes, 5 sync, 6 open, 7 write.
  const std::string abc = record('a') + record('b') + record('c');
  const struct {
    int stop_at;
    std::string records;  // R.DTA after the stop
    bool text_file;       // OUT.TXT exists
  } cases[] = {
      {1, kMissing, false},
      {2, "", false},
      {3, to_unit_end(record('a')), false},
      {4, to_unit_end(record('a') + record('b')), false},
      {5, to_unit_end(abc), false},
      {6, to_unit_end(abc), false},
      {7, to_unit_end(abc), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stop at change " + std::to_string(c.stop_at));
    DriveFixture drives;
    StoppingFileSystem stopping(files::real_file_system());
    stopping.stop_at(c.stop_at);
    files::OpenFiles open = drives.open_files(stopping);
    int reached = 0;  // the last step that returned
    bool killed = false;
    try {
      files::open_record(open, 1, "A:R.DTA", 10);
      reached = 1;
      for (char letter : {'a', 'b', 'c'}) {
        files::write_items(open, 1, {console::text_item(record(letter))});
        files::write_record(open, 1, static_cast<float>(letter - 'a' + 1));
        ++reached;
      }
      files::sync_file(open, 1);
      reached = 5;
      files::open_output(open, 2, "A:OUT.TXT");
      reached = 6;
      files::write_items(open, 2, {console::text_item("LINE")});
      reached = 7;
    } catch (const ProcessKilled&) {
      killed = true;
    }
    EXPECT_TRUE(killed);
    EXPECT_TRUE(stopping.stopped());
    EXPECT_EQ(reached, c.stop_at - 1);
    // Nothing of the program runs on: not another open, not the close of an output file.
    EXPECT_THROW(files::open_input(open, 3, "A:R.DTA"), ProcessKilled);
    try {
      files::close_all(open);
    } catch (const ProcessKilled&) {
    }
    EXPECT_EQ(drives.file_exists('A', "R.DTA") ? drives.read_file('A', "R.DTA") : kMissing,
              c.records);
    EXPECT_EQ(drives.file_exists('A', "OUT.TXT"), c.text_file);
    if (c.text_file) {
      EXPECT_EQ(drives.read_file('A', "OUT.TXT"), "");
    }
  }
}

TEST(StoppingFileSystemTest, OnlyChangesCountAndAStopReleasesTheLocks) {
  DriveFixture drives;
  drives.write_file('A', "DB.DTA", "records");
  StoppingFileSystem stopping(files::real_file_system());
  stopping.stop_at(2);
  int reader = -1;
  int writer = -1;
  std::string bytes;
  uint64_t length = 0;
  ASSERT_EQ(stopping.open(drives.folder('A'), "DB.DTA", OpenHow::kRead, &reader), 0);
  ASSERT_EQ(stopping.open(drives.folder('A'), "DB.DTA", OpenHow::kReadWrite, &writer), 0);
  ASSERT_EQ(stopping.lock(writer, files::LockKind::kExclusive, files::LockWait::kTry), 0);
  ASSERT_EQ(stopping.read(reader, 0, 7, &bytes), 0);
  ASSERT_EQ(stopping.size(reader, &length), 0);
  EXPECT_EQ(stopping.changes(), 1);  // the open that may create; reads, sizes and locks not
  EXPECT_THROW(stopping.write(writer, 0, "changed"), ProcessKilled);
  EXPECT_EQ(stopping.changes(), 2);
  EXPECT_THROW(stopping.read(reader, 0, 7, &bytes), ProcessKilled);
  EXPECT_EQ(stopping.close(writer), 0);
  EXPECT_EQ(drives.read_file('A', "DB.DTA"), "records");
  // The killed holder's lock is gone: another program locks the file at once.
  files::FileSystem& real = files::real_file_system();
  int other = -1;
  ASSERT_EQ(real.open(drives.folder('A'), "DB.DTA", OpenHow::kReadWrite, &other), 0);
  EXPECT_EQ(real.lock(other, files::LockKind::kExclusive, files::LockWait::kTry), 0);
  real.close(other);
}

// Drive B with two durable files, reached through a power-loss file system.
struct PowerLossDisk {
  ~PowerLossDisk() {
    for (int handle : handles) power.close(handle);
  }
  int open(const char* name, OpenHow how) {
    int handle = -1;
    EXPECT_EQ(power.open(drives.folder('B'), name, how, &handle), 0) << name;
    handles.push_back(handle);
    return handle;
  }
  // Drive B as a power loss now would leave it.
  std::map<std::string, std::string> after_loss(uint32_t seed) const {
    return power.after_power_loss(seed).at(drives.folder('B'));
  }

  DriveFixture drives;
  bool written = [this] {  // before the power-loss file system takes them as durable
    drives.write_file('B', "OLD.DTA", "old bytes");
    drives.write_file('B', "KEPT.DTA", "kept");
    return true;
  }();
  PowerLossFileSystem power{files::real_file_system(), {drives.folder('B')}};
  std::vector<int> handles;
};

TEST(PowerLossTest, TheDurableStateHoldsOnlyWhatWasSynced) {
  using Files = std::map<std::string, std::string>;
  const Files before = {{"KEPT.DTA", "kept"}, {"OLD.DTA", "old bytes"}};
  const struct {
    const char* what;
    std::function<void(PowerLossDisk&)> work;
    Files durable;  // drive B after the loss
  } cases[] = {
      {"a write without a sync",
       [](PowerLossDisk& d) { d.power.write(d.open("OLD.DTA", OpenHow::kReadWrite), 0, "new"); },
       before},
      {"a synced write and one after the sync",
       [](PowerLossDisk& d) {
         const int handle = d.open("OLD.DTA", OpenHow::kReadWrite);
         d.power.write(handle, 0, "new");
         d.power.write(handle, 9, "!");
         d.power.sync(handle);
         d.power.write(handle, 0, "lost");
       },
       {{"KEPT.DTA", "kept"}, {"OLD.DTA", "new bytes!"}}},
      {"a synced length",
       [](PowerLossDisk& d) {
         const int handle = d.open("OLD.DTA", OpenHow::kReadWrite);
         d.power.set_size(handle, 3);
         d.power.sync(handle);
       },
       {{"KEPT.DTA", "kept"}, {"OLD.DTA", "old"}}},
      {"a sync of another handle of the file",
       [](PowerLossDisk& d) {
         d.power.write(d.open("OLD.DTA", OpenHow::kReadWrite), 0, "new");
         d.power.sync(d.open("OLD.DTA", OpenHow::kRead));
       },
       {{"KEPT.DTA", "kept"}, {"OLD.DTA", "new bytes"}}},
      {"a file emptied on opening, not synced",
       [](PowerLossDisk& d) { d.power.write(d.open("OLD.DTA", OpenHow::kCreateEmpty), 0, "x"); },
       before},
      {"a new file synced, its folder not",
       [](PowerLossDisk& d) {
         const int handle = d.open("NEW.DTA", OpenHow::kReadWrite);
         d.power.write(handle, 0, "new");
         d.power.sync(handle);
       },
       before},
      {"a new file and its folder synced",
       [](PowerLossDisk& d) {
         const int handle = d.open("NEW.DTA", OpenHow::kReadWrite);
         d.power.write(handle, 0, "new");
         d.power.sync(handle);
         d.power.sync_folder(d.drives.folder('B'));
       },
       {{"KEPT.DTA", "kept"}, {"NEW.DTA", "new"}, {"OLD.DTA", "old bytes"}}},
      {"a new file whose folder was synced before its data",
       [](PowerLossDisk& d) {
         const int handle = d.open("NEW.DTA", OpenHow::kReadWrite);
         d.power.sync_folder(d.drives.folder('B'));
         d.power.write(handle, 0, "new");
       },
       {{"KEPT.DTA", "kept"}, {"NEW.DTA", ""}, {"OLD.DTA", "old bytes"}}},
      {"a removed file", [](PowerLossDisk& d) { d.power.remove(d.drives.folder('B'), "OLD.DTA"); },
       before},
      {"a removed file, its folder synced",
       [](PowerLossDisk& d) {
         d.power.remove(d.drives.folder('B'), "OLD.DTA");
         d.power.sync_folder(d.drives.folder('B'));
       },
       {{"KEPT.DTA", "kept"}}},
      {"a rename over another file",
       [](PowerLossDisk& d) { d.power.rename(d.drives.folder('B'), "OLD.DTA", "KEPT.DTA"); },
       before},
      {"a rename over another file, its folder synced",
       [](PowerLossDisk& d) {
         d.power.rename(d.drives.folder('B'), "OLD.DTA", "KEPT.DTA");
         d.power.sync_folder(d.drives.folder('B'));
       },
       {{"KEPT.DTA", "old bytes"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PowerLossDisk disk;
    c.work(disk);
    EXPECT_EQ(disk.after_loss(0), c.durable);
  }
}

TEST(PowerLossTest, SeedsLandAnySubsetOfTheUnsyncedWritesTornOnlyAtSectors) {
  PowerLossDisk disk;
  disk.drives.write_file('B', "BIG.DTA", std::string(2048, 'o'));
  PowerLossFileSystem power(files::real_file_system(), {disk.drives.folder('B')});
  int handle = -1;
  ASSERT_EQ(power.open(disk.drives.folder('B'), "BIG.DTA", OpenHow::kReadWrite, &handle), 0);
  // Two writes inside one sector each (whole or not at all) and one across three sectors.
  power.write(handle, 0, "A");
  power.write(handle, 2047, "B");
  power.write(handle, 100, std::string(1300, 'x'));
  power.close(handle);
  std::set<std::string> seen;
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    const std::string bytes =
        power.after_power_loss(seed).at(disk.drives.folder('B')).at("BIG.DTA");
    ASSERT_EQ(bytes.size(), 2048u);
    const char first = bytes[0];
    const char last = bytes[2047];
    EXPECT_TRUE(first == 'o' || first == 'A');
    EXPECT_TRUE(last == 'o' || last == 'B');
    // The long write landed as a prefix that ends at a sector boundary (or at its own end).
    const size_t landed = bytes.find_first_not_of('x', 100) - 100;
    EXPECT_TRUE(landed == 0 || landed == 412 || landed == 924 || landed == 1300) << landed;
    EXPECT_EQ(bytes.substr(100 + landed, 1400 - landed - 100), std::string(1300 - landed, 'o'));
    seen.insert(std::string{first, last} + std::to_string(landed));
  }
  // Every combination shows up over the seeds: the writes land independently.
  EXPECT_EQ(seen.size(), 2u * 2u * 4u);
  // The durable state alone has none of them.
  EXPECT_EQ(power.after_power_loss(0).at(disk.drives.folder('B')).at("BIG.DTA"),
            std::string(2048, 'o'));
}

TEST(PowerLossTest, NamesComeAndGoWithTheSeedAndTheImageReplacesTheFolder) {
  PowerLossDisk disk;
  disk.power.remove(disk.drives.folder('B'), "OLD.DTA");
  disk.power.write(disk.open("NEW.DTA", OpenHow::kReadWrite), 0, "new");
  disk.power.rename(disk.drives.folder('B'), "KEPT.DTA", "MOVED.DTA");
  std::set<std::vector<std::string>> seen;
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : disk.after_loss(seed)) names.push_back(name);
    // A rename lands whole: the file has one of its two names, never both or none.
    EXPECT_EQ(std::count(names.begin(), names.end(), "KEPT.DTA") +
                  std::count(names.begin(), names.end(), "MOVED.DTA"),
              1)
        << seed;
    seen.insert(names);
  }
  EXPECT_EQ(seen.size(), 8u);  // each of the three name changes landed or not
  // Putting the durable state into the folder: the new file goes, the removed one is back.
  for (int handle : disk.handles) disk.power.close(handle);
  disk.handles.clear();
  testing_support::put_image(disk.power.after_power_loss(0));
  EXPECT_EQ(disk.drives.list('B'), (std::vector<std::string>{"KEPT.DTA", "OLD.DTA"}));
  EXPECT_EQ(disk.drives.read_file('B', "OLD.DTA"), "old bytes");
  // A folder that is not tracked is not in the image and passes every call through.
  EXPECT_EQ(disk.power.after_power_loss(0).count(disk.drives.folder('A')), 0u);
}

}  // namespace
