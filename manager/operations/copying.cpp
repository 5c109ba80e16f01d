// SPDX-License-Identifier: MIT
// The purge and the split of the command line: the checks TORVALK makes of the two names, then
// the copy TORVALK runs, its new files put in place by the database replace.

#include "manager/operations/copying.h"

#include <string_view>
#include <vector>

#include "files/dos_names.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "files/open_files.h"
#include "manager/operations/database_files.h"
#include "manager/operations/field_choice.h"
#include "manager/operations/steps.h"
#include "program/copy_result.h"
#include "program/database_lock.h"
#include "program/database_replace.h"
#include "program/record_copy.h"

namespace manager {

namespace {

// The copy under KALIDOR's step numbers; the file numbers are the copy's own, below the locks.
constexpr program::CopySteps kCopySteps = {
    .header = {.open = step::kOpenHeader,
               .at_end = step::kHeaderAtEnd,
               .name = step::kReadFieldName,
               .width = step::kReadFieldWidth},
    .check_field_count = step::kCopyCheckFieldCount,
    .open_data = step::kCopyOpenData,
    .open_index = step::kCopyOpenIndex,
    .read_index_entry = step::kCopyReadIndexEntry,
    .take_data_record_number = step::kCopyTakeRecordNumber,
    .read_data_record = step::kCopyReadDataRecord,
    .write_record = step::kCopyRecord,
    .check_source_length = step::kCopyCheckSourceLength,
    .write_end_markers = step::kCopyEndMarkers,
    .sync_new_data = step::kCopyEndMarkers,
    .read_header_copy = step::kCopyReadHeader,
};

// The source header is read for its copy while the walk keeps the data and index files open.
constexpr program::CopyFiles kCopyFiles = {
    .held_data = DatabaseLock::kLockFile, .header = 3, .data = 1, .index = 2, .new_data = 4};

constexpr program::ReplaceSteps kReplaceSteps = {.begin = step::kReplaceBegin,
                                                 .write = step::kReplaceWrite,
                                                 .commit = step::kReplaceCommit,
                                                 .rename = step::kReplaceRename,
                                                 .end = step::kReplaceEnd};

// The refusals of the result's name that TORVALK makes too, with nothing written: the source
// itself, a link.
void check_result_name(program::Runtime& rt, const CopyRequest& request) {
  const bool is_source =
      program::run_step(rt, step::kFindFile,
                        [&] {
                          return files::drive_folder(rt.files.drives, request.source.drive) ==
                                     files::drive_folder(rt.files.drives, request.result.drive) &&
                                 files::equal_ignoring_case(request.source.base,
                                                            request.result.base);
                        }) ||
      program::run_step(rt, step::kFindFile, [&] {
        return program::result_is_source(rt.files, request.source, request.result);
      });
  if (is_source) {
    throw Refusal{shown(request.result) + " is the database being copied; choose another name"};
  }
  if (program::run_step(rt, step::kFindFile,
                        [&] { return program::result_is_linked(rt.files, request.result); })) {
    throw Refusal{shown(request.result) +
                  " has a file that is a link to another file (or has a second name); KALIDOR "
                  "does not write through links"};
  }
}

// The permission bits a new file of the result gets: those of the file it replaces, else 0644.
unsigned mode_for(program::Runtime& rt, const files::FilePlace& place) {
  return program::run_step(rt, step::kReplaceBegin, [&] {
    unsigned mode = 0644;
    if (place.exists) files::check_disk(rt.files.fs->permissions(place.folder, place.name, &mode));
    return mode;
  });
}

}  // namespace

CopyResult copy_database(program::Runtime& rt, const CopyRequest& request, files::LockWait wait) {
  const DatabaseName& source = request.source;
  const DatabaseName& result = request.result;
  check_result_name(rt, request);
  DatabaseLock source_lock(rt, 0);
  lock_database(source, files::LockKind::kShared, wait, &source_lock);
  if (!source_lock.places.header.exists) {
    throw Refusal{"there is no database " + shown(source) + " (no header file)"};
  }
  if (!source_lock.held()) {
    throw Refusal{shown(source) + " has no data file " + shown_file(source, "DTA")};
  }
  if (!source_lock.places.index.exists) {
    throw Refusal{shown(source) + " has no index file: build its index first"};
  }
  // The result is held alone where it has a data file; one without has nothing to lock yet.
  DatabaseLock result_lock(rt, 1);
  lock_database(result, files::LockKind::kExclusive, wait, &result_lock);
  const program::DatabasePlaces& places = result_lock.places;
  CopyResult outcome;
  outcome.replaced = places.header.exists || places.data.exists || places.index.exists;
  if (outcome.replaced && !request.replace) {
    throw Refusal{shown(result) + " exists already: --replace replaces it"};
  }

  program::RecordCopy copy;
  copy.source = source.text();
  copy.purge = request.purge;
  copy.steps = kCopySteps;
  copy.numbers = kCopyFiles;
  copy.numbers.held_data = source_lock.data_file;
  // The selection is made before anything is written: a field that is none is refused then.
  program::begin_copy(rt, copy, [&] {
    if (request.purge) {
      program::purge_selection(copy);
    } else {
      program::split_selection(copy, chosen_field(copy.fields, request.field, shown(source)) + 1,
                               request.lower, request.upper);
    }
    return true;
  });
  program::run_step(rt, kCopySteps.header.open, [&] {
    files::open_input(rt.files, copy.numbers.header, source.file(program::DatabaseFile::kHeader));
  });
  std::string header = files::output_file_bytes(program::read_header_copy(rt, copy));
  files::close_file(rt.files, copy.numbers.header);

  // The records are copied as the new data file is written under its temporary name: gathered
  // in blocks, never the whole file in memory.
  const auto write_data = [&](files::FileHandle& file) {
    std::string block;
    block.reserve(program::kCopyBlockBytes + 2 * static_cast<size_t>(copy.fields.data_length));
    uint64_t written = 0;
    const auto write_block = [&] {
      file.write(written, block);
      written += block.size();
      block.clear();
    };
    copy.new_data_sink = [&](std::string_view bytes) {
      if (!block.empty() && block.size() + bytes.size() > program::kCopyBlockBytes) write_block();
      block += bytes;
    };
    program::copy_rest(rt, copy);
    write_block();
    copy.new_data_sink = nullptr;
  };
  const unsigned data_mode = mode_for(rt, places.data);
  const unsigned header_mode = mode_for(rt, places.header);
  // Readers of the result wait until the replace is done.
  begin_writes(result_lock);
  program::replace_database(rt, result,
                            {{program::DatabaseFile::kHeader, std::move(header), header_mode}},
                            kReplaceSteps, {{program::DatabaseFile::kData, data_mode, write_data}});
  outcome.records = copy.records_written;
  return outcome;
}

}  // namespace manager
