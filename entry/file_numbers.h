// SPDX-License-Identifier: MIT
#pragma once
// The numbers under which the open database's files stay open from start-up on.

namespace entry::file_number {

constexpr int kIndex = 1;  // NAME.INX, a record file of X-byte entries
constexpr int kData = 2;   // NAME.DTA, a record file of R-byte records
// NAME.DTA once more: the handle that holds the database's lock, whatever becomes of file 2 (a
// full disk closes it).
constexpr int kLock = 3;
// NAME.INX once more, a second handle of file 1: what file 1 is opened on again after a full disk
// closed it.
constexpr int kIndexCopy = 4;

}  // namespace entry::file_number
