// SPDX-License-Identifier: MIT
#include "files/list_files.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "errors/failure.h"
#include "files/dos_names.h"
#include "files/errors.h"

namespace files {

namespace {

// Lists a drive folder in two stages: matching_entries finds the folder, filters and sorts its
// names, and only then does list_files print them. A bad pattern or a disk failure is therefore
// raised before the first character is shown. Each entry carries its sort key and finished text,
// so printing only chooses between a blank and a line end.
constexpr int kEntryColumns = 13;  // 12 characters and the blank after them

struct Entry {
  std::string sort_key;  // base and extension padded, upper case: DOS name order
  std::string shown;     // the 12 characters of the listing
  std::string stored;    // the name as the folder holds it (breaks ties of letter case)
};

std::string padded(std::string_view text, size_t width) {
  std::string field(text);
  // resize also cuts longer text, so the field has exactly `width` characters.
  field.resize(width, ' ');
  return field;
}

std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<Entry> matching_entries(const Drives& drives, FileSystem& fs,
                                    std::string_view pattern) {
  char drive = drives.current_drive;
  if (pattern.size() >= 2 && pattern[1] == ':') {
    drive = pattern[0];
    pattern.remove_prefix(2);
  }
  const std::string folder = drive_folder(drives, drive);
  if (folder.empty()) errors::raise_error(errors::kBadFileNumber);
  // A bare drive such as "B:" leaves an empty pattern here and lists like "*.*".
  const std::optional<DosName> wanted = split_dos_name(pattern.empty() ? "*.*" : pattern, true);
  if (!wanted) errors::raise_error(errors::kBadFileNumber);

  FileKind folder_kind = FileKind::kMissing;
  check_disk(fs.kind(folder, &folder_kind));
  if (folder_kind != FileKind::kFolder) errors::raise_error(errors::kDiskNotReady);
  std::vector<std::string> names;
  check_disk(fs.list(folder, &names));

  std::vector<Entry> entries;
  for (const std::string& stored : names) {
    const std::optional<DosName> name = stored_dos_name(stored);
    if (!name || !dos_pattern_matches(*wanted, *name)) continue;
    FileKind kind = FileKind::kMissing;
    // Asked only after the name matched, so a failure on an unrelated entry cannot stop the
    // listing.
    check_disk(fs.entry_kind(folder, stored, &kind));
    if (kind != FileKind::kFile) continue;
    const std::string base = padded(name->base, 8);
    const std::string extension = padded(name->extension, 3);
    // README.MD gets the key "README  MD " and shows as "README  .MD ", 8 + 1 + 3 = 12 characters.
    entries.push_back(Entry{upper_case(base + extension),
                            base + (name->extension.empty() ? " " : ".") + extension, stored});
  }
  // Folder order is not stable on Linux; name order is.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // a.txt and A.TXT share a sort key; the stored name then puts A.TXT first.
    return a.sort_key != b.sort_key ? a.sort_key < b.sort_key : a.stored < b.stored;
  });
  return entries;
}

}  // namespace

void list_files(console::Console& console, const Drives& drives, FileSystem& fs,
                std::string_view pattern) {
  const std::vector<Entry> entries = matching_entries(drives, fs, pattern);
  if (entries.empty()) errors::raise_error(errors::kFileNotFound);
  for (const Entry& entry : entries) {
    console::write_text(console, entry.shown);
    // After a first name from column 1 the cursor is in column 13, giving 12 + 13 = 25: the
    // columns used once a blank and another name follow. A sum equal to kColumns already ends the
    // row.
    if (console::cursor_column(console) - 1 + kEntryColumns < console::kColumns) {
      console::write_char(console, ' ');
    } else {
      console::write_line_end(console);
    }
  }
  // The loop may have just ended the row, and another line end would leave an empty line.
  if (console::cursor_column(console) != 1) console::write_line_end(console);
}

}  // namespace files
