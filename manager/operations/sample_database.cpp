// SPDX-License-Identifier: MIT
#include "manager/operations/sample_database.h"

#include <algorithm>
#include <numeric>

#include "database/field_list.h"
#include "database/formats.h"

namespace manager {

namespace {

// Builds the sample database in memory, with no file access. The table's rows become records in
// table order, and a few then get their first field overwritten with the deleted mark. The data
// text is joined from those records, and the index text from the same records taken in sorted
// order. Marking has to come before both, so that the data and the index agree on which records
// are deleted.
struct Client {
  const char* name;
  const char* city;
  const char* phone;
  const char* balance;
};

// A row's place here, counted from 1, is its record number. The names start again at A in row 27,
// so the sorted index differs from the data order.
const Client kClients[] = {
    {"ABERNATHY, JOAN", "SPRINGFIELD", "555-0142", "120.50"},
    {"BAKER, THOMAS", "RIVERTON", "555-0178", "0"},
    {"CASTELLANO, RITA", "LAKEWOOD", "555-0113", "87.25"},
    {"DALTON, PETER", "FAIRVIEW", "555-0190", "1500"},
    {"EASTWICK, MARY", "GREENVILLE", "555-0124", "42"},
    {"FERREIRA, LUIS", "MILLBROOK", "555-0155", "310.10"},
    {"GALLAGHER, SEAN", "RIVERTON", "555-0101", "7.99"},
    {"HOLLOWAY, ANN", "SPRINGFIELD", "555-0166", "0"},
    {"IBANEZ, CARLA", "OAKDALE", "555-0137", "95"},
    {"JANSSEN, PIM", "LAKEWOOD", "555-0182", "220"},
    {"KOWALSKI, ADAM", "FAIRVIEW", "555-0119", "64.40"},
    {"LINDQVIST, EVA", "MILLBROOK", "555-0148", "12"},
    {"MORETTI, GINO", "GREENVILLE", "555-0171", "880"},
    {"NAKAMURA, KEN", "OAKDALE", "555-0106", "45.05"},
    {"OKAFOR, GRACE", "RIVERTON", "555-0193", "300"},
    {"PETROV, IVAN", "SPRINGFIELD", "555-0128", "19.95"},
    {"QUINLAN, ROSE", "LAKEWOOD", "555-0159", "0"},
    {"RASMUSSEN, OLE", "FAIRVIEW", "555-0134", "730"},
    {"SANTOS, BEATRIZ", "MILLBROOK", "555-0187", "58.60"},
    {"THORNE, WALTER", "GREENVILLE", "555-0111", "99"},
    {"UDALL, HENRY", "OAKDALE", "555-0145", "410"},
    {"VARGAS, ELENA", "RIVERTON", "555-0162", "23.75"},
    {"WEBER, KLAUS", "SPRINGFIELD", "555-0179", "1020"},
    {"XAVIER, MARIE", "LAKEWOOD", "555-0120", "5"},
    {"YOUNG, DAVID", "FAIRVIEW", "555-0153", "66"},
    {"ZIMMER, HANNA", "MILLBROOK", "555-0196", "140"},
    {"ANDERSEN, LARS", "GREENVILLE", "555-0131", "77.70"},
    {"BRENNAN, KATE", "OAKDALE", "555-0168", "250"},
    {"COSTA, PAULO", "RIVERTON", "555-0104", "38"},
    {"DUBOIS, CLAIRE", "SPRINGFIELD", "555-0185", "615"},
    {"ENGEL, MAX", "LAKEWOOD", "555-0116", "11.11"},
    {"FISCHER, LENA", "FAIRVIEW", "555-0150", "0"},
    {"GRANT, OLIVIA", "MILLBROOK", "555-0174", "333"},
    {"HARTMANN, JAN", "GREENVILLE", "555-0109", "48.90"},
    {"IVERSEN, TOVE", "OAKDALE", "555-0141", "205"},
    {"JORDAN, MICHAEL", "RIVERTON", "555-0163", "90"},
};

// Records stored in the data file in this order are marked deleted (field 1 all "/").
const int kDeleted[] = {4, 17, 29};

}  // namespace

SampleDatabase sample_database() {
  SampleDatabase sample;
  sample.fields = {{"NAME", 20}, {"CITY", 15}, {"PHONE", 12}, {"BALANCE#", 10}};
  // Widths and record lengths below all come from this one header, so data and index fit the same
  // fields.
  const database::FieldList header = new_field_list(sample.fields);

  std::vector<std::vector<std::string>> records;
  for (const Client& client : kClients) {
    records.push_back({client.name, client.city, client.phone, client.balance});
  }
  for (int deleted : kDeleted) {
    // Numbers count from 1, hence the - 1: 4 marks records[3], DALTON. Each must lie within the
    // table, as nothing checks it. The other fields keep their values.
    records[deleted - 1][0] = std::string(header.widths[0], database::kDeletedChar);
  }
  std::string& data = sample.records.data;
  for (const auto& values : records) data += database::build_data_record(header, values);
  data += database::data_end_marker(header.data_length);

  // The index presents the records sorted by name, as `kalidor sort CLIENTS NAME` leaves them.
  std::vector<int> order(records.size());
  std::iota(order.begin(), order.end(), 0);
  // Positions are sorted, not records, which must stay in data order. "/" sorts before the
  // letters, so the deleted records lead; their keys are equal, and the stable sort keeps them as
  // 4, 17, 29, followed by 1 (ABERNATHY) and 27 (ANDERSEN).
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return records[a][0] < records[b][0]; });
  std::string& index = sample.records.index;
  for (int position : order) {
    std::vector<std::string> fitted;
    for (int i = 0; i < header.count; ++i) {
      fitted.push_back(database::fit_to_width(records[position][i], header.widths[i]));
    }
    // Entries name records from 1, so position 26 is written as 27.
    index += database::build_index_entry(fitted, position + 1);
  }
  index += database::index_end_marker(header.index_length);
  return sample;
}

}  // namespace manager
