// SPDX-License-Identifier: MIT
#pragma once
// The layouts of a database's three files: NAME.HDR (field names and widths, text lines),
// NAME.DTA (records of the N values and a carriage return) and NAME.INX (the index keys and the
// four-digit data record number of each record in presentation order), the end markers and the
// deleted mark.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace database {

constexpr char kEndMarkerChar = '\\';
constexpr char kDeletedChar = '/';
constexpr char kCarriageReturn = 13;

// The extensions of the three files, with their point.
constexpr std::string_view kHeaderExtension = ".HDR";
constexpr std::string_view kDataExtension = ".DTA";
constexpr std::string_view kIndexExtension = ".INX";

// The header file's text: name, line end, width, line end, for every field (no byte 26).
std::string header_file_text(const FieldList& fields);

// A value padded with blanks (or cut) to `width`.
std::string fit_to_width(std::string_view value, int width);
// The data record of the values: each fitted to its width, then a carriage return.
std::string build_data_record(const FieldList& fields, const std::vector<std::string>& values);
// The N values of a record of R bytes, by the field widths.
std::vector<std::string> split_data_record(const FieldList& fields, std::string_view record);

// The first two characters of a value; a one-character value gets a blank after it.
std::string index_key(std::string_view value);
// The index keys of the values and the data record number as four digits (5 -> 0005).
std::string build_index_entry(const std::vector<std::string>& values, int data_record_number);
// The last four characters as a number (by text to number).
float index_entry_record_number(std::string_view entry);

// "\" then R-2 blanks then a carriage return.
std::string data_end_marker(int record_length);
// "\" then X-1 blanks.
std::string index_end_marker(int entry_length);
// The first byte is "\".
bool is_end_marker(std::string_view record_or_entry);
// Field 1 is "/" in every one of its positions.
bool is_deleted_record(std::string_view field_one_value);

}  // namespace database
