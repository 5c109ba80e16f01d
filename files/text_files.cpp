// SPDX-License-Identifier: MIT
// Text files: items written to output files (in whole units) or into record buffers, and the
// reading of input files up to the end of the data.

#include <algorithm>
#include <string>

#include "console/print_items.h"
#include "errors/failure.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "files/open_file_access.h"
#include "files/open_files.h"

namespace files {

namespace {

constexpr char kEndOfText = 26;
// The longest text a read line or a read item gives; a longer line comes in parts, a longer text
// item is cut. Reading holds this much and one read-ahead window, whatever the file holds.
constexpr size_t kLineLimit = 255;
constexpr size_t kReadAhead = 8 * kUnitBytes;

// The bytes of print items as a text file or record buffer takes them.
class ByteTarget : public console::ItemTarget {
 public:
  explicit ByteTarget(int column) : column_(column) {}
  int column() const override { return column_; }
  void put(std::string_view text) override {
    bytes.append(text);
    column_ += static_cast<int>(text.size());
  }
  void line_end() override {
    bytes.append("\r\n");
    column_ = 0;
  }
  std::string bytes;

 private:
  int column_;
};

// The bytes of the items, the next-zone separator counted from `column` (characters since the
// last line end); `column` is brought up to date. No items at all are a line end, as on the
// screen.
std::string item_bytes(std::initializer_list<console::PrintItem> items, int& column) {
  ByteTarget target(column);
  console::render_items(items, target, console::kFileLines);
  column = target.column();
  return std::move(target.bytes);
}

// Appends to an output file: every complete unit and the partial last one (padded with bytes
// 26) are written in one call, so the file always holds all data written so far, ends in a
// byte 26 when the data does not fill its last unit, and has a length that is a multiple of 128.
void append_to_output(OpenFiles& files, int number, OpenFile& file, std::string_view bytes) {
  std::string units = file.output.pending;
  units.append(bytes);
  const size_t whole = units.size() / kUnitBytes * kUnitBytes;
  std::string rest = units.substr(whole);
  units.resize((units.size() + kUnitBytes - 1) / kUnitBytes * kUnitBytes, kEndOfText);
  if (const int status = files.fs->write(file.handle, file.output.position, units); status != 0) {
    raise_file_error(files, number, status);
  }
  file.output.position += whole;
  file.output.pending = std::move(rest);
}

// The byte at `offset` of an input file, or -1 at the end of the data (where a byte 26 met for
// the first time becomes the end).
int byte_at(OpenFiles& files, OpenFile& file, uint64_t offset) {
  if (offset >= file.input.end_of_data) return -1;
  if (offset < file.input.window_start ||
      offset >= file.input.window_start + file.input.window.size()) {
    // No more than the file held at opening: a read past its end would cost a call of its own.
    std::string chunk;
    const auto count =
        static_cast<size_t>(std::min<uint64_t>(kReadAhead, file.input.end_of_data - offset));
    check_disk(files.fs->read(file.handle, offset, count, &chunk));
    file.input.window_start = offset;
    file.input.window = std::move(chunk);
    if (file.input.window.empty()) {
      file.input.end_of_data = offset;  // the file is shorter than it was at opening
      return -1;
    }
  }
  const auto byte = static_cast<unsigned char>(file.input.window[offset - file.input.window_start]);
  if (byte == kEndOfText) {
    file.input.end_of_data = offset;
    return -1;
  }
  return byte;
}

// The input file `number`: 52 when not open, `wrong_mode` for an output file, 54 for a record
// file.
OpenFile& input_file(OpenFiles& files, int number, int wrong_mode) {
  OpenFile& file = open_file(files, number);
  if (file.mode == FileMode::kOutput) errors::raise_error(wrong_mode);
  if (file.mode == FileMode::kRecord) errors::raise_error(errors::kBadFileMode);
  return file;
}

struct Reader {
  OpenFiles& files;
  OpenFile& file;

