// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/disk_actions.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace {

using console::number_item;
using console::text_item;
using testing_support::DriveFixture;
using testing_support::error_of;

// Checks record files by comparing two things that change at different times: the record buffer in
// memory and the bytes of B:DATA.DTA. Reading a record fills the buffer from disk, writing items,
// putting characters or setting a bound field changes just the buffer, and write_record carries
// the buffer to disk. The fixture opens the file as number 1 with the bytes and record length a
// test chooses. Refusals are compared as error numbers, where 0 stands for a call that went
// through.
class RecordFilesTest : public ::testing::Test {
 protected:
  // Opens B:DATA.DTA (holding `bytes`) as record file 1 of length `length`.
  void open_with(std::string_view bytes, int length) {
    drives.write_file('B', "DATA.DTA", bytes);
    files::open_record(open, 1, "B:DATA.DTA", length);
  }
  std::string buffer() const { return open.table[1]->record.buffer; }
  std::string on_disk() const { return drives.read_file('B', "DATA.DTA"); }

  // The table below is built from drives, so drives has to stay declared first; it is then also
  // destroyed last.
  DriveFixture drives;
  files::OpenFiles open = drives.open_files(files::real_file_system());
};

TEST_F(RecordFilesTest, ReadRecordCopiesRecordKAndZerosPastTheEnd) {
  open_with("AAAAAAAAAABBBBB", 10);
  files::read_record(open, 1, 2);
  EXPECT_EQ(buffer(), std::string("BBBBB") + std::string(5, '\0'));
  // Record 3 would start at byte (3 - 1) x 10 = 20, wholly past the end. That is no error: the
  // buffer becomes ten zeros, with nothing left of record 2, and the record number still moves to
  // 3.
  files::read_record(open, 1, 3);
  EXPECT_EQ(buffer(), std::string(10, '\0'));
  EXPECT_EQ(open.table[1]->record.record_number, 3);
  files::read_record(open, 1, 1);
  EXPECT_EQ(buffer(), "AAAAAAAAAA");
  EXPECT_EQ(on_disk().size(), 15u);  // reading changes nothing
}

// A record file opened to be read serves a write-protected drive; it is never written, cut or made
// longer. A missing one is created empty where the drive allows it.
TEST(RecordFileToRead, AnExistingFileIsOnlyReadAMissingOneIsCreated) {
  const struct {
    const char* what;
    bool exists;
    bool write_protected;
    int open_error;
  } cases[] = {
      {"existing file", true, false, 0},
      {"existing file, write-protected drive", true, true, 0},
      {"missing file", false, false, 0},
      {"missing file, write-protected drive", false, true, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriveFixture drives;
    if (c.exists) drives.write_file('B', "DATA.DTA", "AAAAAAAAAABBBBB");
    files::FaultyFileSystem faulty(files::real_file_system());
    if (c.write_protected) faulty.write_protect(drives.folder('B'));
    files::OpenFiles open = drives.open_files(faulty);
    ASSERT_EQ(error_of([&] { files::open_record_to_read(open, 1, "B:DATA.DTA", 10); }),
              c.open_error);
    if (c.open_error != 0) {
      EXPECT_FALSE(drives.file_exists('B', "DATA.DTA"));
      continue;
    }
    files::read_record(open, 1, 2);
    EXPECT_EQ(open.table[1]->record.buffer,
              c.exists ? std::string("BBBBB") + std::string(5, '\0') : std::string(10, '\0'));
    // Error 54 refuses the write, the cut and the new length because of how the file was opened,
    // with or without write protection, and a refusal leaves the file open.
    if (c.exists) {
      EXPECT_EQ(error_of([&] { files::write_record(open, 1, 1); }), 54);
      EXPECT_EQ(error_of([&] { files::cut_file(open, 1, 0); }), 54);
      EXPECT_EQ(error_of([&] { files::set_file_length(open, 1, 100); }), 54);
      EXPECT_TRUE(open.table[1].has_value());
    }
    // Closing comes first so that the comparison also covers anything a close might add: the 15
    // bytes must come back without padding, and a created file stays empty.
    files::close_all(open);
    EXPECT_EQ(drives.read_file('B', "DATA.DTA"), c.exists ? "AAAAAAAAAABBBBB" : "");
  }
}

TEST_F(RecordFilesTest, RecordNumberChecks) {
  open_with("", 1024);
  // The number is rounded first and then checked. 0.4 becomes 0 and gives 63, while -0.5 becomes
  // -1 and gives 5. 32767.5 becomes 32768, which no longer fits a signed 16-bit integer, so it
  // gives 6, as -40000 does; 8193 fits but lies past the limit of 8388608 bytes and gives 5.
  const struct {
    float record_number;
    int error;
  } cases[] = {
      {0, 63},   {0.4F, 63}, {-1, 5},       {-0.5F, 5},  {8193, 5},  // 8192 x 1024 bytes
      {8192, 0}, {1, 0},     {32767.5F, 6}, {-40000, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { files::read_record(open, 1, c.record_number); }), c.error)
        << c.record_number;
  }
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, 0); }), 63);
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, -2); }), 5);
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, 8193); }), 5);
  EXPECT_EQ(on_disk(), "");
}

