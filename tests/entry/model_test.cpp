// SPDX-License-Identifier: MIT
// The model test: seeded random sessions of adding, modifying and displaying records (the copy
// keys, insert, Del, moving between fields, quitting) typed into the whole program, after each of
// which the index and data files equal the model's byte for byte. VESPRANO_MODEL_SESSIONS and
// VESPRANO_MODEL_SEED choose how many sessions and the first seed (scripts/model_test.sh).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/entry/entry_fixture.h"
#include "tests/support/vesprano_model.h"

namespace testing_support {
namespace {

// The databases the sessions start on, by seed in turn.
struct ModelDatabase {
  const char* what;
  database::FieldList fields;
  std::vector<std::vector<std::string>> records;
  std::vector<int> index_order;  // data record numbers in index order; empty: in data order
};

std::vector<ModelDatabase> model_databases() {
  std::vector<std::string> many_names;
  std::vector<int> many_widths;
  for (int k = 1; k <= 23; ++k) {
    many_names.push_back('F' + std::to_string(k) + (k % 5 == 0 ? "#" : ""));
    many_widths.push_back(1 + k % 3);
  }
  std::vector<std::string> many_values;
  for (int k = 1; k <= 23; ++k) many_values.push_back(k % 5 == 0 ? "7" : "V");
  return {
      {"three people",
       people_header(),
       {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}},
       {}},
      {"index not in data order",
       people_header(),
       {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}},
       {3, 1, 2}},
      {"a numeric field of width 1 and a text field of width 2",
       database::make_field_list({"N#", "AB"}, {1, 2}),
       {{"1", "XY"}},
       {}},
      {"23 fields, two columns",
       database::make_field_list(many_names, many_widths),
       {many_values, many_values},
       {}},
  };
}

uint32_t from_environment(const char* name, uint32_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::stoul(text)) : otherwise;
}

std::string story(const ModelSession& session) {
  std::ostringstream out;
  for (const std::string& what : session.what) out << "  " << what << "\n";
  return out.str();
}

class ModelTest : public EntryTest {};

TEST_F(ModelTest, RandomSessionsLeaveTheFilesTheModelExpects) {
  const uint32_t sessions = from_environment("VESPRANO_MODEL_SESSIONS", 300);
  const uint32_t first_seed = from_environment("VESPRANO_MODEL_SEED", 1);
  const std::vector<ModelDatabase> databases = model_databases();
  for (uint32_t seed = first_seed; seed < first_seed + sessions; ++seed) {
    const ModelDatabase& db = databases[seed % databases.size()];
    write_database("MODEL", db.fields, db.records, db.index_order);
    const ModelSession session = random_session(db.fields, read_file(path_b("MODEL.INX")),
                                                read_file(path_b("MODEL.DTA")), seed);
    const VespranoRun run = start({"MODEL", 1}, session.keys);
    const std::string index = read_file(path_b("MODEL.INX"));
    const std::string data = read_file(path_b("MODEL.DTA"));
    const bool ended = run.outcome.kind == program::StopKind::kEnded &&
                       run.terminal->keys_taken == static_cast<int>(session.keys.size());
    if (ended && index == session.index && data == session.data) continue;
    ADD_FAILURE() << "seed " << seed << " (" << db.what
                  << "), replay with VESPRANO_MODEL_SEED=" << seed
                  << " VESPRANO_MODEL_SESSIONS=1:\n"
                  << story(session) << "keys taken " << run.terminal->keys_taken << " of "
                  << session.keys.size() << ", outcome " << static_cast<int>(run.outcome.kind)
                  << " " << run.outcome.message << "\nscreen:\n"
                  << screen_dump(run.screen());
    EXPECT_EQ(index, session.index) << "index file";
    EXPECT_EQ(data, session.data) << "data file";
    break;  // one failing session tells enough
  }
}

}  // namespace
}  // namespace testing_support
