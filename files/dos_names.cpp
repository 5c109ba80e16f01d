// SPDX-License-Identifier: MIT
#include "files/dos_names.h"

#include <cstddef>

namespace files {

namespace {

// Splits names into a base and an extension and compares them the DOS way, as blank-padded fields
// of 8 and 3 characters. Typed names go through split_dos_name, which may shorten them; names
// found in a folder go through stored_dos_name, which uses the same splitter but refuses whatever
// would not come back unchanged. The resulting pairs are what dos_pattern_matches compares, one
// field at a time.
constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool usable_character(unsigned char c, bool wildcards) {
  // The byte arrives unsigned, so codes from 128 up pass this test and are accepted. A point is
  // not in the list below, because split_dos_name counts points itself.
  if (c < 33 || c == 127) return false;
  if (wildcards && (c == '*' || c == '?')) return true;
  return std::string_view("\"*+,/:;<=>?[\\]|").find(static_cast<char>(c)) == std::string_view::npos;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A field padded with blanks to `length`, "*" turned into "?" up to the end.
std::string pattern_field(std::string_view text, std::size_t length) {
  std::string field;
  for (char c : text) {
    if (field.size() == length) break;
    if (c == '*') {
      field.resize(length, '?');
      break;
    }
    field.push_back(c);
  }
  field.resize(length, ' ');
  return field;
}

bool field_matches(std::string_view pattern, std::string_view name, std::size_t length) {
  const std::string wanted = pattern_field(pattern, length);
  std::string have(name.substr(0, length));
  // Padding the name to the same length lets "?" match a missing character, so "AB?" matches "AB",
  // and keeps the loop's index within both strings.
  have.resize(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    if (wanted[i] != '?' && upper(wanted[i]) != upper(have[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<DosName> split_dos_name(std::string_view name, bool wildcards) {
  std::size_t points = 0;
  for (char c : name) {
    if (c == '.') {
      ++points;
    } else if (!usable_character(static_cast<unsigned char>(c), wildcards)) {
      return std::nullopt;
    }
  }
  if (points > 1) return std::nullopt;
  DosName result;
  const std::size_t point = name.find('.');
  if (point == std::string_view::npos) {
    if (name.empty()) return std::nullopt;
    // Without a point the name is cut by position: "LONGFILENAME" gives base "LONGFILE" and
    // extension "NAM", and the last "E" is dropped.
    result.base = std::string(name.substr(0, kBaseLength));
    if (name.size() > kBaseLength) {
      result.extension = std::string(name.substr(kBaseLength, kExtensionLength));
    }
    return result;
  }
  const std::string_view base = name.substr(0, point);
  if (base.empty() || base.size() > kBaseLength) return std::nullopt;
  result.base = std::string(base);
  // A point at the very end is accepted and gives an empty extension, since substr may start at
  // the end of the text.
  result.extension = std::string(name.substr(point + 1, kExtensionLength));
  return result;
}

std::optional<DosName> stored_dos_name(std::string_view stored) {
  const std::size_t point = stored.find('.');
  // With no point, the count is npos and the base is the whole name.
  const std::string_view base = stored.substr(0, point);
  const std::string_view extension =
      point == std::string_view::npos ? std::string_view() : stored.substr(point + 1);
  if (base.empty() || base.size() > kBaseLength) return std::nullopt;
  // Stricter than for typed names: "A." and "A.TEXT" are refused here, though split_dos_name would
  // take them as "A" and "A.TEX".
  if (point != std::string_view::npos &&
      (extension.empty() || extension.size() > kExtensionLength)) {
    return std::nullopt;
  }
  std::optional<DosName> split = split_dos_name(stored);
  if (!split || split->base != base || split->extension != extension) return std::nullopt;
  return split;
}

bool dos_pattern_matches(const DosName& pattern, const DosName& name) {
  // Both fields must match, so the pattern "*" alone, whose extension is blank, matches "README"
  // but not "README.TXT".
  return field_matches(pattern.base, name.base, kBaseLength) &&
         field_matches(pattern.extension, name.extension, kExtensionLength);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace files
