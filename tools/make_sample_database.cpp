// SPDX-License-Identifier: MIT
// Writes the sample database CLIENTS (header, index and data file) into a folder, as
// `kalidor sample` writes it into drive B: for a folder that is no drive, such as the
// documentation an installation carries.

#include <cstdio>
#include <fstream>
#include <string>

#include "database/field_list.h"
#include "database/formats.h"
#include "manager/operations/sample_database.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const manager::SampleDatabase sample = manager::sample_database();
  const database::FieldList header = manager::new_field_list(sample.fields);
  const std::string base = folder + "/" + manager::kSampleName;
  const bool written = write_file(base + ".HDR", database::header_file_text(header)) &&
                       write_file(base + ".INX", sample.records.index) &&
                       write_file(base + ".DTA", sample.records.data);
  if (!written) {
    std::fprintf(stderr, "cannot write the sample database into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
