// SPDX-License-Identifier: MIT
#pragma once
// TORVALK's numbered steps: every step that can fail carries one of these numbers, which the
// error handler prints after " has occurred in line ". They rise in the order the steps first
// run; the finish runs once, after every step of the walk, so every step from kCreateNewHeader on
// comes after the new header file was created.

namespace split::step {

// Start-up.
constexpr int kBackAtNotice = 10;  // hand-back after "N" at the notice
constexpr int kListDatabases = 20;
constexpr int kReadBackRow = 30;
// 40 and 50: the existence tests of the source and of the new name, whose failures only mean
// "not there" and reach no handler (program::step_failed).
constexpr int kFinishSourceReplace = 42;  // a replace a stopped program left, finished
constexpr int kBackAtMissingSource = 45;
constexpr int kLockTarget = 55;  // an existing data file of the new name locked
constexpr int kFinishTargetReplace = 57;

// Header loading and opening the source.
constexpr int kOpenHeader = 100;
constexpr int kHeaderAtEnd = 110;
constexpr int kReadFieldName = 120;
constexpr int kReadFieldWidth = 130;
constexpr int kCheckFieldCount = 135;  // more fields than the program holds
constexpr int kOpenData = 140;
constexpr int kOpenIndex = 150;

// The walk and the copy.
constexpr int kReadIndexEntry = 200;
constexpr int kTakeDataRecordNumber = 210;
constexpr int kReadDataRecord = 220;
constexpr int kCreateNewData = 230;  // after the old index of the new name is gone, durably;
                                     // then locked and emptied
constexpr int kWriteRecord = 240;    // also writes the records gathered before it

// The finish.
constexpr int kCheckSourceLength = 290;  // the source's data file as long as when it was opened
constexpr int kWriteEndMarkers = 300;    // the records still gathered and both end markers
constexpr int kSyncNewData = 330;
constexpr int kOpenHeaderForCopy = 340;
constexpr int kCreateNewHeader = 350;
constexpr int kReadHeaderCopy = 360;
constexpr int kWriteNewHeader = 370;
constexpr int kSyncNewHeader = 380;
constexpr int kSyncDriveA = 400;
constexpr int kBackAtEnd = 410;  // hand-back to VESPRANO after the last key

}  // namespace split::step
