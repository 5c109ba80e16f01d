// SPDX-License-Identifier: MIT
#pragma once
// KALIDOR's numbered steps: every call that can raise a failure runs inside one of them, so a
// failure is reported with the same "in line" number every time (on standard error for a
// command, on the screen for the screen program). A failure outside all of them is a fault of the
// program. The file helpers of manager/operations/database_files.h take the numbers of the steps
// they run.

namespace manager::step {

// Finding a file of a drive (the drive folder listed).
constexpr int kFindFile = 10;

// Locking a database before any of its files is read, and finishing a replace of it that a
// stopped program left.
constexpr int kLockDatabase = 15;
constexpr int kFinishReplace = 16;

// Loading the header (program::load_header).
constexpr int kOpenHeader = 20;
constexpr int kHeaderAtEnd = 21;
constexpr int kReadFieldName = 22;
constexpr int kReadFieldWidth = 23;

// Reading whole files.
constexpr int kReadData = 30;
constexpr int kReadIndex = 31;
constexpr int kReadCsv = 32;

// Working out what is checked or written.
constexpr int kCheckConsistency = 40;
constexpr int kBuildIndex = 41;
constexpr int kSortIndex = 42;
constexpr int kGatherRecords = 43;
constexpr int kPlanImport = 44;

// Writing a whole file under a temporary name and renaming it into place.
constexpr int kRemoveTemporary = 50;
constexpr int kWriteTemporary = 51;
constexpr int kSyncTemporary = 52;
constexpr int kRenameIntoPlace = 53;
constexpr int kSyncFolder = 54;

// Making the data file of a new database, in place under its lock.
constexpr int kWriteNewData = 56;

// Appending imported records.
constexpr int kAppendData = 60;
constexpr int kAppendIndexEndMarker = 61;
constexpr int kAppendEntries = 62;
constexpr int kAppendFirstEntry = 63;

// Marking records deleted: their data records first, then their index keys.
constexpr int kMarkData = 65;
constexpr int kMarkIndex = 66;

// Moving a database: the files of the database it replaces and those it leaves taken away.
constexpr int kRemoveMoved = 71;

// Replacing a database under its name (program/database_replace.h).
constexpr int kReplaceBegin = 72;
constexpr int kReplaceWrite = 73;
constexpr int kReplaceCommit = 74;
constexpr int kReplaceRename = 75;
constexpr int kReplaceEnd = 76;

// Purging and splitting a database into a new one (program/record_copy.h): the walk,
// the source header read for its copy; the new files put in place by the replace.
constexpr int kCopyCheckFieldCount = 81;
constexpr int kCopyOpenData = 82;
constexpr int kCopyOpenIndex = 83;
constexpr int kCopyReadIndexEntry = 84;
constexpr int kCopyTakeRecordNumber = 85;
constexpr int kCopyReadDataRecord = 86;
constexpr int kCopyRecord = 87;
constexpr int kCopyCheckSourceLength = 88;
constexpr int kCopyEndMarkers = 89;
constexpr int kCopyReadHeader = 90;

// The screen program.
constexpr int kClearSoftKeys = 100;
constexpr int kPlaceMenuPrompt = 110;
constexpr int kPlaceNotice = 115;
constexpr int kListDatabases = 120;
constexpr int kEraseEnding = 125;
constexpr int kPlaceNamePrompt = 130;
constexpr int kPlaceProgress = 135;
constexpr int kStartVesprano = 140;
constexpr int kPlaceQuitQuestion = 145;
constexpr int kListDriveA = 150;

// Browsing: the index read, the records read as they are shown, the rows placed.
constexpr int kBrowseIndex = 160;
constexpr int kBrowseRecord = 161;
constexpr int kBrowseSearch = 162;
constexpr int kPlaceBrowseRow = 165;
// Editing in the browse: the field editor's screen work, and the save of the record.
constexpr int kBrowseEditorCursor = 170;
constexpr int kBrowseEditorReadCell = 171;
constexpr int kBrowseEditorWriteCell = 172;
constexpr int kBrowseEditorMessage = 173;
constexpr int kBrowseEditorIndicator = 174;
constexpr int kBrowseEditorQuit = 175;
constexpr int kBrowseReadEntry = 180;
constexpr int kBrowseReadSaved = 181;
constexpr int kBrowseCompose = 182;
constexpr int kBrowseFillEntry = 183;
constexpr int kBrowseWriteEntry = 184;
constexpr int kBrowseFillRecord = 185;
constexpr int kBrowseWriteRecord = 186;
constexpr int kBrowseSyncSaved = 187;
// Watching the drive folder of the database browsed for changes by other programs.
constexpr int kBrowseWatch = 190;

}  // namespace manager::step

namespace manager::resume {

// The screen program's menu: after a failure it shows the failure and draws the menu again.
constexpr int kMenu = 1;
// The command line: a failed command reports its failure and ends.
constexpr int kCommandFailed = 2;

}  // namespace manager::resume
