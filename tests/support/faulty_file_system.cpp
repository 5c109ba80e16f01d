// SPDX-License-Identifier: MIT
#include "tests/support/faulty_file_system.h"

#include <cerrno>
#include <optional>

namespace files {

// Stands between the code under test and an inner file system, and returns errno values at calls
// chosen beforehand. Most operations first go through next_call, which counts the call and
// consults the plan for its kind; only when that yields 0 do the protected folder, the room limit
// and then the inner call get their turn. Writes have a second path: while part_way_ is set,
// write_part_way replaces both the plan and the room limit. Setups stay in force until replaced,
// used up or cleared, and the call counts run on through all of them.
int errno_for_fault(Fault fault) {
  switch (fault) {
    case Fault::kDiskFull:
      return ENOSPC;
    case Fault::kNotReady:
      return ENOMEDIUM;
    case Fault::kWriteProtect:
      return EROFS;
    case Fault::kMediaError:
      return EIO;
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  return EIO;
}

// Starts from an empty plan, so an nth below 1 just cancels what was set for `op`; fail_part_way
// uses it that way. For writes the part-way setup has to go too, because write() looks at it first
// and would never reach the new plan.
void FaultyFileSystem::fail(FsOperation op, int nth, Fault fault, bool from_then_on) {
  if (op == FsOperation::kWrite) part_way_.reset();
  Plan& plan = plans_[static_cast<int>(op)];
  plan = Plan{};
  if (nth < 1) return;
  plan.countdown = nth;
  plan.from_then_on = from_then_on;
  plan.fault = fault;
}

// The write plan is cancelled first so that only one of the two write setups exists at a time. The
// fault passed along has no effect, as an nth of 0 returns before it is stored.
void FaultyFileSystem::fail_part_way(int nth, size_t written, AfterPartWay later) {
  fail(FsOperation::kWrite, 0, Fault::kDiskFull);
  part_way_ = PartWay{};
  part_way_->countdown = nth;
  part_way_->written = written;
  part_way_->later = later;
}

// Counts the call itself because write() comes here without next_call. The size is taken before
// anything is written, so `inside` speaks of the file as this write finds it; a write ending
// exactly at the end of the file is inside.
int FaultyFileSystem::write_part_way(int handle, uint64_t offset, std::string_view data) {
  ++calls_[static_cast<int>(FsOperation::kWrite)];
  PartWay& p = *part_way_;
  uint64_t size = 0;
  if (const int status = inner_.size(handle, &size); status != 0) return status;
  const bool inside = offset + data.size() <= size;
  const std::string& path = paths_[handle];
  if (!p.struck) {
    // The order of the tests matters: the countdown drops only for writes that stay inside and are
    // longer than `written`, so other writes pass without using up a turn.
    if (!inside || data.size() <= p.written || --p.countdown > 0) {
      return inner_.write(handle, offset, data);
    }
    p.struck = true;
    p.path = path;
    // The hole is half-open: a write of 50 bytes at 100 with `written` 20 leaves 120 up to, not
    // including, 150.
    p.hole_start = offset + p.written;
    p.hole_end = offset + data.size();
    // A failure of the inner write is reported in place of ENOSPC, but the write counts as struck
    // either way.
    const int status = inner_.write(handle, offset, data.substr(0, p.written));
    return status != 0 ? status : ENOSPC;
  }
  switch (p.later) {
    case AfterPartWay::kRoom:
      return inner_.write(handle, offset, data);
    case AfterPartWay::kNoBlock:
      return ENOSPC;
    case AfterPartWay::kSameBlocks:
      break;
  }
  if (!inside) return ENOSPC;
  // Writes to another file, or ending at or before the hole's start, or starting at or after its
  // end, touch none of it. With a hole from 120 to 150, a write of 100 to 120 passes whole.
  if (path != p.path || offset + data.size() <= p.hole_start || offset >= p.hole_end) {
    return inner_.write(handle, offset, data);
  }
  // With that hole, 30 bytes at 110 store their first 10 and then fail; a write starting at 120 or
  // later stores nothing. The hole never shrinks, so a repeat fails in the same way.
  if (offset < p.hole_start) {
    const int status = inner_.write(handle, offset, data.substr(0, p.hole_start - offset));
    if (status != 0) return status;
  }
  return ENOSPC;
}

void FaultyFileSystem::clear() {
  plans_.fill(Plan{});
  room_.reset();
  protected_folder_.clear();
  part_way_.reset();
}

int FaultyFileSystem::calls(FsOperation op) const {
  return calls_[static_cast<int>(op)];
}

// With nth 3 the countdown goes 3, 2, 1 over two passing calls and reaches 0 on the third, which
// fails. `failing` is tested before the countdown because a lasting failure leaves the countdown
// at 0, which otherwise means nothing is planned.
int FaultyFileSystem::next_call(FsOperation op) {
  ++calls_[static_cast<int>(op)];
  Plan& plan = plans_[static_cast<int>(op)];
  if (plan.failing) return errno_for_fault(plan.fault);
  if (plan.countdown == 0) return 0;
  if (--plan.countdown > 0) return 0;
  const int status = errno_for_fault(plan.fault);
  if (plan.from_then_on) {
    plan.failing = true;
  } else {
    plan = Plan{};
  }
  return status;
}

int FaultyFileSystem::open(const std::string& folder, const std::string& name, OpenHow how,
                           int* handle) {
  const int status = next_call(FsOperation::kOpen);
  if (status != 0) return status;
  if (how != OpenHow::kRead && folder == protected_folder_) return EROFS;
  const int opened = inner_.open(folder, name, how, handle);
  // Kept so that write_part_way can tell whether a later write goes to the file with the hole,
  // even through another handle opened by the same folder and name.
  if (opened == 0) paths_[*handle] = folder + "/" + name;
  return opened;
}

int FaultyFileSystem::open_path(const std::string& path, OpenHow how, int* handle) {
  const int status = next_call(FsOperation::kOpen);
  return status != 0 ? status : inner_.open_path(path, how, handle);
}

int FaultyFileSystem::open_output(const std::string& path, OutputTarget* target) {
  const int status = next_call(FsOperation::kOpen);
  return status != 0 ? status : inner_.open_output(path, target);
}

int FaultyFileSystem::read(int handle, uint64_t offset, size_t count, std::string* out) {
  const int status = next_call(FsOperation::kRead);
  if (status == 0) return inner_.read(handle, offset, count, out);
  // Leaves no bytes of an earlier read behind for a caller that ignores the status.
  out->clear();
  return status;
}

int FaultyFileSystem::map(int handle, uint64_t size, const char** data) {
  const int status = next_call(FsOperation::kRead);
  return status != 0 ? status : inner_.map(handle, size, data);
}

void FaultyFileSystem::fail_growth(Fault fault) {
  fill_up_at(0, fault);
}

void FaultyFileSystem::fill_up_at(uint64_t room, Fault fault) {
  room_ = room;
  growth_fault_ = fault;
}

void FaultyFileSystem::write_protect(const std::string& folder) {
  protected_folder_ = folder;
}

// A file already longer than the room may still be rewritten within its length: with room 100 and
// a file of 150 bytes, a write ending at 140 passes and one ending at 160 fails. Shrinking passes
// for the same reason.
int FaultyFileSystem::check_room(int handle, uint64_t end) {
  if (!room_ || end <= *room_) return 0;
  uint64_t size = 0;
  if (const int status = inner_.size(handle, &size); status != 0) return status;
  return end > size ? errno_for_fault(growth_fault_) : 0;
}

int FaultyFileSystem::write(int handle, uint64_t offset, std::string_view data) {
  if (part_way_) return write_part_way(handle, offset, data);
  const int status = next_call(FsOperation::kWrite);
  if (status != 0) return status;
  // Checked before the inner write, so a write that does not fit fails whole and stores nothing.
  if (const int full = check_room(handle, offset + data.size()); full != 0) return full;
  return inner_.write(handle, offset, data);
}

int FaultyFileSystem::sync(int handle) {
  const int status = next_call(FsOperation::kSync);
  return status != 0 ? status : inner_.sync(handle);
}

int FaultyFileSystem::duplicate(int handle, int* copy) {
  const int status = next_call(FsOperation::kOpen);
  return status != 0 ? status : inner_.duplicate(handle, copy);
}

int FaultyFileSystem::lock_range(int handle, ByteRange range, LockKind kind, LockWait wait) {
  const int status = next_call(FsOperation::kLock);
  return status != 0 ? status : inner_.lock_range(handle, range, kind, wait);
}

int FaultyFileSystem::lock(int handle, LockKind kind, LockWait wait) {
  const int status = next_call(FsOperation::kLock);
  return status != 0 ? status : inner_.lock(handle, kind, wait);
}

int FaultyFileSystem::remove(const std::string& folder, const std::string& name) {
  const int status = next_call(FsOperation::kRemove);
  if (status != 0) return status;
  if (folder == protected_folder_) return EROFS;
  return inner_.remove(folder, name);
}

int FaultyFileSystem::set_size(int handle, uint64_t size) {
  const int status = next_call(FsOperation::kSetSize);
  if (status != 0) return status;
  if (const int full = check_room(handle, size); full != 0) return full;
  return inner_.set_size(handle, size);
}

int FaultyFileSystem::rename(const std::string& folder, const std::string& from,
                             const std::string& to) {
  const int status = next_call(FsOperation::kRename);
  if (status != 0) return status;
  if (folder == protected_folder_) return EROFS;
  return inner_.rename(folder, from, to);
}

int FaultyFileSystem::sync_folder(const std::string& folder) {
  const int status = next_call(FsOperation::kSyncFolder);
  return status != 0 ? status : inner_.sync_folder(folder);
}

}  // namespace files
