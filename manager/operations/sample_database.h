// SPDX-License-Identifier: MIT
#pragma once
// The sample database CLIENTS: a few fields, some dozens of records, the index sorted by name, a
// few records marked deleted. `kalidor sample` writes it; so does the build's sample tool.

#include <string>
#include <vector>

#include "manager/operations/new_database.h"

namespace manager {

constexpr const char* kSampleName = "CLIENTS";

// A database's files as they are first written: the data file and the index, each with its end
// marker.
struct FirstRecords {
  std::string data;
  std::string index;
};

struct SampleDatabase {
  std::vector<NewField> fields;
  FirstRecords records;
};

SampleDatabase sample_database();

}  // namespace manager
