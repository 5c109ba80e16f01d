// SPDX-License-Identifier: MIT
// A data file that another program shortens while KALIDOR has it mapped: the sort and the purge
// fail with a message, and neither ends with a signal nor writes anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/numbered.h"

namespace testing_support {
namespace {

// Passes every call on; right after the first mapping of a file it cuts `path` to `length`, as
// another program would against the lock.
class CutAfterMapping : public FileSystemWrapper {
 public:
  CutAfterMapping(files::FileSystem& inner, std::string path, uint64_t length)
      : FileSystemWrapper(inner), path_(std::move(path)), length_(length) {}
  int map(int handle, uint64_t size, const char** data) override {
    const int status = inner_.map(handle, size, data);
    if (status == 0 && !cut_) {
      cut_ = true;
      std::filesystem::resize_file(path_, length_);
    }
    return status;
  }
  bool cut_ = false;

 private:
  std::string path_;
  uint64_t length_;
};

class ShortenedSourceTest : public ManagerTest {};

TEST_F(ShortenedSourceTest, AMappedDataFileCutShortIsAFailureNotASignal) {
  std::vector<std::vector<std::string>> people;
  for (int k = 0; k < 300; ++k) people.push_back({numbered("P", k % 7), "TOWN", "1"});
  std::vector<int> reversed;
  for (int k = 300; k >= 1; --k) reversed.push_back(k);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {"sort", {"sort", "MAIL", "NAME"}, "kalidor: sort: B:MAIL: Input past end\n"},
      // An index in an order of its own: the purge maps the data file.
      {"purge",
       {"purge", "MAIL", "NEW"},
       "kalidor: purge: B:MAIL: reading the record an index entry names: Input past end; "
       "nothing was written\n"},
  };
  // To nothing: every page of the mapping faults; inside a page: the rest of it reads as zeros.
  for (const auto& [c, length] :
       {std::pair{cases[0], 0}, {cases[0], 12000}, {cases[1], 0}, {cases[1], 12000}}) {
    SCOPED_TRACE(c.what + std::string(" cut to ") + std::to_string(length));
    write_database("MAIL", people_header(), people, reversed);
    const std::string index = fixture_.read_file('B', "MAIL.INX");
    CutAfterMapping cutting(files::real_file_system(), fixture_.path('B', "MAIL.DTA"),
                            static_cast<uint64_t>(length));
    fs_ = &cutting;
    const CommandRun run = command(c.arguments);
    fs_ = &files::real_file_system();
    ASSERT_TRUE(cutting.cut_) << "the data file was mapped";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(fixture_.read_file('B', "MAIL.INX"), index);
    EXPECT_TRUE(fixture_.list('A').empty());
  }
}

}  // namespace
}  // namespace testing_support
