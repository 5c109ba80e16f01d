// SPDX-License-Identifier: MIT
#include "manager/operations/appending.h"

#include <string>

#include "database/formats.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

size_t offset_of(int position, int length) {
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

}  // namespace

void append_records(DatabaseLock& lock, const database::FieldList& fields, int position,
                    std::string_view data_block, std::string_view entries) {
  const int record_length = fields.data_length;
  const int entry_length = fields.index_length;
  const int count = static_cast<int>(entries.size() / static_cast<size_t>(entry_length));
  if (count == 0) return;
  const int end = position + count;
  bool entry_on_old_marker = false;
  program::undo_on_failure(
      [&] {
        // Until the entry on the old end marker is written, the old end marker hides everything
        // new.
        write_in_place(lock, lock.data_file, offset_of(position, record_length), data_block,
                       step::kAppendData);
        write_in_place(lock, lock.index_file, offset_of(end, entry_length),
                       database::index_end_marker(entry_length), step::kAppendIndexEndMarker);
        // The entries go in with "\" in place of the first one's first character, which every
        // reader still takes for the old end marker; the last write changes that one character
        // only, so a power loss in the middle of it cannot leave half an entry.
        std::string hidden(entries);
        hidden[0] = database::kEndMarkerChar;
        write_in_place(lock, lock.index_file, offset_of(position, entry_length), hidden,
                       step::kAppendEntries);
        entry_on_old_marker = true;
        write_in_place(lock, lock.index_file, offset_of(position, entry_length),
                       entries.substr(0, static_cast<size_t>(entry_length)),
                       step::kAppendFirstEntry);
      },
      [&] {
        // The failure is reported. The old end marker of the data file goes back where the index
        // still has its own; once the entry on it may have been written, the new records stay:
        // either index then loads.
        if (!entry_on_old_marker) {
          put_back(lock, lock.data_file, offset_of(position, record_length),
                   database::data_end_marker(record_length));
        }
      });
}

}  // namespace manager
