// SPDX-License-Identifier: MIT
// export of some fields and some records: --fields, --where (shell patterns, letter case aside
// for ASCII and the PC letters with both forms), --deleted, --no-header, --format and --order;
// and field names in any letter case or by position, refused where unknown or ambiguous.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"

namespace testing_support {
namespace {

using Arguments = std::vector<std::string>;

class ExportChoiceTest : public ManagerTest {
 protected:
  // Index order: JONES, SMITH, the deleted one, Émile; data order: SMITH, deleted, JONES, Émile.
  void SetUp() override {
    write_database("MAIL", people_header(),
                   {{"SMITH", "LONDON", "12345"},
                    {std::string(20, '/'), "paris", "2"},
                    {"JONES", "Paris", ""},
                    {"\x90mile", "\x8E\x84lborg", "9"}},
                   {3, 1, 2, 4});
  }

  CommandRun exported(const Arguments& options) {
    Arguments arguments{"export", "MAIL"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return command(arguments);
  }
};

TEST_F(ExportChoiceTest, FieldsRecordsFormatsAndOrders) {
  const std::string slashes(20, '/');
  const struct {
    Arguments options;
    std::string out;
  } cases[] = {
      {{"--fields", "zip#,name"},
       "ZIP#,NAME\r\n,JONES\r\n12345,SMITH\r\n2," + slashes + "\r\n9,Émile\r\n"},
      {{"--fields", "3,1", "--no-header"},
       ",JONES\r\n12345,SMITH\r\n2," + slashes + "\r\n9,Émile\r\n"},
      {{"--fields", "ZIP", "--where", "city=P*"}, "ZIP#\r\n\"\"\r\n2\r\n"},
      {{"--where", "CITY=paris", "--deleted", "skip", "--fields", "name"}, "NAME\r\nJONES\r\n"},
      {{"--deleted", "only", "--fields", "2"}, "CITY\r\nparis\r\n"},
      {{"--where", "name=[a-k]*", "--where", "zip=", "--fields", "name"}, "NAME\r\nJONES\r\n"},
      {{"--where", "name=émile", "--fields", "CITY"}, "CITY\r\nÄälborg\r\n"},
      {{"--where", "city=ää*", "--fields", "1"}, "NAME\r\nÉmile\r\n"},
      {{"--where", "zip=?", "--fields", "1", "--no-header"}, slashes + "\r\nÉmile\r\n"},
      {{"--order", "data", "--fields", "1", "--deleted", "skip"},
       "NAME\r\nSMITH\r\nJONES\r\nÉmile\r\n"},
      {{"--format", "tsv", "--where", "zip=1*"}, "NAME\tCITY\tZIP#\nSMITH\tLONDON\t12345\n"},
      {{"--format", "jsonl", "--where", "name=*e*", "--fields", "name,zip"},
       "{\"NAME\":\"JONES\",\"ZIP#\":\"\"}\n{\"NAME\":\"Émile\",\"ZIP#\":\"9\"}\n"},
      {{"--format", "jsonl", "--where", "name=none"}, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& option : c.options) shown += option + " ";
    SCOPED_TRACE(shown);
    const CommandRun run = exported(c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(ExportChoiceTest, JsonAndTsvValuesAreEscaped) {
  write_database("ODD", people_header(), {{"say \"hi\"\\", "a\tb", "1"}, {"line\rend", "", ""}});
  EXPECT_EQ(command({"export", "ODD", "--format", "jsonl"}).out,
            "{\"NAME\":\"say \\\"hi\\\"\\\\\",\"CITY\":\"a\\u0009b\",\"ZIP#\":\"1\"}\n"
            "{\"NAME\":\"line\\u000dend\",\"CITY\":\"\",\"ZIP#\":\"\"}\n");
  EXPECT_EQ(command({"export", "ODD", "--format", "tsv", "--no-header"}).out,
            "say \"hi\"\\\\\ta\\tb\t1\nline\\rend\t\t\n");
}

// sort and export take a field by its name in any letter case or by its position; a name no
// field has, or one several fields have in other letter cases, is refused naming them.
TEST_F(ExportChoiceTest, FieldNamesInAnyCaseOrPositionsAmbiguousOnesRefused) {
  ASSERT_EQ(command({"sort", "MAIL", "city", "1"}).status, 0);
  EXPECT_EQ(command({"export", "MAIL", "--fields", "Name", "--no-header"}).out,
            "SMITH\r\nJONES\r\n" + std::string(20, '/') + "\r\nÉmile\r\n");
  write_database("TWINS", database::make_field_list({"Name", "NAME", "X", "X"}, {3, 3, 1, 1}),
                 {{"a", "b", "c", "d"}});
  const struct {
    Arguments arguments;
    std::string err;
  } refused[] = {
      {{"export", "TWINS", "--fields", "name"},
       "kalidor: export: name names several fields of B:TWINS: Name (1) and NAME (2); give its "
       "position\n"},
      {{"sort", "TWINS", "X"},
       "kalidor: sort: X names several fields of B:TWINS: X (3) and X (4); give its position\n"},
      {{"export", "TWINS", "--where", "Y=1"},
       "kalidor: export: Y is not a field of B:TWINS (Name, NAME, X, X)\n"},
      {{"export", "TWINS", "--fields", "1,5"},
       "kalidor: export: 5 is not a field of B:TWINS (Name, NAME, X, X)\n"},
      {{"export", "TWINS", "--fields", "1,"},
       "kalidor: export:  is not a field of B:TWINS (Name, NAME, X, X)\n"},
      {{"export", "TWINS", "--where", "Name"}, "kalidor: export: 'Name' is not FIELD=PATTERN\n"},
  };
  for (const auto& r : refused) {
    const CommandRun run = command(r.arguments);
    EXPECT_EQ(run.status, 1) << r.err;
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(command({"export", "TWINS", "--fields", "NAME,4,Name", "--no-header"}).out,
            "b,d,a\r\n");
}

}  // namespace
}  // namespace testing_support
