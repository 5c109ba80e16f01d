// SPDX-License-Identifier: MIT
// Reading a line or an item holds a bounded amount of memory whatever the file holds. The heap
// of this test program is counted: every allocation goes through the operator new below.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "files/numbers.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"

namespace {

std::atomic<size_t> live_bytes{0};
std::atomic<size_t> peak_bytes{0};

// Each block starts with its size, so that delete can count it off. The operators are never
// inlined: the compiler would see the offset blocks and take them for a mismatch.
constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

[[gnu::noinline]] void* operator new(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  const size_t now = live_bytes += size;
  size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

[[gnu::noinline]] void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  live_bytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}

[[gnu::noinline]] void operator delete(void* pointer, size_t) noexcept {
  operator delete(pointer);
}

namespace {

using testing_support::DriveFixture;

constexpr size_t kHuge = 4 << 20;              // far more than any line or item may hold
constexpr size_t kMostHeldByARead = 64 << 10;  // a window of the file and the text read

using Read = std::function<std::string(files::OpenFiles&)>;

std::string line(files::OpenFiles& open) {
  return files::read_line(open, 1);
}
std::string text(files::OpenFiles& open) {
  return files::read_item_text(open, 1);
}
std::string number(files::OpenFiles& open) {
  return files::number_to_text(files::read_item_number(open, 1));
}

// A text as a failure shows it: far longer than any read may give, only its length.
std::string shown(const std::string& text) {
  if (text.size() <= 1000) return text;
  return std::to_string(text.size()) + " characters, starting " + text.substr(0, 20);
}

// What `read` gives (shown), or "error N"; `held` is the most memory it held beyond what was
// there.
std::string measured(const Read& read, files::OpenFiles& open, size_t* held) {
  const size_t before = live_bytes.load();
  peak_bytes = before;
  std::string result;
  try {
    result = read(open);
  } catch (const errors::Failure& failure) {
    result = "error " + std::to_string(failure.error_number);
  }
  *held = peak_bytes.load() - before;
  return shown(result);
}

TEST(BoundedReading, AHugeLineOrItemIsReadWithBoundedMemory) {
  const std::string zeros(kHuge, '0');
  const struct {
    const char* what;
    std::string bytes;
    Read read;
    std::string result;
    Read next;  // reads what follows the huge part
    std::string next_result;
  } cases[] = {
      {"a width line of digits", zeros + "12\r\nAGE", number, " 12", line, "AGE"},
      {"a number item", "-" + zeros + "4.5E1,7", number, "-45", number, " 7"},
      {"a number that overflows", "1" + zeros + ",7", number, "error 6", number, "error 6"},
      {"a text item, cut", std::string(kHuge, 'A') + ",B", text, std::string(255, 'A'), text, "B"},
      {"a text item of blanks after the text", "AB" + std::string(kHuge, ' ') + ",B", text, "AB",
       text, "B"},
      {"a text item cut among blanks before more text", "AB" + std::string(kHuge, ' ') + "C,B",
       text, "AB" + std::string(253, ' '), text, "B"},
      {"a quoted text item, cut", '\"' + std::string(kHuge, ',') + "\",B", text,
       std::string(255, ','), text, "B"},
      {"a line", std::string(kHuge, 'L') + "\r\nNEXT", line, std::string(255, 'L'), line,
       std::string(255, 'L')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriveFixture drives;
    drives.write_file('B', "IN.TXT", c.bytes);
    files::OpenFiles open = drives.open_files(files::real_file_system());
    files::open_input(open, 1, "B:IN.TXT");
    size_t held = 0;
    EXPECT_EQ(measured(c.read, open, &held), c.result);
    EXPECT_LT(held, kMostHeldByARead);
    EXPECT_EQ(measured(c.next, open, &held), c.next_result);
    files::close_all(open);
  }
}

}  // namespace
