// SPDX-License-Identifier: MIT
#pragma once
// DOS 8.3 names: splitting typed names and patterns, recognising stored names, matching patterns.

#include <optional>
#include <string>
#include <string_view>

namespace files {

// A name without its drive: base 1-8 characters, extension 0-3.
struct DosName {
  std::string base;
  std::string extension;
};

// Splits a typed name (no drive prefix) in the safe form; empty when a DOS name could not hold it:
// a character below 33 or 127, one of "*+,/:;<=>?[\]| (except * and ? when `wildcards`), more than
// one point, an empty base, or a base of more than 8 characters before a point. An extension of
// more than 3 characters is cut to 3; a name of more than 8 characters without a point is taken
// as base (1-8) and extension (9-11), the rest ignored.
std::optional<DosName> split_dos_name(std::string_view name, bool wildcards = false);

// A folder entry's name when it is exactly a DOS name (base 1-8, extension 0-3 after a point,
// characters split_dos_name accepts); empty otherwise.
std::optional<DosName> stored_dos_name(std::string_view stored);

// Whether `name` matches `pattern` field by field as DOS does: "?" matches any character (also
// the padding of a shorter name), "*" fills the rest of its field with "?"; letters match without
// regard to case.
bool dos_pattern_matches(const DosName& pattern, const DosName& name);

// Texts equal when ASCII letters are folded to one case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace files
