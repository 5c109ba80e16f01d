// SPDX-License-Identifier: MIT
// Record files read ahead in growing blocks or whole, and written in gathered blocks: the same
// bytes as record by record, from far fewer calls; nothing gathered is lost or left unreported,
// and a gathered file ends with its last whole record.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "files/disk_actions.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/recording_file_system.h"

namespace {

using console::text_item;
using testing_support::DriveFixture;
using testing_support::error_of;
using testing_support::RecordingFileSystem;

constexpr int kLength = 10;

// Every case of `cases` paired with false, then with true.
template <class Case, size_t N>
std::vector<std::pair<Case, bool>> cases_twice(const Case (&cases)[N]) {
  std::vector<std::pair<Case, bool>> twice;
  for (bool second : {false, true}) {
    for (const Case& c : cases) twice.emplace_back(c, second);
  }
  return twice;
}

// Record k (from 1) of the test files: its number and letters, 10 bytes.
std::string record(int k) {
  std::string text = std::to_string(k);
  text.resize(kLength, static_cast<char>('a' + k % 26));
  return text;
}

class RecordBlocksTest : public ::testing::Test {
 protected:
  // B:DATA.DTA holding records 1..count, opened as record file 1.
  void open_records(int count) {
    std::string bytes;
    for (int k = 1; k <= count; ++k) bytes += record(k);
    drives.write_file('B', "DATA.DTA", bytes);
    files::open_record(open, 1, "B:DATA.DTA", kLength);
  }
  // B:DATA.DTA empty, opened afresh as record file 1 with its writes gathered in blocks of up to
  // `limit` bytes that end it as `growth` says, every fault planned before cleared.
  void open_gathering(size_t limit, files::FileGrowth growth = files::FileGrowth::kWholeUnits) {
    files::close_all(open);
    faulty.clear();
    drives.write_file('B', "DATA.DTA", "");
    files::open_record(open, 1, "B:DATA.DTA", kLength);
    files::gather_writes(open, 1, limit, growth);
  }
  std::string read(int k) {
    files::read_record(open, 1, static_cast<float>(k));
    return open.table[1]->record.buffer;
  }
  void write(int k, const std::string& bytes) {
    files::write_items(open, 1, {text_item(bytes)});
    files::write_record(open, 1, static_cast<float>(k));
  }
  std::string peeked(int k) { return std::string(files::peek_record(open, 1, k)); }
  int reads() const { return static_cast<int>(recording.read_offsets("DATA.DTA").size()); }
  int writes() const {
    int count = 0;
    for (const auto& e : recording.events) count += e.kind == RecordingFileSystem::Kind::kWrite;
    return count;
  }
  std::string on_disk() const { return drives.read_file('B', "DATA.DTA"); }

  DriveFixture drives;
  files::FaultyFileSystem faulty{files::real_file_system()};
  RecordingFileSystem recording{faulty};
  files::OpenFiles open = drives.open_files(recording);
};

TEST_F(RecordBlocksTest, AWalkInOrderIsReadInGrowingBlocksAndAnyOtherReadTakesOneRecord) {
  std::vector<int> in_order;
  for (int k = 1; k <= 100; ++k) in_order.push_back(k);
  std::vector<int> shuffled = in_order;
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  shuffled.push_back(101);  // past the end: zeros
  enum class How { kReadAhead, kWhole };
  const struct {
    const char* what;
    std::vector<int> order;
    size_t limit;  // the largest block
    How how;
    int most_reads;
    int most_bytes;  // read from the file
  } cases[] = {
      // 10, 40 bytes, then blocks of 100 bytes: 12 reads for 100 records.
      {"in order", in_order, 10 * kLength, How::kReadAhead, 12, 100 * kLength},
      // 10, 40, then blocks of 95 bytes that end inside a record: the walk goes on from the
      // record cut in two, with blocks as large as before.
      {"in order, blocks that end inside a record", in_order, 95, How::kReadAhead, 16,
       115 * kLength},
      {"backwards", {5, 4, 3, 2, 1}, 10 * kLength, How::kReadAhead, 5, 5 * kLength},
      {"a record twice, then on from it",
       {7, 7, 8, 9, 10},
       10 * kLength,
       How::kReadAhead,
       3,
       7 * kLength},
      {"past the end: zeros", {99, 100, 101, 102}, 10 * kLength, How::kReadAhead, 4, 2 * kLength},
      // Read whole, the file is read in one call, and then in any order without another.
      {"any order, read whole", shuffled, 10 * kLength, How::kWhole, 1, 100 * kLength},
  };
  // Each walk is read once into the record buffer and once lent where the file was read into.
  for (const auto& [c, peek] : cases_twice(cases)) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(peek ? "peeked" : "read");
    files::close_all(open);
    faulty.clear();
    open_records(100);
    recording.events.clear();
    if (c.how == How::kReadAhead) {
      files::read_ahead(open, 1, c.limit);
    } else {
      files::read_whole_file(open, 1, c.limit);
    }
    for (int k : c.order) {
      EXPECT_EQ(peek ? peeked(k) : read(k), k <= 100 ? record(k) : std::string(kLength, '\0')) << k;
    }
    EXPECT_LE(reads(), c.most_reads);
    EXPECT_LE(recording.bytes_read("DATA.DTA"), static_cast<uint64_t>(c.most_bytes));
  }
}