TEST_F(RecordFilesTest, RecordNumbersAreRoundedHalvesAwayFromZero) {
  open_with("AAAAAAAAAABBBBBBBBBBCCCCCCCCCC", 10);
  // 2.5 goes to 3, bytes 20-29. Rounding halves to the even number would give 2 and the row of Bs.
  files::read_record(open, 1, 2.5F);
  EXPECT_EQ(buffer(), "CCCCCCCCCC");
  files::read_record(open, 1, 1.49F);
  EXPECT_EQ(buffer(), "AAAAAAAAAA");
}

TEST_F(RecordFilesTest, RecordOperationsNeedARecordFile) {
  drives.write_file('B', "IN.TXT", "x");
  files::open_input(open, 2, "B:IN.TXT");
  files::open_output(open, 3, "B:OUT.TXT");
  // Both numbers are open, one for input and one for output, so the error is 54 for the wrong mode
  // and not the 52 that a closed number gives.
  for (int number : {2, 3}) {
    EXPECT_EQ(error_of([&] { files::read_record(open, number, 1); }), 54) << number;
    EXPECT_EQ(error_of([&] { files::write_record(open, number, 1); }), 54) << number;
    EXPECT_EQ(error_of([&] { files::bind_fields(open, number, {1}); }), 54) << number;
  }
}

TEST_F(RecordFilesTest, WriteRecordGrowsTheFileToTheEndOfTheUnit) {
  open_with("", 10);
  files::write_items(open, 1, {text_item("0123456789")});
  files::write_record(open, 1, 1);
  std::string expected = "0123456789" + std::string(118, '\0');
  EXPECT_EQ(on_disk(), expected);
  EXPECT_EQ(open.table[1]->record.buffer_position, 0);
  EXPECT_EQ(buffer(), "0123456789");  // the buffer keeps its content

  // The record ends at byte 130, past the 128 on disk, so the file grows to 256. The buffer still
  // holds the digits of record 1, which is why no new items are written before this call.
  files::write_record(open, 1, 13);  // bytes 120-129: into the second unit
  expected.resize(256, '\0');
  expected.replace(120, 10, "0123456789");
  EXPECT_EQ(on_disk(), expected);

  files::write_items(open, 1, {text_item("abcdefghij")});
  files::write_record(open, 1, 2);  // inside the file: the length stays
  expected.replace(10, 10, "abcdefghij");
  EXPECT_EQ(on_disk(), expected);

  files::write_record(open, 1, 40);  // far beyond the end: zeros in between
  // Record 40 covers bytes 390-399, and 400 rounds up to 4 x 128 = 512.
  EXPECT_EQ(on_disk().size(), 512u);
  EXPECT_EQ(on_disk().substr(390, 10), "abcdefghij");
  EXPECT_EQ(on_disk().substr(256, 134), std::string(134, '\0'));
  EXPECT_EQ(open.table[1]->record.record_number, 40);
}

