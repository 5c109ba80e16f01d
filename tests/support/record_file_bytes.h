// SPDX-License-Identifier: MIT
#pragma once
// Record files as the tests' models hold them: bytes, read and written a whole record at a time,
// as the file services lay them out.

#include <cstddef>
#include <string>

namespace testing_support {

// Record `position` (from 1) of `length` bytes; zeros past the end of the file.
inline std::string record_at(const std::string& file, int position, int length) {
  const size_t offset = static_cast<size_t>(position - 1) * static_cast<size_t>(length);
  std::string record = offset < file.size() ? file.substr(offset, length) : std::string();
  record.resize(static_cast<size_t>(length), '\0');
  return record;
}

// Writes `record` as record `position`; a write past the end grows the file with zeros to the end
// of the 128-byte unit holding the record's last byte.
inline void write_at(std::string& file, int position, const std::string& record) {
  constexpr size_t kUnit = 128;
  const size_t offset = static_cast<size_t>(position - 1) * record.size();
  std::string bytes = record;
  const size_t end = offset + bytes.size();
  if (end > file.size()) {
    bytes.resize((end + kUnit - 1) / kUnit * kUnit - offset, '\0');
    file.resize(offset + bytes.size(), '\0');
  }
  file.replace(offset, bytes.size(), bytes);
}

}  // namespace testing_support
