// SPDX-License-Identifier: MIT
// A source that another program changes against the lock, before or during the copy: reading it
// never ends TORVALK with a signal, and a data file shorter than its index says, or one whose
// length changes while it is copied, is reported as an error at a fixed step, never as finished.
// What was copied before stays as whole records, with no end marker and no new header.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "split/steps.h"
#include "tests/split/split_fixture.h"
#include "tests/support/file_system_wrapper.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

constexpr int kRecords = 3000;
constexpr int kR = 41;  // people_header()

// Passes every call on; at the nth read of the source index it runs `change` once, as another
// program would while the copy walks the index.
class ChangingSource : public FileSystemWrapper {
 public:
  ChangingSource(files::FileSystem& inner, int nth_index_read, std::function<void()> change)
      : FileSystemWrapper(inner), nth_(nth_index_read), change_(std::move(change)) {}

  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    const int status = inner_.open(folder, name, how, handle);
    if (status == 0 && name == "MAIL.INX") index_ = *handle;
    return status;
  }
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    if (handle == index_ && --nth_ == 0) change_();
    return inner_.read(handle, offset, count, out);
  }

 private:
  int index_ = -1;
  int nth_;
  std::function<void()> change_;
};

class ChangingSourceTest : public TorvalkTest {
 protected:
  // MAIL of kRecords people P0001, P0002, ... in data order, none deleted; the index lists them
  // in that order or the other way round.
  void write_many(bool reversed) {
    people_.clear();
    std::vector<int> order;
    for (int k = 1; k <= kRecords; ++k) {
      char name[8];
      std::snprintf(name, sizeof(name), "P%04d", k);
      people_.push_back({name, "TOWN", "1"});
      order.push_back(reversed ? kRecords + 1 - k : k);
    }
    write_database("MAIL", people_header(), people_, order);
    copied_.clear();
    for (int k : order) copied_ += record_bytes(people_header(), people_[k - 1]);
  }

  std::vector<std::vector<std::string>> people_;
  std::string copied_;  // every record in index order, as a copy with no range writes them
};

TEST_F(ChangingSourceTest, AShortenedOrChangedSourceIsAnErrorAndNeverFinished) {
  const std::string data_path = fixture_.path('B', "MAIL.DTA");
  auto cut_to = [&](uint64_t length) {
    return [=] { std::filesystem::resize_file(data_path, length); };
  };
  auto grow = [&] { std::filesystem::resize_file(data_path, (kRecords + 10) * kR); };
  const auto purge = keys({"x", "NEW", "Enter", "x"});
  // Records P2000 to P2999: the split reads them as the walk comes to them.
  const auto split =
      keys({"x", "NEW", "Enter", "NAME", "Enter", "P2000", "Enter", "P2999", "Enter", "x"});
  const struct {
    const char* what;
    float mode;
    bool reversed;       // the index lists the records the other way round
    int nth_index_read;  // 0: the change is made before TORVALK starts
    std::function<void()> change;
    int step;
  } cases[] = {
      // The index names records the data file does not hold: 62 where the first such is read.
      {"purge, one record short", 2, false, 0, cut_to((kRecords - 1) * kR),
       split::step::kReadDataRecord},
      {"purge, a part record short", 2, false, 0, cut_to(kRecords * kR - 1),
       split::step::kReadDataRecord},
      {"purge, empty", 2, false, 0, cut_to(0), split::step::kReadDataRecord},
      {"purge in the other order, a part record short", 2, true, 0, cut_to(kRecords * kR - 1),
       split::step::kReadDataRecord},
      {"purge in the other order, cut to 4107 bytes", 2, true, 0, cut_to(4107),
       split::step::kReadDataRecord},
      {"split, cut inside its range", 1, false, 0, cut_to(2500 * kR + 7),
       split::step::kReadDataRecord},
      // Changed while the index is walked: records not read yet are missing where they are read;
      // what was read is what the file held then, but the copy ends in an error all the same.
      {"purge, cut to 4107 bytes while copying", 2, false, 4, cut_to(4107),
       split::step::kReadDataRecord},
      {"purge, cut to nothing while copying", 2, false, 4, cut_to(0), split::step::kReadDataRecord},
      {"purge, grown while copying", 2, false, 4, grow, split::step::kCheckSourceLength},
      // A purge maps the whole data file: a record the file no longer holds is missing where it
      // is read, in any order, and its read ends in an error, not a signal.
      {"purge in the other order, cut to 4107 bytes while copying", 2, true, 4, cut_to(4107),
       split::step::kReadDataRecord},
      {"purge in the other order, cut to nothing while copying", 2, true, 4, cut_to(0),
       split::step::kReadDataRecord},
      {"split, cut inside its range while copying", 1, false, 3, cut_to(2500 * kR + 7),
       split::step::kReadDataRecord},
      {"split, grown while copying", 1, false, 3, grow, split::step::kCheckSourceLength},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    write_many(c.reversed);
    if (c.nth_index_read == 0) c.change();
    ChangingSource changing(files::real_file_system(), c.nth_index_read, c.change);
    fs_ = &changing;
    TorvalkRun run = start({"MAIL", c.mode}, c.mode == 2 ? purge : split,
                           [](ScriptedTerminal& terminal) { terminal.keep_screens = true; });
    fs_ = &files::real_file_system();
    ASSERT_EQ(run.outcome.kind, StopKind::kErrorReport) << screen_dump(run.screen());
    EXPECT_EQ(run.outcome.error_number, errors::kInputPastEnd);
    EXPECT_EQ(run.outcome.step_number, c.step);
    for (const console::Screen& shown : run.terminal->screens_at_wait) {
      EXPECT_EQ(screen_dump(shown).find("FINISHED"), std::string::npos);
    }
    EXPECT_EQ(screen_dump(run.screen()).find("FINISHED"), std::string::npos);
    EXPECT_FALSE(fixture_.file_exists('A', "NEW.HDR"));
    if (!fixture_.file_exists('A', "NEW.DTA")) continue;  // failed before it was made
    // Whole records of the copy, in order, and nothing after them.
    const std::string kept = fixture_.read_file('A', "NEW.DTA");
    EXPECT_EQ(kept.size() % kR, 0u);
    const std::string copied = c.mode == 2 ? copied_ : copied_.substr(1999 * kR);
    EXPECT_TRUE(kept == copied.substr(0, kept.size())) << kept.size() << " bytes";
  }
}

}  // namespace
}  // namespace testing_support