TEST_F(RecordFilesTest, AFileOfAnotherLengthIsOnlyGrownWhenTheRecordPassesItsEnd) {
  open_with("123456789012345", 10);
  files::write_items(open, 1, {text_item("abcdefghij")});
  files::write_record(open, 1, 1);
  EXPECT_EQ(on_disk(), "abcdefghij12345");
  // Record 1 ended at byte 10, inside the 15, so the odd length was kept. Record 2 ends at byte
  // 20, so now the file grows to a whole unit: 20 bytes of data and 108 zeros.
  files::write_record(open, 1, 2);
  EXPECT_EQ(on_disk(), "abcdefghijabcdefghij" + std::string(108, '\0'));
}

TEST_F(RecordFilesTest, TheBufferRefusesTheByteAtPositionR) {
  open_with("", 10);
  files::write_items(open, 1, {text_item("ABCDEFGHIJ")});
  EXPECT_EQ(error_of([&] { files::write_items(open, 1, {text_item("K")}); }), 50);
  EXPECT_EQ(open.table[1]->record.buffer_position, 10);
  EXPECT_EQ(buffer(), "ABCDEFGHIJ");
  files::write_record(open, 1, 1);
  files::read_record(open, 1, 1);

  // Within one write: the bytes before the eleventh are stored.
  EXPECT_EQ(error_of([&] {
              // xyz takes three bytes and leaves seven for the number, whose text starts with a
              // blank; that blank and 1.2345 fill the record before the refusal.
              files::write_items(open, 1, {text_item("xyz"), number_item(12345678)});
            }),
            50);
  EXPECT_EQ(buffer(), "xyz 1.2345");
  EXPECT_EQ(open.table[1]->record.buffer_position, 10);
}

// Putting characters into the buffer is writing one text item: from the buffer position, the
// bytes before position R stored, the first past it refused; the buffer itself reads back as it
// stands.
TEST_F(RecordFilesTest, PutCharactersIsWritingOneTextItem) {
  const struct {
    const char* what;
    std::vector<std::string> puts;
    int error;
    std::string buffer;
    int position;
  } cases[] = {
      {"whole record", {"ABCDEFGHIJ"}, 0, "ABCDEFGHIJ", 10},
      {"in two pieces", {"ABC", "DEFG"}, 0, std::string("ABCDEFG") + std::string(3, '\0'), 7},
      {"past R", {"ABCDEFGH", "IJKL"}, 50, "ABCDEFGHIJ", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool as_items : {false, true}) {
      files::close_all(open);
      open_with("", 10);
      // One error_of wraps all puts of a case, so a refusal ends the loop. In the last case IJ of
      // the second piece is stored before K is refused.
      const int error = error_of([&] {
        for (const std::string& bytes : c.puts) {
          if (as_items) {
            files::write_items(open, 1, {text_item(bytes)});
          } else {
            files::put_characters(open, 1, bytes);
          }
        }
      });
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(files::record_buffer(open, 1), c.buffer);
      EXPECT_EQ(open.table[1]->record.buffer_position, c.position);
    }
  }
  drives.write_file('B', "TEXT.TXT", "x");
  files::open_input(open, 2, "B:TEXT.TXT");
  EXPECT_EQ(error_of([&] { files::put_characters(open, 2, "x"); }), 54);
  EXPECT_EQ(error_of([&] { files::record_buffer(open, 2); }), 54);
}

TEST_F(RecordFilesTest, ReadCharactersTakesTheBufferFromItsPosition) {
  open_with("ABCDEFGHIJ", 10);
  files::read_record(open, 1, 1);
  EXPECT_EQ(files::read_characters(open, 1, 4), "ABCD");
  EXPECT_EQ(files::read_characters(open, 1, 6), "EFGHIJ");
  EXPECT_EQ(files::read_characters(open, 1, 0), "");
  EXPECT_EQ(error_of([&] { files::read_characters(open, 1, 1); }), 50);
  files::read_record(open, 1, 1);
  // Asking for 11 of 10 bytes is refused as a whole: the position stays at 0, as the full read
  // after it shows.
  EXPECT_EQ(error_of([&] { files::read_characters(open, 1, 11); }), 50);
  EXPECT_EQ(files::read_characters(open, 1, 10), "ABCDEFGHIJ");
}