TEST_F(RecordBlocksTest, AWriteDropsWhatWasReadAhead) {
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    files::close_all(open);
    open_records(20);
    if (whole) {
      files::read_whole_file(open, 1, 20 * kLength);
    } else {
      files::read_ahead(open, 1, 20 * kLength);
    }
    read(1);
    read(2);  // reads records 2 and 3 ahead, or has them all
    write(3, "new third!");
    EXPECT_EQ(read(3), "new third!");
    files::cut_file(open, 1, 3 * kLength);
    EXPECT_EQ(read(4), std::string(kLength, '\0'));
  }
}

// Records 1..100 start with their numbers' first digits: from record 2 on the first to start with
// "5" is 5, from 6 on it is 50; from 61 on it is 70 for "7".
TEST_F(RecordBlocksTest, AWalkForAMarkFindsTheFirstRecordThatStartsWithIt) {
  const struct {
    const char* what;
    size_t read_ahead;  // 0: off
    int first, last;
    char byte;
    int found;
    int reads;  // reads of the file the walk makes; -1: not counted
  } cases[] = {
      // Read ahead, whole blocks from the walk's first record and none past its last.
      {"read ahead, near", 10 * kLength, 2, 100, '5', 5, 1},
      {"read ahead, past a block", 10 * kLength, 6, 100, '5', 50, 5},
      {"read ahead, at the last record", 10 * kLength, 61, 70, '7', 70, 1},
      {"read ahead, not among them", 10 * kLength, 61, 69, '7', 0, 1},
      {"read ahead, beyond the file's end: zeros", 10 * kLength, 95, 120, 'x', 0, -1},
      {"record by record", 0, 6, 100, '5', 50, 45},
      {"record by record, not among them", 0, 61, 69, '7', 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files::close_all(open);
    recording.events.clear();
    open_records(100);
    files::read_ahead(open, 1, c.read_ahead);
    EXPECT_EQ(files::find_record_starting_with(open, 1, c.first, c.last, c.byte), c.found);
    if (c.found > 0) {
      EXPECT_EQ(open.table[1]->record.buffer, record(c.found));
    }
    if (c.reads >= 0) {
      EXPECT_EQ(recording.read_offsets("DATA.DTA").size(), static_cast<size_t>(c.reads));
    }
    // Read ahead, each byte of the walk is read once, but for the found record read again and a
    // last block that reaches past the walk.
    if (c.read_ahead > 0) {
      EXPECT_LE(recording.bytes_read("DATA.DTA"),
                static_cast<uint64_t>((c.last - c.first + 2) * kLength) + c.read_ahead);
    }
  }
}

// A walk for a mark fails as the reads it makes fail: a record number past the last there can be.
TEST_F(RecordBlocksTest, AWalkForAMarkFailsAsItsReadsFail) {
  open_records(3);
  files::read_ahead(open, 1, 10 * kLength);
  EXPECT_EQ(error_of([&] { files::find_record_starting_with(open, 1, 32760, 32800, 'x'); }),
            errors::kOverflow);
  faulty.fail(files::FsOperation::kRead, 1, files::Fault::kMediaError);
  EXPECT_EQ(error_of([&] { files::find_record_starting_with(open, 1, 1, 3, 'x'); }),
            errors::kDiskMediaError);
}

// Blocks that grow the file end it in whole units, or with their last record.
TEST_F(RecordBlocksTest, GatheredRecordsAreWrittenInBlocksAndAllOfThemReachTheFile) {
  for (const files::FileGrowth growth :
       {files::FileGrowth::kWholeUnits, files::FileGrowth::kLastRecord}) {
    const bool units = growth == files::FileGrowth::kWholeUnits;
    SCOPED_TRACE(units ? "whole units" : "last record");
    // The file holding `bytes`, as a block that grew it to their end leaves it.
    auto grown_to = [&](const std::string& bytes) {
      return units ? bytes + std::string(128 - bytes.size(), '\0') : bytes;
    };
    const int writes_before = writes();
    open_gathering(3 * kLength, growth);
    std::string expected;
    for (int k = 1; k <= 7; ++k) {
      write(k, record(k));
      expected += record(k);
    }
    EXPECT_EQ(writes() - writes_before, 2);  // records 1-3 and 4-6; record 7 is still gathered
    EXPECT_EQ(on_disk(), grown_to(expected.substr(0, 6 * kLength)));

    write(2, "again two!");  // elsewhere: record 7 goes first
    expected.replace(kLength, kLength, "again two!");
    EXPECT_EQ(writes() - writes_before, 3);
    files::stop_gathering_writes(open, 1);
    EXPECT_EQ(on_disk(), grown_to(expected));
    write(8, record(8));  // one by one again, in whole units
    EXPECT_EQ(on_disk(), expected + record(8) + std::string(128 - 8 * kLength, '\0'));
  }
}

// A whole record written from elsewhere reaches the file as one put through the record buffer
// does, gathered or not, and leaves the buffer as it was; a peek at a file read ahead lends the
// record without touching the buffer either.
TEST_F(RecordBlocksTest, AWholeRecordWrittenFromElsewhereBypassesTheBuffer) {
  for (size_t gather : {size_t{0}, 3 * size_t{kLength}}) {
    SCOPED_TRACE(gather);
    files::close_all(open);
    open_records(4);
    files::read_ahead(open, 1, 4 * kLength);
    files::gather_writes(open, 1, gather);
    write(1, "in buffer!");
    const std::string kept = open.table[1]->record.buffer;
    const std::string fourth(files::peek_record(open, 1, 4));
    EXPECT_EQ(fourth, record(4));
    EXPECT_EQ(open.table[1]->record.buffer, kept);
    for (int k : {2, 3, 5}) files::write_record_from(open, 1, k, fourth);
    EXPECT_EQ(open.table[1]->record.buffer, kept);
    files::stop_gathering_writes(open, 1);
    EXPECT_EQ(on_disk().substr(0, 5 * kLength), "in buffer!" + fourth + fourth + fourth + fourth);
    EXPECT_THROW(files::write_record_from(open, 1, 6, "short"), std::invalid_argument);
  }
}

// Records read ahead by number are read in one piece and held; what is held is told, and asked
// into the processor's caches, without a read, and a file read whole holds every whole record it
// has.
// A record that is not held, or a number that is no record or no file, is neither read nor
// refused when it is asked for.
TEST_F(RecordBlocksTest, RecordsReadAheadByNumberAreHeldAndToldWithoutARead) {
  open_records(10);
  files::prefetch_record(open, 1, 1);  // opened, nothing read ahead yet
  EXPECT_EQ(reads(), 0);
  files::read_ahead(open, 1, 100 * kLength);
  files::read_records_ahead(open, 1, 4, 3);
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(recording.bytes_read("DATA.DTA"), 3u * kLength);
  for (const auto& [number, record_number] :
       {std::pair{1, 0}, {1, -1}, {1, 40000}, {2, 1}, {-1, 1}, {1000, 1}}) {
    files::prefetch_record(open, number, record_number);
  }
  for (int k = 1; k <= 11; ++k) {
    files::prefetch_record(open, 1, k);
    const std::optional<std::string_view> held = files::held_record(open, 1, k);
    EXPECT_EQ(held.has_value(), k >= 4 && k <= 6) << k;
    if (held) {
      EXPECT_EQ(*held, record(k));
    }
  }
  EXPECT_EQ(peeked(5), record(5));
  EXPECT_EQ(reads(), 1);
  files::close_all(open);
  open_records(10);
  files::read_whole_file(open, 1, 100 * kLength);
  const int before = reads();
  files::prefetch_record(open, 1, 10);
  files::prefetch_record(open, 1, 11);
  // A file read whole is held, mapped (lending no views: its records are copied as they are
  // read) or read at once.
  EXPECT_TRUE(files::record_at_hand(open, 1, 10));
  EXPECT_FALSE(files::record_at_hand(open, 1, 11));
  EXPECT_FALSE(files::record_at_hand(open, 2, 1));  // no file under that number
  EXPECT_EQ(peeked(10), record(10));
  EXPECT_EQ(reads(), before);
}

// Records lent and written whole are numbered as read_record numbers them.
TEST_F(RecordBlocksTest, ALentOrWholeRecordIsRefusedAsAReadOneIs) {
  open_records(3);
  files::read_ahead(open, 1, 10 * kLength);
  const std::string whole(kLength, 'w');
  const struct {
    int record_number;
    int error;
  } cases[] = {{0, errors::kBadRecordNumber},
               {-1, errors::kIllegalFunctionCall},
               {32768, errors::kOverflow},
               {-32769, errors::kOverflow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record_number);
    EXPECT_EQ(error_of([&] { files::peek_record(open, 1, c.record_number); }), c.error);
    EXPECT_EQ(error_of([&] { files::write_record_from(open, 1, c.record_number, whole); }),
              c.error);
  }
}

TEST_F(RecordBlocksTest, SyncCutReadAndCloseWriteWhatIsGatheredFirst) {
  const struct {
    const char* what;
    std::function<void(files::OpenFiles&)> act;
  } cases[] = {
      {"sync", [](files::OpenFiles& f) { files::sync_file(f, 1); }},
      {"cut", [](files::OpenFiles& f) { files::cut_file(f, 1, 2 * kLength); }},
      {"read", [](files::OpenFiles& f) { files::read_record(f, 1, 1); }},
      {"length", [](files::OpenFiles& f) { files::file_length(f, 1); }},
      {"close", [](files::OpenFiles& f) { files::close_file(f, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_gathering(100 * kLength);
    write(1, record(1));
    write(2, record(2));
    EXPECT_EQ(on_disk(), "");
    c.act(open);
    EXPECT_EQ(on_disk().substr(0, 2 * kLength), record(1) + record(2));
  }
}

TEST_F(RecordBlocksTest, AFailedBlockIsReportedAndAFullDiskClosesTheFile) {
  const struct {
    files::Fault fault;
    int error;
    bool stays_open;
  } cases[] = {{files::Fault::kDiskFull, 61, false}, {files::Fault::kNotReady, 71, true}};
  for (const auto& c : cases) {
    open_gathering(2 * kLength);
    write(1, record(1));
    write(2, record(2));
    faulty.fail(files::FsOperation::kWrite, 1, c.fault, true);
    EXPECT_EQ(error_of([&] { write(3, record(3)); }), c.error);
    EXPECT_EQ(open.table[1].has_value(), c.stays_open);
    EXPECT_EQ(on_disk(), "");
  }
}

// A block that meets a full disk is cut back to the whole records that fit, in order: written
// again record by record, wherever the block is written (the write after it, a sync, the end of
// gathering, the close), and never a part of a record. Only the close, which cannot fail, does
// not report it.
TEST_F(RecordBlocksTest, AFailedBlockKeepsEveryWholeRecordThatFits) {
  const struct {
    const char* what;
    std::function<void(files::OpenFiles&)> act;
    int error;
  } cases[] = {
      {"the next write", [this](files::OpenFiles&) { write(21, record(21)); }, 61},
      {"sync", [](files::OpenFiles& f) { files::sync_file(f, 1); }, 61},
      {"end of gathering", [](files::OpenFiles& f) { files::stop_gathering_writes(f, 1); }, 61},
      {"close", [](files::OpenFiles& f) { files::close_file(f, 1); }, 0},
  };
  for (const auto& c : cases) {
    for (const files::FileGrowth growth :
         {files::FileGrowth::kWholeUnits, files::FileGrowth::kLastRecord}) {
      const bool units = growth == files::FileGrowth::kWholeUnits;
      SCOPED_TRACE(std::string(c.what) + (units ? ", whole units" : ", last record"));
      open_gathering(20 * kLength, growth);
      for (int k = 1; k <= 20; ++k) write(k, record(k));
      // Room for one unit: twelve records of 10 bytes, the thirteenth would pass it.
      faulty.fill_up_at(128, files::Fault::kDiskFull);
      EXPECT_EQ(error_of([&] { c.act(open); }), c.error);
      std::string kept;
      for (int k = 1; k <= 12; ++k) kept += record(k);
      // In whole units the last holds zeros behind the twelfth record; with the last record,
      // nothing.
      EXPECT_EQ(on_disk(), units ? kept + std::string(8, '\0') : kept);
    }
  }
}

// The end of a gathered file: what is gathered and the last records in one write. Where that
// write fails, the file holds every whole gathered record that fits and none of the last ones, so
// that it never ends with them while a record before them is missing.
TEST_F(RecordBlocksTest, TheLastRecordsFollowEveryGatheredRecordOrAreLeftOut) {
  const std::string last = "LAST ONE!!LAST TWO!!";
  const struct {
    const char* what;
    int gathered;                  // records written and gathered before the end
    std::optional<uint64_t> room;  // bytes the file may grow to; empty: plenty
    int failing_write;             // 0: none; else the write from the end on that fails
    bool from_then_on;             // and every write after it
    int error;
    int kept;       // gathered records in the file
    bool has_last;  // the last records behind them
    int writes;     // writes from the end on that reached the file
  } cases[] = {
      {"plenty of room", 7, std::nullopt, 0, false, 0, 7, true, 1},
      {"nothing gathered", 0, std::nullopt, 0, false, 0, 0, true, 1},
      {"room for the records alone", 7, 70, 0, false, 61, 7, false, 1},
      {"room for five records", 7, 55, 0, false, 61, 5, false, 5},
      {"no room at all", 7, 0, 0, false, 61, 0, false, 0},
      {"nothing gathered, no room", 0, 0, 0, false, 61, 0, false, 0},
      {"the one write fails once", 7, std::nullopt, 1, false, 72, 7, false, 1},
      {"every write fails", 7, std::nullopt, 1, true, 72, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_gathering(100 * kLength, files::FileGrowth::kLastRecord);
    std::string records;
    for (int k = 1; k <= c.gathered; ++k) {
      write(k, record(k));
      records += record(k);
    }
    if (c.room) faulty.fill_up_at(*c.room, files::Fault::kDiskFull);
    if (c.failing_write > 0) {
      faulty.fail(files::FsOperation::kWrite, c.failing_write, files::Fault::kMediaError,
                  c.from_then_on);
    }
    const int writes_before = writes();
    EXPECT_EQ(error_of([&] { files::stop_gathering_writes_with(open, 1, c.gathered + 1, last); }),
              c.error);
    EXPECT_EQ(on_disk(), records.substr(0, c.kept * kLength) + (c.has_last ? last : ""));
    EXPECT_EQ(writes() - writes_before, c.writes);
  }
  EXPECT_THROW(files::stop_gathering_writes_with(open, 1, 1, "short"), std::invalid_argument);
}

// A record the file does not wholly hold reads as zeros, or is refused where a copy must not take
// zeros for a record; the same read ahead, read whole or read at once.
TEST_F(RecordBlocksTest, ARecordThatTheFileDoesNotWhollyHoldIsRefusedWhereItMustBeThere) {
  enum class How { kAtOnce, kReadAhead, kWhole };
  for (How how : {How::kAtOnce, How::kReadAhead, How::kWhole}) {
    SCOPED_TRACE(static_cast<int>(how));
    files::close_all(open);
    drives.write_file('B', "DATA.DTA", record(1) + record(2) + "3half");
    files::open_record(open, 1, "B:DATA.DTA", kLength);
    if (how == How::kReadAhead) files::read_ahead(open, 1, 10 * kLength);
    if (how == How::kWhole) files::read_whole_file(open, 1, 10 * kLength);
    EXPECT_EQ(files::peek_stored_record(open, 1, 2), record(2));
    EXPECT_EQ(files::peek_record(open, 1, 3), "3half" + std::string(5, '\0'));
    for (int k : {3, 4, 3276}) {
      EXPECT_EQ(error_of([&] { files::peek_stored_record(open, 1, k); }), errors::kInputPastEnd)
          << k;
    }
    EXPECT_EQ(error_of([&] { files::peek_stored_record(open, 1, 0); }), errors::kBadRecordNumber);
    EXPECT_EQ(files::peek_stored_record(open, 1, 1), record(1));
  }
}

}  // namespace
