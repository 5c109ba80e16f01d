// SPDX-License-Identifier: MIT
#include "database/formats.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/consistency.h"
#include "errors/failure.h"
#include "tests/support/numbered.h"

namespace database {
namespace {

// Checks the byte layout of data records, index entries, end markers and header text, and then how
// an index and a data file are judged together. A field list supplies the widths and both record
// lengths; the builders turn values into fixed-length pieces, and make_database joins these into
// two strings that stand for the files. The consistency tests damage those strings at computed
// offsets and look at the verdict, the end position and the problems found, so no file on disk is
// involved.
const std::string kCr(1, kCarriageReturn);

FieldList name_city_zip() {
  return make_field_list({"NAME", "CITY", "ZIP"}, {20, 15, 5});
}

TEST(RecordLengths, FollowTheFieldWidths) {
  FieldList header = name_city_zip();
  EXPECT_EQ(header.count, 3);
  // The widths plus one byte for the carriage return: 20 + 15 + 5 + 1 = 41.
  EXPECT_EQ(header.data_length, 41);
  // Two key characters for each field plus four digits, whatever the widths: 3 * 2 + 4 = 10.
  EXPECT_EQ(header.index_length, 10);
  // Record k begins at (k - 1) * R: record 2 at 41, entry 3 at 20.
  std::string data = build_data_record(header, {"SMITH", "SPRINGFIELD", "12345"}) +
                     build_data_record(header, {"JONES", "RIVERTON", "54321"});
  EXPECT_EQ(data.substr(41, 5), "JONES");
  std::string index = build_index_entry({"A", "B", "C"}, 1) +
                      build_index_entry({"D", "E", "F"}, 2) +
                      build_index_entry({"GH", "IJ", "KL"}, 3);
  EXPECT_EQ(index.substr(20, 2), "GH");

  FieldList one = make_field_list({"X"}, {1});
  EXPECT_EQ(one.data_length, 2);
  EXPECT_EQ(one.index_length, 6);
  // With no fields the fixed parts remain: the carriage return in a data record, the four digits
  // in an index entry.
  FieldList none = make_field_list({}, {});
  EXPECT_EQ(none.data_length, 1);
  EXPECT_EQ(none.index_length, 4);
  // Names and widths are paired by position, so lists of different length are refused.
  EXPECT_THROW(make_field_list({"X", "Y"}, {1}), std::invalid_argument);
}

TEST(DataRecord, HoldsEachValueAtItsWidthThenACarriageReturn) {
  FieldList header = name_city_zip();
  std::string record = build_data_record(header, {"SMITH", "SPRINGFIELD", "123456789"});
  ASSERT_EQ(record.size(), 41u);
  EXPECT_EQ(record, "SMITH" + std::string(15, ' ') + "SPRINGFIELD    " + "12345" + kCr);
  // Missing values are stored as blanks.
  EXPECT_EQ(build_data_record(header, {}), std::string(40, ' ') + kCr);

  std::vector<std::string> values = split_data_record(header, record);
  ASSERT_EQ(values.size(), 3u);
  // Splitting keeps the padding, so callers get each value at its full width; the carriage return
  // belongs to no value.
  EXPECT_EQ(values[0], "SMITH" + std::string(15, ' '));
  EXPECT_EQ(values[1], "SPRINGFIELD    ");
  EXPECT_EQ(values[2], "12345");
}

TEST(DataRecord, FitsValuesToTheirWidth) {
  EXPECT_EQ(fit_to_width("SMITH", 8), "SMITH   ");
  EXPECT_EQ(fit_to_width("SMITHSON", 5), "SMITH");
  EXPECT_EQ(fit_to_width("", 3), "   ");
  EXPECT_EQ(fit_to_width("X", 1), "X");
  EXPECT_EQ(fit_to_width("X", 0), "");
}

TEST(IndexEntry, HoldsTwoCharactersOfEachFieldAndFourDigits) {
  EXPECT_EQ(index_key("SMITH   "), "SM");
  EXPECT_EQ(index_key("X"), "X ");
  EXPECT_EQ(index_key(""), "  ");
  // "SM", "X " and "12", then 42 filled with zeros to "0042"; a one-character value still takes
  // two key places.
  EXPECT_EQ(build_index_entry({"SMITH   ", "X", "12345"}, 42), "SMX 120042");
  EXPECT_EQ(build_index_entry({"SMITH   ", "X", "12345"}, 1234), "SMX 121234");
  // No field list is passed here: the number of values alone sets the entry's length.
  EXPECT_EQ(build_index_entry({"AB"}, 5), "AB0005");
  EXPECT_EQ(build_index_entry({"AB"}, 123), "AB0123");
  EXPECT_EQ(build_index_entry({"AB"}, 9999), "AB9999");
}

TEST(IndexEntry, RefusesARecordNumberFourDigitsCannotHold) {
  // 9999 is the largest number that fits. A fifth digit would lengthen the entry and shift every
  // entry behind it, as entries are found by multiplying their length.
  for (int number : {10000, -1}) {
    try {
      build_index_entry({"AB"}, number);
      ADD_FAILURE() << number << " was accepted";
    } catch (const errors::Failure& failure) {
      EXPECT_EQ(failure.error_number, 6);
    }
  }
}

TEST(IndexEntry, RecordNumberIsTheLastFourCharactersAsANumber) {
  EXPECT_EQ(index_entry_record_number("SMX 120042"), 42);
  EXPECT_EQ(index_entry_record_number("SMX 121234"), 1234);
  EXPECT_EQ(index_entry_record_number("12345678"), 5678);  // keys that look like digits
  EXPECT_EQ(index_entry_record_number("AB  "), 0);         // no number
  // The last four characters are " 0 7"; without the blanks they read "07".
  EXPECT_EQ(index_entry_record_number("AB 0 7"), 7);       // blanks are ignored
  EXPECT_EQ(index_entry_record_number("42"), 42);          // shorter than four characters
}

TEST(EndMarkers, AreABackslashThenBlanks) {
  std::string data_marker = data_end_marker(300);
  ASSERT_EQ(data_marker.size(), 300u);
  EXPECT_EQ(data_marker, "\\" + std::string(298, ' ') + kCr);
  EXPECT_EQ(data_end_marker(41), "\\" + std::string(39, ' ') + kCr);
  // The shortest marker shown: the backslash and the carriage return leave no room for blanks.
  EXPECT_EQ(data_end_marker(2), "\\" + kCr);

  std::string index_marker = index_end_marker(10);
  // Unlike the data marker, the index marker has no carriage return, just as index entries have
  // none.
  EXPECT_EQ(index_marker, "\\" + std::string(9, ' '));

  EXPECT_TRUE(is_end_marker(data_marker));
  EXPECT_TRUE(is_end_marker(index_marker));
  EXPECT_TRUE(is_end_marker("\\anything"));  // the first byte alone decides
  EXPECT_FALSE(is_end_marker(" \\"));
  EXPECT_FALSE(is_end_marker(""));
}

// Every character has to be a slash, padding included, so a lone slash in a wider field is not a
// deletion. An empty field is not one either.
TEST(DeletedRecord, IsField1AllSlashes) {
  EXPECT_TRUE(is_deleted_record("/"));
  EXPECT_TRUE(is_deleted_record("////////"));
  EXPECT_FALSE(is_deleted_record("/       "));
  EXPECT_FALSE(is_deleted_record("//A"));
  EXPECT_FALSE(is_deleted_record(" ///"));
  EXPECT_FALSE(is_deleted_record("\\\\"));
  EXPECT_FALSE(is_deleted_record(""));
}

TEST(HeaderText, IsNameAndWidthLines) {
  EXPECT_EQ(header_file_text(name_city_zip()), "NAME\r\n20\r\nCITY\r\n15\r\nZIP\r\n5\r\n");
}

// A database of NAME 20, CITY 15, ZIP 5 with `records` stored in data order, an index that
// presents them in `order` (data record numbers), and the end markers behind.
struct Files {
  std::string index;
  std::string data;
};

// Numbers in `order` count from 1 and must name an existing row, and each row named there needs a
// value for every field, because neither is checked. Keys are taken from the fitted values, as
// they are stored.
Files make_database(const FieldList& header, const std::vector<std::vector<std::string>>& records,
                    const std::vector<int>& order) {
  Files files;
  for (const auto& values : records) files.data += build_data_record(header, values);
  files.data += data_end_marker(header.data_length);
  for (int number : order) {
    std::vector<std::string> fitted;
    for (int i = 0; i < header.count; ++i) {
      fitted.push_back(fit_to_width(records[number - 1][i], header.widths[i]));
    }
    files.index += build_index_entry(fitted, number);
  }
  files.index += index_end_marker(header.index_length);
  return files;
}

// The fixture is built anew for each test, so tests may damage `files` freely. `header` has to
// stay declared before `files`, whose initializer uses it. The third name is 21 slashes, cut to
// 20, so it fills its field and counts as deleted.
class ConsistencyTest : public ::testing::Test {
 protected:
  FieldList header = name_city_zip();
  Files files = make_database(header,
                              {{"SMITH", "SPRINGFIELD", "12345"},
                               {"ADAMS", "RIVERTON", "54321"},
                               {"/////////////////////", "LAKEWOOD", "11111"}},
                              {2, 3, 1});
  Consistency check() { return check_consistency(header, files.index, files.data); }
};

TEST_F(ConsistencyTest, AWellFormedDatabaseIsConsistent) {
  Consistency result = check();
  EXPECT_TRUE(result.consistent);
  // Positions count from 1: three entries, then the marker at 4.
  EXPECT_EQ(result.end_position, 4);
  EXPECT_TRUE(result.problems.empty());
}

TEST_F(ConsistencyTest, RecordsBehindTheEndMarkersAreNotRead) {
  files.index += "\\garbage!!" + std::string("ZZZZZZ9999");
  files.data += std::string(41, '\\');
  EXPECT_TRUE(check().consistent);
}

TEST_F(ConsistencyTest, AnIndexWithoutEndMarkerIsInconsistent) {
  files.index.resize(30);  // the three entries, no marker
  Consistency result = check();
  EXPECT_FALSE(result.consistent);
  // 0 says that no marker was found, as real positions begin at 1.
  EXPECT_EQ(result.end_position, 0);
  EXPECT_EQ(result.problems.size(), 1u);
  files.index.clear();  // as a missing index file is opened: empty
  EXPECT_FALSE(check().consistent);
}

TEST_F(ConsistencyTest, TheEndMarkerIsFoundByTheFirstByteOfEachEntry) {
  // A "\" inside an entry is not a marker; one at an entry's first byte is.
  files.index.replace(3, 1, "\\");
  EXPECT_EQ(check().end_position, 4);
  files.index[10] = '\\';
  Consistency result = check();
  EXPECT_EQ(result.end_position, 2);
  // The data file's marker still stands at position 4, not beside the index's; the "\" inside
  // entry 1 is a key unlike its record.
  EXPECT_EQ(result.problems,
            (std::vector<std::string>{"data file has no end marker at position 2",
                                      "entry 1 has index keys unlike its data record 2: field 2 "
                                      "\"R\\\" (the record \"RI\")"}));
}

TEST_F(ConsistencyTest, BothFilesEndInEndMarkersAtOnePosition) {
  files.data[3 * 41] = 'Q';  // the data end marker, spoilt
  Consistency result = check();
  EXPECT_FALSE(result.consistent);
  EXPECT_EQ(result.problems,
            (std::vector<std::string>{"data file has no end marker at position 4"}));
}

TEST_F(ConsistencyTest, ADataFileShorterThanTheIndexSaysIsInconsistent) {
  // One byte short of four whole records. The marker's backslash is still there at offset 123, but
  // a record cut short does not count as one.
  files.data.resize(4 * 41 - 1);
  Consistency result = check();
  EXPECT_FALSE(result.consistent);
  EXPECT_EQ(result.end_position, 4);
  EXPECT_EQ(result.problems.size(), 1u);
  files.data.clear();
  EXPECT_FALSE(check().consistent);
}

TEST_F(ConsistencyTest, ARecordNumberOutsideTheDataFileIsInconsistent) {
  for (const char* number : {"0000", "0005", "ABCD", "9E99"}) {
    Files saved = files;
    // Entry 2 starts at offset 10 and its six key characters come first, so its number is at 16 to
    // 19.
    files.index.replace(16, 4, number);  // entry 2
    Consistency result = check();
    EXPECT_FALSE(result.consistent) << number;
    EXPECT_EQ(result.problems.size(), 1u) << number;
    files = saved;
  }
  // Record 4 is the data end marker, still a record of the data file.
  files.index.replace(16, 4, "0004");
  EXPECT_EQ(check().problems.size(), 1u);  // but its field 1 begins with "\"
}

TEST_F(ConsistencyTest, AField1BeginningWithBackslashIsInconsistent) {
  files.data[41] = '\\';  // data record 2, presented first
  Consistency result = check();
  EXPECT_FALSE(result.consistent);
  // The index key still reads "AD" though the name now begins with a backslash; that difference
  // adds no second problem.
  EXPECT_EQ(result.problems.size(), 1u);
}

TEST_F(ConsistencyTest, AnEmptyDatabaseIsConsistent) {
  files = make_database(header, {}, {});
  Consistency result = check();
  EXPECT_TRUE(result.consistent);
  // Both files hold just their marker, so it stands at position 1.
  EXPECT_EQ(result.end_position, 1);
}

TEST_F(ConsistencyTest, AHeaderLeavingNoRoomForARecordIsInconsistent) {
  // R = 20 - 15 - 6 + 1 = 0: nothing of the data file can be read, not even its end marker.
  header = make_field_list({"NAME", "CITY", "ZIP"}, {20, -15, -6});
  files.index = index_end_marker(header.index_length);
  for (std::string data : {"", "\\\r"}) {
    Consistency result = check_consistency(header, files.index, data);
    EXPECT_FALSE(result.consistent);
    // The record length is the one problem told, whether the data is empty or starts with a
    // backslash.
    EXPECT_EQ(result.problems, (std::vector<std::string>{"header gives records of 0 bytes"}));
  }
}

// Each entry's index keys are the first two characters of the fields of the record it names, what
// a split's range takes from the index. An entry whose keys differ (half written, or its record
// changed under it) is reported with the fields that differ; the readers do not take the keys, so
// the database stays consistent for them. The same holds over the data file's leads.
TEST_F(ConsistencyTest, IndexKeysUnlikeTheirRecordAreReported) {
  struct Case {
    const char* what;
    std::function<void(Files&)> spoil;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a key half written", [](Files& f) { f.index.replace(0, 2, std::string("C\0", 2)); },
       "entry 1 has index keys unlike its data record 2: field 1 \"C" + std::string(1, '\0') +
           "\" (the record \"AD\")"},
      {"two keys of an entry", [](Files& f) { f.index.replace(20, 4, std::string("CH\0\0", 4)); },
       "entry 3 has index keys unlike its data record 1: field 1 \"CH\" (the record \"SM\"), "
       "field 2 \"" +
           std::string(2, '\0') + "\" (the record \"SP\")"},
      {"a record changed under its entry", [](Files& f) { f.data.replace(41 + 20, 2, "XX"); },
       "entry 1 has index keys unlike its data record 2: field 2 \"RI\" (the record \"XX\")"},
      {"an entry that names another record", [](Files& f) { f.index.replace(6, 4, "0001"); },
       "entry 1 has index keys unlike its data record 1: field 1 \"AD\" (the record \"SM\"), "
       "field 2 \"RI\" (the record \"SP\"), field 3 \"54\" (the record \"12\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files spoilt = files;
    c.spoil(spoilt);
    for (const Consistency& result :
         {check_consistency(header, spoilt.index, spoilt.data),
          check_consistency(header, spoilt.index, data_leads(header, spoilt.data))}) {
      EXPECT_TRUE(result.consistent);
      EXPECT_EQ(result.problems, std::vector<std::string>{c.problem});
    }
  }
  // A deleted record's keys are not compared: every copy leaves it out, and a stopped delete
  // marks the data record before its entry.
  Files marked = files;
  marked.index.replace(10, 2, "AD");  // entry 2 names data record 3, deleted
  EXPECT_TRUE(check_consistency(header, marked.index, marked.data).problems.empty());
  // Leads that hold no keys (a reader that took only the first byte of each record) are checked
  // by the other rules alone.
  Files spoilt = files;
  spoilt.index.replace(0, 2, "CH");
  DataLeads leads = data_leads(header, spoilt.data);
  leads.keys.clear();
  EXPECT_TRUE(check_consistency(header, spoilt.index, leads).problems.empty());
}

// Past three fields that differ the others are counted.
TEST_F(ConsistencyTest, AnEntryOfManyKeysUnlikeItsRecordIsReportedInOneLine) {
  std::vector<std::string> names;
  std::vector<int> widths;
  for (int i = 1; i <= 6; ++i) {
    names.push_back(testing_support::numbered("F", i));
    widths.push_back(3);
  }
  header = make_field_list(names, widths);
  files = make_database(header, {{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF"}}, {1});
  files.index.replace(0, 12, std::string(12, 'Z'));
  EXPECT_EQ(check().problems,
            std::vector<std::string>{
                "entry 1 has index keys unlike its data record 1: field 1 \"ZZ\" (the record "
                "\"AA\"), field 2 \"ZZ\" (the record \"BB\"), field 3 \"ZZ\" (the record \"CC\") "
                "and 3 more fields"});
}

TEST_F(ConsistencyTest, ReportsEveryProblem) {
  files.data.resize(2 * 41);          // two records: too short, and entry 2 names record 3
  files.index.replace(6, 4, "0000");  // entry 1 names no record
  files.data[0] = '\\';               // data record 1 (entry 3) begins with "\"
  Consistency result = check();
  EXPECT_FALSE(result.consistent);
  // One for the data marker lacking at position 4 and one for each of the three entries: checking
  // goes on after a problem is found.
  EXPECT_EQ(result.problems.size(), 4u);
}

}  // namespace
}  // namespace database