  int peek() { return byte_at(files, file, file.input.position); }
  int take() {
    const int byte = peek();
    if (byte >= 0) ++file.input.position;
    return byte;
  }
  void skip_blanks() {
    while (peek() == ' ') ++file.input.position;
  }
  // A 13 with the 10 that directly follows it.
  void take_line_end() {
    take();
    if (peek() == '\n') take();
  }
  // After an item: blanks, then one comma or one line end.
  void take_separator() {
    skip_blanks();
    if (peek() == ',') {
      take();
    } else if (peek() == '\r') {
      take_line_end();
    }
  }
};

// Runs one read of a text file; when it fails half way (a disk that stops answering while the
// next bytes are fetched), the file is put back where the read began, so that the read done
// again takes the same bytes.
template <class Read>
auto whole_read(OpenFiles& files, int number, Read&& read) -> decltype(read()) {
  const uint64_t start = open_file(files, number).input.position;
  try {
    return read();
  } catch (const errors::Failure&) {
    if (files.table[number]) files.table[number]->input.position = start;
    throw;
  }
}

}  // namespace

std::string output_file_bytes(std::string_view data) {
  std::string bytes(data);
  bytes.resize((data.size() / kUnitBytes + 1) * kUnitBytes, kEndOfText);
  return bytes;
}

void write_items(OpenFiles& files, int number, std::initializer_list<console::PrintItem> items) {
  OpenFile& file = open_file(files, number);
  if (file.mode == FileMode::kInput) errors::raise_error(errors::kBadFileMode);
  if (file.mode == FileMode::kOutput) {
    int column = file.output.column;
    const std::string bytes = item_bytes(items, column);
    if (bytes.empty()) return;
    append_to_output(files, number, file, bytes);
    file.output.column = column;
    return;
  }
  int column = file.record.buffer_position;
  const std::string bytes = item_bytes(items, column);
  // The bytes that fit are stored; the first that does not is refused.
  const size_t room = static_cast<size_t>(file.record.record_length - file.record.buffer_position);
  const size_t stored = std::min(bytes.size(), room);
  file.record.buffer.replace(static_cast<size_t>(file.record.buffer_position), stored, bytes, 0,
                             stored);
  file.record.buffer_position += static_cast<int>(stored);
  if (stored < bytes.size()) errors::raise_error(errors::kRecordBufferOverflow);
}

bool end_of_file(OpenFiles& files, int number) {
  OpenFile& file = open_file(files, number);
  if (file.mode == FileMode::kOutput) errors::raise_error(errors::kBadFileMode);
  if (file.mode == FileMode::kRecord) return false;
  return byte_at(files, file, file.input.position) < 0;
}

std::string read_line(OpenFiles& files, int number) {
  return whole_read(files, number, [&]() -> std::string {
    Reader in{files, input_file(files, number, errors::kInputPastEnd)};
    if (in.peek() < 0) errors::raise_error(errors::kInputPastEnd);
    std::string line;
    for (;;) {
      const int byte = in.peek();
      if (byte < 0) break;
      if (byte == '\r') {
        in.take_line_end();
        break;
      }
      if (line.size() == kLineLimit) break;
      in.take();
      if (byte != 0) line.push_back(static_cast<char>(byte));
    }
    return line;
  });
}

std::string read_item_text(OpenFiles& files, int number) {
  return whole_read(files, number, [&]() -> std::string {
    Reader in{files, input_file(files, number, errors::kInputPastEnd)};
    in.skip_blanks();
    if (in.peek() < 0) errors::raise_error(errors::kInputPastEnd);
    std::string text;
    if (in.peek() == '"') {
      in.take();
      for (int byte = in.take(); byte >= 0 && byte != '"'; byte = in.take()) {
        if (text.size() < kLineLimit) text.push_back(static_cast<char>(byte));
      }
    } else {
      // Trailing blanks go, unless the item goes on past the cut with more than blanks.
      bool cut_before_its_end = false;
      for (int byte = in.peek(); byte >= 0 && byte != ',' && byte != '\r'; byte = in.peek()) {
        in.take();
        if (text.size() < kLineLimit) {
          text.push_back(static_cast<char>(byte));
        } else if (byte != ' ') {
          cut_before_its_end = true;
        }
      }
      if (!cut_before_its_end) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
      }
    }
    in.take_separator();
    return text;
  });
}

float read_item_number(OpenFiles& files, int number) {
  return whole_read(files, number, [&]() -> float {
    Reader in{files, input_file(files, number, errors::kInputPastEnd)};
    in.skip_blanks();
    if (in.peek() < 0) errors::raise_error(errors::kInputPastEnd);
    NumberScan scan;
    for (int byte = in.peek(); byte >= 0 && byte != ' ' && byte != ',' && byte != '\r';
         byte = in.peek()) {
      scan_number_character(scan, static_cast<char>(in.take()));
    }
    in.take_separator();
    return scanned_number(scan);
  });
}

std::string read_characters(OpenFiles& files, int number, int count) {
  if (count < 0) errors::raise_error(errors::kIllegalFunctionCall);
  OpenFile& file = open_file(files, number);
  const auto n = static_cast<size_t>(count);
  if (file.mode == FileMode::kRecord) {
    if (static_cast<size_t>(file.record.buffer_position) + n >
        static_cast<size_t>(file.record.record_length)) {
      errors::raise_error(errors::kRecordBufferOverflow);
    }
    std::string text =
        file.record.buffer.substr(static_cast<size_t>(file.record.buffer_position), n);
    file.record.buffer_position += count;
    return text;
  }
  return whole_read(files, number, [&] {
    Reader in{files, input_file(files, number, errors::kInputPastEnd)};
    std::string text;
    text.reserve(n);
    while (text.size() < n) {
      const int byte = in.take();
      text.push_back(byte < 0 ? kEndOfText : static_cast<char>(byte));
    }
    return text;
  });
}

}  // namespace files