TEST_F(RecordFilesTest, BoundFieldsShowTheBufferAndFillIt) {
  open_with("ABCDEFGHIJ0123456789", 10);
  // The widths are laid end to end: bytes 0-2, an empty field at 3, then bytes 3-7, with bytes 8-9
  // left unbound. A field shows what the buffer holds when asked, so one binding serves both
  // records.
  const std::vector<files::BoundField> fields = files::bind_fields(open, 1, {3, 0, 5});
  ASSERT_EQ(fields.size(), 3u);
  files::read_record(open, 1, 1);
  EXPECT_EQ(files::bound_text(open, fields[0]), "ABC");
  EXPECT_EQ(files::bound_text(open, fields[1]), "");
  EXPECT_EQ(files::bound_text(open, fields[2]), "DEFGH");
  files::read_record(open, 1, 2);
  EXPECT_EQ(files::bound_text(open, fields[2]), "34567");

  files::set_left_justified(open, fields[0], "X");
  files::set_right_justified(open, fields[2], "YZ");
  EXPECT_EQ(buffer(), "X     YZ89");
  files::write_record(open, 1, 1);
  EXPECT_EQ(on_disk(), "X     YZ890123456789");
}

TEST_F(RecordFilesTest, BindFieldsChecksWidths) {
  open_with("", 10);
  EXPECT_EQ(files::bind_fields(open, 1, {4, 6}).size(), 2u);
  EXPECT_EQ(error_of([&] { files::bind_fields(open, 1, {4, 7}); }), 50);
  EXPECT_EQ(error_of([&] { files::bind_fields(open, 1, {11}); }), 50);
  EXPECT_EQ(error_of([&] { files::bind_fields(open, 1, {2, -1}); }), 5);
}

TEST_F(RecordFilesTest, SetJustifiedOnAFieldOfWidth5) {
  open_with("", 5);
  const files::BoundField field = files::bind_fields(open, 1, {5})[0];
  // Text that is too long loses its end in both directions, so right-justifying ABCDEFG gives
  // ABCDE and not CDEFG. Empty text blanks the whole field.
  const struct {
    const char* text;
    const char* left;
    const char* right;
  } cases[] = {
      {"ABC", "ABC  ", "  ABC"},
      {"ABCDEFG", "ABCDE", "ABCDE"},
      {"ABCDE", "ABCDE", "ABCDE"},
      {"", "     ", "     "},
  };
  for (const auto& c : cases) {
    files::set_left_justified(open, field, c.text);
    EXPECT_EQ(files::bound_text(open, field), c.left) << c.text;
    files::set_right_justified(open, field, c.text);
    EXPECT_EQ(files::bound_text(open, field), c.right) << c.text;
  }
}

TEST(SetRightJustified, APlainVariableKeepsItsLength) {
  // The variable's present length plays the part of the field width: ABC gets two blanks in front
  // in 12345, and an empty variable has no room.
  const struct {
    const char* variable;
    const char* text;
    const char* result;
  } cases[] = {
      {"12345", "ABC", "  ABC"},
      {"12345", "ABCDEFG", "ABCDE"},
      {"", "ABC", ""},
      {"XY", "", "  "},
  };
  for (const auto& c : cases) {
    std::string variable = c.variable;
    files::set_right_justified(variable, c.text);
    EXPECT_EQ(variable, c.result) << c.variable << " / " << c.text;
  }
}

TEST_F(RecordFilesTest, ABindingOfAClosedFileIsRefused) {
  open_with("", 10);
  const files::BoundField field = files::bind_fields(open, 1, {10})[0];
  files::close_file(open, 1);
  EXPECT_EQ(error_of([&] { files::bound_text(open, field); }), 52);
  // The number is open again, so the refusal is no longer 52: the field spans 10 bytes and the
  // record now has 4, which gives 54.
  files::open_record(open, 1, "B:DATA.DTA", 4);  // reopened shorter: the range lies outside
  EXPECT_EQ(error_of([&] { files::set_left_justified(open, field, "X"); }), 54);
}

}  // namespace
