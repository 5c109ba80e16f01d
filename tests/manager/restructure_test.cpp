// SPDX-License-Identifier: MIT
// kalidor restructure: fields kept, widened, narrowed, renamed, moved, added and dropped, with the
// records in their places, their deleted marks and the index order kept and its keys made from
// the new fields; what it refuses, with nothing changed; and --dry-run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/consistency.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Slashes across the whole first field are what marks a record as deleted; twenty of them fill
// NAME, which is 20 wide in people_header().
const std::string kDeleted(20, '/');
// The nine people with record 4 deleted.
const Records kPeople = [] {
  Records people = nine_people();
  // Index 3 is data record 4, as record numbers start at 1. Only the name is overwritten, so OSLO
  // and 4 stay in the record.
  people[3][0] = kDeleted;
  return people;
}();
// Data record numbers in the order the index shows them. The deleted record 4 stands sixth, so a
// record's place in the data file and its place in the index differ, and the tests below use both.
const std::vector<int>& kShown = nine_people_shown();

class RestructureTest : public ManagerTest {
 protected:
  // Gives each test a fresh MAIL whose index order differs from its data order; with the two
  // equal, an index rebuilt in data order would go unnoticed.
  void SetUp() override { write_database("MAIL", people_header(), kPeople, kShown); }

  // The data record numbers of MAIL's index entries, in their order.
  std::vector<int> index_order(const database::FieldList& header) {
    const std::string index = fixture_.read_file('B', "MAIL.INX");
    std::vector<int> numbers;
    // Entries are cut apart by length alone, so the header has to be the one the index was built
    // for. The walk stops at an entry that begins with the end marker, and the size test keeps a
    // short tail from being read as an entry.
    const auto x = static_cast<size_t>(header.index_length);
    for (size_t at = 0; at + x <= index.size() && index[at] != database::kEndMarkerChar; at += x) {
      numbers.push_back(static_cast<int>(database::index_entry_record_number(index.substr(at, x))));
    }
    return numbers;
  }
};

