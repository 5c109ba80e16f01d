// SPDX-License-Identifier: MIT
#pragma once
// Reading a mapped file that another program may shorten meanwhile, without ending the program:
// a byte of the mapping that the file no longer holds raises SIGBUS, which a handler turns into
// a false answer of the copy that read it. The handler is installed only while a MappedReads
// lives; it checks that the fault lies in the mapping being copied and jumps out of that copy
// (no system call per copy); any other SIGBUS meets the action it had before.
//
//   const files::MappedReads guard;                 // while the mapping is read
//   if (!files::guarded_copy(mapped + offset, count, buffer)) errors::raise_error(...);

#include <cstddef>

namespace files {

// While one lives, guarded_copy can survive a mapping that the file no longer fills. Scopes may
// nest (one handler for all of them); the outermost gives SIGBUS its earlier action back. One
// thread reads mappings at a time.
class MappedReads {
 public:
  MappedReads();
  ~MappedReads();
  MappedReads(const MappedReads&) = delete;
  MappedReads& operator=(const MappedReads&) = delete;
};

// Copies `count` bytes from `from`, in a mapped file, to `to`, memory of this program's own that
// holds them already (no page of it is made on the way). False when the file no longer holds a
// byte of them (SIGBUS): `to` then holds an unknown part of them. Only while a MappedReads lives;
// outside one a fault ends the program as an unguarded read would.
bool guarded_copy(const char* from, size_t count, char* to);

}  // namespace files
