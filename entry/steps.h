// SPDX-License-Identifier: MIT
#pragma once
// VESPRANO's numbered steps: every step that can fail carries one of these numbers, so a failure
// at a given step is always reported with the same "in line" number, and the error recovery tells
// the failing steps apart by them. Every call that can raise a failure runs inside one of them: a
// failure outside all of them is a fault of the program (program/run_program.h). A step may run
// again from its start (a retry), so a step body never changes a value it also reads.

namespace entry::step {

// Start-up.
constexpr int kClearSoftKeys = 10;

// Database selection.
constexpr int kListDatabases = 100;
constexpr int kReadBackRow = 110;
constexpr int kEraseEnding = 115;
constexpr int kTestHeaderOpen = 120;
constexpr int kPlaceNamePrompt = 130;

// Header loading and file opening.
constexpr int kLockDatabase = 195;   // before the header is read
constexpr int kFinishReplace = 197;  // a replace a stopped program left, after the lock
constexpr int kOpenHeader = 200;
constexpr int kHeaderAtEnd = 205;
constexpr int kReadFieldName = 210;
constexpr int kReadFieldWidth = 215;
constexpr int kOpenIndex = 220;
constexpr int kOpenData = 225;
constexpr int kCheckDataLength = 230;
constexpr int kReadIndexForMarker = 235;
constexpr int kRereadMarkerEntry = 240;
constexpr int kReadLastEntry = 245;
constexpr int kReadLastRecord = 250;
constexpr int kRereadLastRecord = 255;
constexpr int kRereadEndMarker = 260;
constexpr int kBlankPreviousRecord = 265;

// End markers.
constexpr int kFillIndexEndMarker = 300;
constexpr int kWriteIndexEndMarker = 302;
constexpr int kFillDataEndMarker = 305;
constexpr int kWriteDataEndMarker = 307;
constexpr int kSyncEndMarkers = 310;

// Main menu and hand-overs.
constexpr int kStartTorvalk = 400;
constexpr int kStartKalidor = 410;
constexpr int kPlaceMenuPrompt = 420;
constexpr int kPlaceQuitQuestion = 430;

// Saving a record (add and modify mode) and reading one (display and modify mode). A new record
// goes data record and the data end marker behind it first, then its index entry behind a "\"
// (still the end marker) and the index end marker behind it, then a sync of both, then the
// entry's first character, which commits it.
constexpr int kFillDataRecord = 500;
constexpr int kWriteDataRecord = 505;
constexpr int kWriteMaskedEntry = 527;
constexpr int kSyncBeforeCommit = 530;
constexpr int kReadEntryToReplace = 532;  // in place: kept to put back if the save fails
constexpr int kReadRecordToReplace = 533;
constexpr int kFillIndexRecord = 535;
constexpr int kWriteIndexRecord = 540;
constexpr int kSyncSavedRecord = 545;
constexpr int kComposeRecord = 550;
constexpr int kReadIndexEntry = 600;
constexpr int kReadDataRecord = 605;

// The prompts of the record selection on row 24.
constexpr int kPlaceSelectionPrompt = 610;
constexpr int kPlaceNumberQuestion = 615;
constexpr int kPlaceNotFound = 620;

// The record form, the record entry loop and add mode.
constexpr int kPlaceLabel = 700;
constexpr int kPlaceTitle = 705;
constexpr int kPlaceValue = 710;
constexpr int kPlaceMessage = 715;
constexpr int kPlaceFieldCursor = 720;
constexpr int kBlankFill = 725;
constexpr int kPlaceConfirmation = 730;
constexpr int kPlaceFullAnswer = 735;

// The field editor: every place it puts the cursor or reads a screen cell.
constexpr int kEditorCursor = 800;
constexpr int kEditorReadCell = 805;
constexpr int kEditorWriteCell = 810;
constexpr int kEditorRowOne = 815;
constexpr int kEditorReadIndicator = 820;
constexpr int kEditorQuitQuestion = 825;

}  // namespace entry::step

namespace entry::resume {

// Where the error recovery continues after it has closed the database off on a full disk.
constexpr int kAfterDiskFull = 1;
// Where the database selection starts again, from the listing, when the user goes back from its
// retry screen.
constexpr int kChooseAgain = 2;

}  // namespace entry::resume
