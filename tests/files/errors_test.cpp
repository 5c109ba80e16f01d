// SPDX-License-Identifier: MIT
#include "files/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Pins the two steps from a failed system call to the words for it: an errno value becomes an
// error number, and the number becomes a text. Opening a file has its own mapping, which also
// depends on how the file is opened. Numbers outside the table share one fallback text.
TEST(ErrorMessage, EveryNumberOfTheTableHasItsText) {
  const struct {
    int number;
    const char* message;
  } cases[] = {
      {5, "Illegal function call"},   {6, "Overflow"},           {7, "Out of memory"},
      {50, "Record buffer overflow"}, {52, "Bad file number"},   {53, "File not found"},
      {54, "Bad file mode"},          {55, "File already open"}, {61, "Disk full"},
      {62, "Input past end"},         {63, "Bad record number"}, {67, "Too many files"},
      {70, "Disk Write Protect"},     {71, "Disk not Ready"},    {72, "Disk Media Error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errors::error_message(c.number), c.message) << c.number;
  }
}

TEST(ErrorMessage, NumbersWithoutATextAreUnprintable) {
  // Mostly the neighbours of table entries, such as 4 and 8 around 5 to 7, plus a negative number.
  for (int number : {0, 1, 4, 8, 51, 56, 60, 64, 73, 255, -1}) {
    EXPECT_EQ(errors::error_message(number), "Unprintable error") << number;
  }
}

TEST(DiskError, ErrnoValuesMapToTheFourDiskErrors) {
  // The last row shows that even 0 maps to 72, so success has to be told apart before the mapping.
  const struct {
    int errno_value;
    int error_number;
  } cases[] = {
      {ENOSPC, 61}, {EFBIG, 61},     {EDQUOT, 61}, {EROFS, 70},  {EACCES, 70},
      {EPERM, 70},  {ENOMEDIUM, 71}, {ENXIO, 71},  {ENODEV, 71}, {EIO, 72},
      {ENOENT, 72}, {EBADF, 72},     {EISDIR, 72}, {0, 72},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files::disk_error_for_errno(c.errno_value), c.error_number) << c.errno_value;
  }
}

TEST(OpenError, ReadingAMissingFileIsFileNotFoundAndCreatingWithoutRoomIsTooManyFiles) {
  EXPECT_EQ(files::open_error_for_errno(ENOENT, files::OpenHow::kRead), 53);
  // For kReadWrite a missing path keeps the general disk error, 72.
  EXPECT_EQ(files::open_error_for_errno(ENOENT, files::OpenHow::kReadWrite), 72);
  // The opening mode overrides the general table here: ENOSPC gives 67 instead of 61, and EISDIR
  // 67 instead of 72.
  for (int errno_value : {ENOSPC, EDQUOT, EMFILE, ENFILE, EISDIR, EEXIST}) {
    EXPECT_EQ(files::open_error_for_errno(errno_value, files::OpenHow::kReadWrite), 67)
        << errno_value;
  }
  EXPECT_EQ(files::open_error_for_errno(ENOSPC, files::OpenHow::kRead), 61);
  EXPECT_EQ(files::open_error_for_errno(EROFS, files::OpenHow::kReadWrite), 70);
  EXPECT_EQ(files::open_error_for_errno(ENOMEDIUM, files::OpenHow::kReadWrite), 71);
  EXPECT_EQ(files::open_error_for_errno(EIO, files::OpenHow::kRead), 72);
}

}  // namespace