TEST_F(RestructureTest, FieldsChangeAndRecordsKeepTheirPlacesMarksAndIndexOrder) {
  // The deleted mark belongs to the first field, whichever that is: when CITY moves to the front
  // as TOWN, record 4 gets 15 slashes there and OSLO is lost, while its NAME keeps the old 20.
  const std::string slashes15(15, '/');
  // The count of cut values can be followed by hand: at width 3 the eight live names lose letters,
  // at width 4 LONDON, DELHI, PARIS and CAIRO do, 8 + 4 = 12. The slashes of the deleted record
  // are shortened too but not counted.
  const struct {
    const char* what;
    std::vector<std::string> fields;
    database::FieldList header;
    Records shown;  // the records in index order afterwards
    std::string out;
  } cases[] = {
      {"widened and narrowed without a cut",
       {"NAME:30", "CITY:6", "ZIP#:5"},
       database::make_field_list({"NAME", "CITY", "ZIP#"}, {30, 6, 5}),
       {{"GREEN", "BERN", "5"},
        {"BROWN", "ROME", "3"},
        {"SMITH", "LONDON", "1"},
        {"WOOD", "DELHI", "9"},
        {"JONES", "PARIS", "2"},
        {std::string(30, '/'), "OSLO", "4"},
        {"KING", "CAIRO", "8"},
        {"BLACK", "LIMA", "6"},
        {"GRAY", "KIEV", "7"}},
       "B:MAIL: restructured: 3 fields, 9 records\n"},
      {"renamed, moved, one dropped and one added",
       {"TOWN=CITY:15", "NAME:20", "PHONE:8"},
       database::make_field_list({"TOWN", "NAME", "PHONE"}, {15, 20, 8}),
       {{"BERN", "GREEN", ""},
        {"ROME", "BROWN", ""},
        {"LONDON", "SMITH", ""},
        {"DELHI", "WOOD", ""},
        {"PARIS", "JONES", ""},
        {slashes15, kDeleted, ""},
        {"CAIRO", "KING", ""},
        {"LIMA", "BLACK", ""},
        {"KIEV", "GRAY", ""}},
       "B:MAIL: restructured: 3 fields, 9 records\n"},
      {"narrowed with --cut",
       {"--cut", "NAME:3", "CITY:4"},
       database::make_field_list({"NAME", "CITY"}, {3, 4}),
       {{"GRE", "BERN"},
        {"BRO", "ROME"},
        {"SMI", "LOND"},
        {"WOO", "DELH"},
        {"JON", "PARI"},
        {"///", "OSLO"},
        {"KIN", "CAIR"},
        {"BLA", "LIMA"},
        {"GRA", "KIEV"}},
       "B:MAIL: restructured: 2 fields, 9 records, 12 values cut\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    write_database("MAIL", people_header(), kPeople, kShown);
    std::vector<std::string> arguments = {"restructure", "MAIL"};
    arguments.insert(arguments.end(), each.fields.begin(), each.fields.end());
    const CommandRun run = command(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, each.out);
    EXPECT_EQ(fixture_.read_file('B', "MAIL.HDR"), database::header_file_text(each.header));
    EXPECT_EQ(records_of("MAIL", each.header), each.shown);
    // The contents in index order could match even if records had changed places in the data file
    // together with their entries; the record numbers in the entries would show it.
    EXPECT_EQ(index_order(each.header), kShown);
    // Every record in its place, the deleted one alone deleted, the end marker behind them.
    const std::string data = fixture_.read_file('B', "MAIL.DTA");
    // A record is its field widths plus one byte, 15 + 20 + 8 + 1 = 44 in the second case. Nine
    // records and an end marker of the same length give 10 x 44 = 440 bytes.
    const auto r = static_cast<size_t>(each.header.data_length);
    ASSERT_EQ(data.size(), 10 * r);
    for (size_t number = 1; number <= 9; ++number) {
      const std::string_view field_one = std::string_view(data).substr(
          (number - 1) * r, static_cast<size_t>(each.header.widths[0]));
      // The comparison works in both directions: record 4 must still read as deleted from the new
      // first field, and no other record may have become so.
      EXPECT_EQ(database::is_deleted_record(field_one), number == 4) << number;
    }
    EXPECT_EQ(data.substr(9 * r), database::data_end_marker(each.header.data_length));
    // The index keys are the new fields' (check compares them) and VESPRANO opens it.
    const database::Consistency rules =
        database::check_consistency(each.header, fixture_.read_file('B', "MAIL.INX"), data);
    EXPECT_TRUE(rules.consistent);
    const CommandRun check = command({"check", "MAIL"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_TRUE(vesprano_opens("MAIL"));
  }
}

TEST_F(RestructureTest, DryRunShowsBothListsSideBySideAndWritesNothing) {
  const auto before = snapshot(fixture_.root);
  // Rows follow the new list, with an old field beside the one that takes its values and a dash
  // beside an added one; old fields that are not taken over come last.
  const CommandRun run =
      command({"restructure", "--dry-run", "MAIL", "TOWN=CITY:15", "NAME:30", "PHONE:8"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "old fields  new fields\n"
            "CITY:15     TOWN:15\n"
            "NAME:20     NAME:30\n"
            "-           PHONE:8\n"
            "ZIP#:5      (dropped)\n"
            "B:MAIL: nothing written (--dry-run): 9 records\n");
  EXPECT_EQ(snapshot(fixture_.root), before);
}

TEST_F(RestructureTest, CountsAreSaidInWordsThatAgreeWithTheNumber) {
  write_database("ONE", people_header(), {{"SMITH", "LONDON", "1"}});
  // With the index file gone, check --repair has one to build and says so. The restructure below
  // depends on that repair, because a database with no index is refused.
  std::filesystem::remove(fixture_.path('B', "ONE.INX"));
  EXPECT_EQ(command({"check", "--repair", "ONE"}).out,
            "B:ONE: the index was built in data order: 1 entry\n"
            "B:ONE: repaired: 1 record, consistent\n");
  EXPECT_EQ(command({"restructure", "--cut", "ONE", "NAME:3"}).out,
            "B:ONE: restructured: 1 field, 1 record, 1 value cut\n");
}

TEST_F(RestructureTest, RefusalsNameTheirReasonAndChangeNothing) {
  // Both cities are harmless while CITY is the second field. Moved to the front with width 2, //
  // fills the whole field and reads as the deleted mark, and \X puts the end marker's character at
  // the start of a record.
  write_database("EDGE", people_header(), {{"A", "//", "1"}, {"B", "\\X", "2"}});
  fixture_.write_file('B', "NOINX.HDR", fixture_.read_file('B', "MAIL.HDR"));
  fixture_.write_file('B', "NOINX.DTA", fixture_.read_file('B', "MAIL.DTA"));
  // The record numbers in these messages are places in index order, not data record numbers: the
  // names longer than 4 are GREEN, BROWN, SMITH, JONES and BLACK, which the index shows at 1, 2,
  // 3, 5 and 8. The deleted record at place 6 is passed over, so the numeric check lists 5 and
  // then 7.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"restructure", "MAIL", "NAME:4", "CITY:5"},
       1,
       "kalidor: restructure: B:MAIL: field NAME: records 1, 2, 3, 5 and 8 hold values longer "
       "than 4 characters (--cut cuts them)\n"
       "kalidor: restructure: B:MAIL: field CITY: record 3 holds a value longer than 5 "
       "characters (--cut cuts them)\n"},
      {{"restructure", "MAIL", "NAME:20", "CITY#=CITY:15"},
       1,
       "kalidor: restructure: B:MAIL: field CITY# is numeric: records 1, 2, 3, 4, 5, 7, 8 and 9 "
       "hold other characters than digits, -, ., + and blanks\n"},
      {{"restructure", "MAIL", "TOWN=PLACE:5"},
       1,
       "kalidor: restructure: PLACE is not a field of B:MAIL (NAME, CITY, ZIP#)\n"},
      {{"restructure", "MAIL", "NAME:20", "NAME:5", "CITY:0"},
       1,
       "kalidor: restructure: field 2: the name NAME is the name of field 1 already\n"
       "kalidor: restructure: field 3: the width must be a whole number from 1\n"},
      {{"restructure", "MAIL", "NAME:67"},
       1,
       "kalidor: restructure: field 1: the width 67 is more than the 66 the form shows\n"},
      {{"restructure", "MAIL", "NAME"},
       1,
       "kalidor: restructure: field 1: 'NAME' is not NAME:WIDTH\n"},
      {{"restructure", "NOINX", "NAME:20"},
       1,
       "kalidor: restructure: B:NOINX has no index file: build its index first\n"},
      {{"restructure", "EDGE", "CITY:2", "NAME:20"},
       1,
       "kalidor: restructure: B:EDGE: record 1 would read as deleted: the new field 1 would be "
       "all /\n"
       "kalidor: restructure: B:EDGE: record 2 would begin with \\, which marks the end of the "
       "records\n"},
      {{"restructure", "MAIL"},
       2,
       "kalidor: restructure: missing FIELD:WIDTH\nTry 'kalidor --help' for more information.\n"},
      {{"export", "--cut", "MAIL"},
       2,
       "kalidor: export: --cut is for create, import and restructure only\nTry 'kalidor --help' "
       "for more "
       "information.\n"},
  };
  const auto before = snapshot(fixture_.root);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.err);
    const CommandRun run = command(each.arguments);
    EXPECT_EQ(run.status, each.status);
    EXPECT_EQ(run.err, each.err);
    EXPECT_EQ(snapshot(fixture_.root), before);
  }
  // A dry run shows the lists and refuses as the change would.
  const CommandRun dry = command({"restructure", "--dry-run", "MAIL", "NAME:4"});
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.out,
            "old fields  new fields\n"
            "NAME:20     NAME:4\n"
            "CITY:15     (dropped)\n"
            "ZIP#:5      (dropped)\n");
  EXPECT_EQ(dry.err,
            "kalidor: restructure: B:MAIL: field NAME: records 1, 2, 3, 5 and 8 hold values longer "
            "than 4 characters (--cut cuts them)\n");
  EXPECT_EQ(snapshot(fixture_.root), before);
  // Another program holds the database: status 3.
  HeldLock holder(fixture_.folder('B'), "MAIL.DTA", files::LockKind::kShared);
  const CommandRun held = command({"restructure", "MAIL", "NAME:30"});
  EXPECT_EQ(held.status, 3);
  EXPECT_EQ(held.err, "kalidor: restructure: B:MAIL is in use by another program\n");
  EXPECT_EQ(snapshot(fixture_.root), before);
}

}  // namespace
}  // namespace testing_support
