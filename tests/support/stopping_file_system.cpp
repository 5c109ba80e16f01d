// SPDX-License-Identifier: MIT
#include "tests/support/stopping_file_system.h"

namespace testing_support {

// Passes file calls to the inner file system and can cut the run off at a chosen change, as a kill
// would. Writes, syncs, size changes, removals, renames and opens other than for reading go
// through change(), which counts them; the other calls, close() aside, only check that the process
// has not ended. At the chosen count the open handles are closed and ProcessKilled is thrown
// before the inner call, so that change does not reach the files. Counting starts from the changes
// made so far: after 7 changes, stop_at(3) stops the tenth, and 0 or less sets no stop.
void StoppingFileSystem::stop_at(int k) {
  stop_at_ = k > 0 ? changes_ + k : 0;
}

void StoppingFileSystem::end_process() {
  // Closes through inner_ directly: this class's own close() erases from open_handles_, which
  // would invalidate the loop's iterator.
  for (int handle : open_handles_) inner_.close(handle);
  open_handles_.clear();
  ended_ = true;
}

void StoppingFileSystem::refuse_after_stop() const {
  if (ended_) throw ProcessKilled{};
}

void StoppingFileSystem::change() {
  refuse_after_stop();
  ++changes_;
  // A stop_at_ of 0 matches nothing, because changes_ is at least 1 here. The count rises before
  // the inner call, so a change that then fails inside still counts.
  if (changes_ != stop_at_) return;
  stopped_ = true;
  // The program still holds its file numbers, but every later call is refused.
  end_process();
  throw ProcessKilled{};
}

int StoppingFileSystem::open(const std::string& folder, const std::string& name, files::OpenHow how,
                             int* handle) {
  if (how == files::OpenHow::kRead) {
    refuse_after_stop();
  } else {
    // An open for anything but reading is a possible stopping point; stopped here, the inner open
    // is not made.
    change();
  }
  const int status = inner_.open(folder, name, how, handle);
  if (status == 0) open_handles_.insert(*handle);
  return status;
}

int StoppingFileSystem::open_output(const std::string& path, files::OutputTarget* target) {
  refuse_after_stop();
  const int status = inner_.open_output(path, target);
  // A successful open_output may leave a negative handle in the target; then there is nothing for
  // end_process() to close.
  if (status == 0 && target->handle >= 0) open_handles_.insert(target->handle);
  return status;
}

int StoppingFileSystem::read(int handle, uint64_t offset, size_t count, std::string* out) {
  refuse_after_stop();
  return inner_.read(handle, offset, count, out);
}

int StoppingFileSystem::write(int handle, uint64_t offset, std::string_view data) {
  change();
  return inner_.write(handle, offset, data);
}

int StoppingFileSystem::size(int handle, uint64_t* size) {
  refuse_after_stop();
  return inner_.size(handle, size);
}

int StoppingFileSystem::sync(int handle) {
  // Counted apart from the writes, so a stop can fall between a write and its sync.
  change();
  return inner_.sync(handle);
}

int StoppingFileSystem::duplicate(int handle, int* copy) {
  refuse_after_stop();
  const int status = inner_.duplicate(handle, copy);
  // The copy is a handle of its own and needs its own entry, or it would stay open after the stop.
  if (status == 0) open_handles_.insert(*copy);
  return status;
}

// Returns 0 after the end where other calls throw, so cleanup that closes files while
// ProcessKilled unwinds the program can finish.
int StoppingFileSystem::close(int handle) {
  // After the end the handle is closed already (its number may belong to another file now).
  if (ended_) return 0;
  // Forgotten even if the inner close fails, so end_process() does not close the same number
  // twice.
  open_handles_.erase(handle);
  return inner_.close(handle);
}

int StoppingFileSystem::list(const std::string& folder, std::vector<std::string>* names) {
  refuse_after_stop();
  return inner_.list(folder, names);
}

int StoppingFileSystem::kind(const std::string& path, files::FileKind* kind) {
  refuse_after_stop();
  return inner_.kind(path, kind);
}

int StoppingFileSystem::entry_kind(const std::string& folder, const std::string& name,
                                   files::FileKind* kind) {
  refuse_after_stop();
  return inner_.entry_kind(folder, name, kind);
}

int StoppingFileSystem::remove(const std::string& folder, const std::string& name) {
  change();
  return inner_.remove(folder, name);
}

int StoppingFileSystem::map(int handle, uint64_t size, const char** data) {
  refuse_after_stop();
  return inner_.map(handle, size, data);
}

int StoppingFileSystem::linked(const std::string& folder, const std::string& name, bool* linked) {
  refuse_after_stop();
  return inner_.linked(folder, name, linked);
}

int StoppingFileSystem::identity(const std::string& folder, const std::string& name,
                                 files::FileIdentity* identity) {
  refuse_after_stop();
  return inner_.identity(folder, name, identity);
}

int StoppingFileSystem::lock(int handle, files::LockKind kind, files::LockWait wait) {
  refuse_after_stop();
  return inner_.lock(handle, kind, wait);
}

int StoppingFileSystem::unlock(int handle) {
  refuse_after_stop();
  return inner_.unlock(handle);
}

int StoppingFileSystem::set_size(int handle, uint64_t size) {
  change();
  return inner_.set_size(handle, size);
}

int StoppingFileSystem::rename(const std::string& folder, const std::string& from,
                               const std::string& to) {
  change();
  return inner_.rename(folder, from, to);
}

int StoppingFileSystem::sync_folder(const std::string& folder) {
  // Counted separately from a rename or removal before it, so a stop can leave the new name made
  // but its folder not synced.
  change();
  return inner_.sync_folder(folder);
}

}  // namespace testing_support
