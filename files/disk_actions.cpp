// SPDX-License-Identifier: MIT
#include "files/disk_actions.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "errors/failure.h"
#include "files/drives.h"
#include "files/errors.h"
#include "files/open_file_access.h"

namespace files {

namespace {

// The identity of the existing file `name` leads to; empty when there is none to be had.
std::optional<FileIdentity> identity_of(OpenFiles& files, const FileName& name) {
  try {
    // The lookup raises a failure for a missing drive folder or disk trouble. Caught below, it
    // gives an empty identity, so callers treat it like a missing file.
    const FilePlace place = locate_file(files, name);
    if (!place.exists) return std::nullopt;
    FileIdentity identity;
    if (files.fs->identity(place.folder, place.name, &identity) != 0) return std::nullopt;
    return identity;
  } catch (const errors::Failure&) {
    return std::nullopt;
  }
}

}  // namespace

void cut_file(OpenFiles& files, int number, uint64_t length) {
  // Gathered writes go out before the cut; written after it, they could lengthen the file past
  // `length` again.
  if (open_file(files, number).mode == FileMode::kRecord) {
    writable_record_file(files, number);
    write_gathered(files, number);
  }
  before_write(files, number);
  OpenFile& file = open_file(files, number);
  // Bytes read ahead may lie beyond the new end.
  drop_read_ahead(file);
  // Forgotten before the size changes, so a failed cut leaves no stale size behind; the new one is
  // noted only after success.
  file.record.gathering.known_size.reset();
  if (const int status = files.fs->set_size(file.handle, length); status != 0) {
    raise_file_error(files, number, status);
  }
  if (file.record.gathering.limit > 0) file.record.gathering.known_size = length;
}

bool remove_file(OpenFiles& files, std::string_view name) {
  return remove_file(files, parse_file_name(files.drives, name));
}

bool remove_file(OpenFiles& files, const FileName& name) {
  const FilePlace place = locate_file(files, name);
  // A folder of that name also counts as not existing here, so it is left alone and the answer is
  // false.
  if (!place.exists) return false;
  check_disk(files.fs->remove(place.folder, place.name));
  return true;
}

void sync_drive(OpenFiles& files, char drive) {
  const std::string folder = drive_folder(files.drives, drive);
  // The folder is empty for a drive letter other than A or B, in either case.
  if (folder.empty()) errors::raise_error(errors::kBadFileNumber);
  if (const int status = files.fs->sync_folder(folder); status != 0) {
    if (status == ENOENT) errors::raise_error(errors::kDiskNotReady, status);
    raise_disk_error(status);
  }
}

bool same_file(OpenFiles& files, const FileName& name_a, const FileName& name_b) {
  const std::optional<FileIdentity> a = identity_of(files, name_a);
  if (!a) return false;
  const std::optional<FileIdentity> b = identity_of(files, name_b);
  // `a` holds a value by now. Without the check above, two missing files would compare equal as
  // two empty optionals.
  return b && *a == *b;
}

bool same_file_as_any(OpenFiles& files, const FileName& name, const std::vector<FileName>& others) {
  const std::optional<FileIdentity> identity = identity_of(files, name);
  if (!identity) return false;
  // Stops at the first match, so later names are not looked up.
  return std::any_of(others.begin(), others.end(), [&](const FileName& other) {
    const std::optional<FileIdentity> other_identity = identity_of(files, other);
    return other_identity && *other_identity == *identity;
  });
}

bool same_file(OpenFiles& files, std::string_view name_a, std::string_view name_b) {
  try {
    return same_file(files, parse_file_name(files.drives, name_a),
                     parse_file_name(files.drives, name_b));
  } catch (const errors::Failure&) {
    return false;  // a name refused reaches no file
  }
}

bool is_linked(OpenFiles& files, const FileName& name) {
  try {
    const FilePlace place = locate_file(files, name);
    bool linked = false;
    // `place.exists` is deliberately not tested: a link leading out of the drive's folder is
    // reported as not existing, yet it must count as linked.
    return files.fs->linked(place.folder, place.name, &linked) == 0 && linked;
  } catch (const errors::Failure&) {
    return false;
  }
}

}  // namespace files
