// SPDX-License-Identifier: MIT
// F6 BROWSE, and `kalidor browse NAME`: the records as a table (browse_table.cpp), moved through
// by row and column, looked at whole (Enter), found (/) and gone to (# or :), put in another order
// (s) or without the deleted records (h) for the view alone, edited (F2) and marked deleted (F8).
// A change another program makes to the database shows within a moment: the drive folder is
// watched, and the wait for a key also ends when it reports a change, so nothing is polled. Esc
// goes back to the menu (or ends a browse of the command line); F10 asks "Quit? " as the menu
// does; Ctrl-C ends the program, as at every screen of KALIDOR.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "files/dos_names.h"
#include "manager/operations/steps.h"
#include "manager/screen/browse_view.h"

namespace manager {

namespace {

using namespace browse_screen;

constexpr uint8_t kShiftTab = 15;
constexpr int kNarrowest = 1;

// A watch on the drive folder of the database browsed, ended with the browse. None (-1) where the
// folder cannot be watched: the browse then shows what it read.
struct FolderWatch {
  FolderWatch(program::Runtime& runtime, const DatabaseName& name) : rt(runtime) {
    const std::string folder = files::drive_folder(rt.files.drives, name.drive);
    if (rt.files.fs->watch_folder(folder, &descriptor) != 0) descriptor = -1;
  }
  ~FolderWatch() {
    if (descriptor >= 0) rt.files.fs->end_watch(descriptor);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether one of the changes reported since the last call is to a file of `name`.
  bool changed(const DatabaseName& name) const {
    std::vector<std::string> entries;
    rt.files.fs->changed_entries(descriptor, &entries);
    const std::string base = name.base;
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
      const size_t point = entry.rfind('.');
      return point != std::string::npos &&
             files::equal_ignoring_case(entry.substr(0, point), base) &&
             (files::equal_ignoring_case(entry.substr(point), ".HDR") ||
              files::equal_ignoring_case(entry.substr(point), ".DTA") ||
              files::equal_ignoring_case(entry.substr(point), ".INX"));
    });
  }

  program::Runtime& rt;
  int descriptor = -1;
};

// Reads the database again after another program changed it; the view keeps its record, column,
// order and filter. While another program still holds it, what was read stays shown (its
// release is a change too, and brings the reading).
void read_again(Kalidor& k, std::unique_ptr<Browse>& b, BrowseView& view) {
  try {
    std::unique_ptr<Browse> fresh = open_browse(k.rt, b->name);
    if (fresh->fields.count != b->fields.count) view = first_view(*fresh);
    b = std::move(fresh);
    rebuild_order(k, *b, view);
    if (view.message_of_reading) view.message.clear();
    view.message_of_reading = false;
  } catch (const Refusal& refusal) {
    view.message = screen_text(refusal.message) + ": SHOWN AS IT WAS";
    view.message_of_reading = true;
  }
}

// Acts on one key of the table; false for the key that leaves it.
bool act(Kalidor& k, std::unique_ptr<Browse>& opened, BrowseView& view, const std::string& key) {
  Browse& b = *opened;
  const auto count = static_cast<int>(view.order.size());
  if (key == "\x1b") return false;
  if (key.size() == 1) {
    switch (key[0]) {
      case '/':
        search(k, b, view);
        break;
      case '#':
      case ':':
        go_to_record(k, b, view);
        break;
      case '\r':
        record_view(k, b, view);
        break;
      case '\t':
        ++view.column;
        break;
      case '<':
        view.widths[static_cast<size_t>(view.column)] =
            std::max(view.widths[static_cast<size_t>(view.column)] - 1, kNarrowest);
        break;
      case '>':
        view.widths[static_cast<size_t>(view.column)] =
            std::min(view.widths[static_cast<size_t>(view.column)] + 1, kRoom);
        break;
      case 's':
      case 'S':
        view.descending = view.sorted_by == view.column && !view.descending;
        view.sorted_by = view.column;
        rebuild_order(k, b, view);
        break;
      case 'h':
      case 'H':
        view.hide_deleted = !view.hide_deleted;
        rebuild_order(k, b, view);
        break;
      default:
        break;
    }
    return true;
  }
  switch (static_cast<uint8_t>(key[1])) {
    case console::scan::kUp:
      --view.row;
      break;
    case console::scan::kDown:
      ++view.row;
      break;
    case console::scan::kPageUp:
      view.row -= kRecordRows;
      view.top -= kRecordRows;
      break;
    case console::scan::kPageDown:
      view.row += kRecordRows;
      view.top += kRecordRows;
      break;
    case console::scan::kHome:
    case console::scan::kCtrlHome:
      view.row = 0;
      break;
    case console::scan::kEnd:
    case console::scan::kCtrlEnd:
      view.row = count - 1;
      break;
    case console::scan::kRight:
    case console::scan::kCtrlRight:
      ++view.column;
      break;
    case console::scan::kLeft:
    case console::scan::kCtrlLeft:
    case kShiftTab:
      --view.column;
      break;
    case console::scan::kF2:
      edit_current_field(k, b, view);
      break;
    case kF8:
      mark_current_record(k, b, view);
      break;
    case console::scan::kF10:
      ask_quit(k);  // ends the program after Y
      console::clear_screen(k.rt.console);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

bool browse_dialogue(Kalidor& k) {
  std::unique_ptr<Browse> opened;
  if (!attempt(k, "CAN'T BROWSE " + k.database.text(),
               [&] { opened = open_browse(k.rt, k.database); })) {
    return false;
  }
  const FolderWatch watch(k.rt, k.database);
  console::clear_screen(k.rt.console);
  BrowseView view = first_view(*opened);
  for (;;) {
    settle(*opened, view);
    draw_table(k, *opened, view);
    std::optional<std::string> key =
        watch.descriptor < 0 ? console::poll_key(k.rt.console)
                             : console::poll_key_or_input(k.rt.console, watch.descriptor);
    if (!key) {
      if (watch.changed(opened->name)) read_again(k, opened, view);
      continue;
    }
    view.message.clear();  // shown until a key comes; a redraw for a change keeps it
    view.message_of_reading = false;
    if (key->empty()) continue;
    if (!act(k, opened, view, *key)) return true;
  }
}

}  // namespace manager
