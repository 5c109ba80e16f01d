// SPDX-License-Identifier: MIT
#include "program/database_listing.h"

#include <string>

#include "console/console.h"
#include "database/formats.h"
#include "files/list_files.h"
#include "files/numbers.h"

namespace program {

// Files are listed straight onto the screen, and their endings are then found by reading each row
// back from it, so `first_row` has to be the row where the listing starts.
void list_databases(Runtime& rt, int first_row, const ListingSteps& steps) {
  console::Console& c = rt.console;
  run_step(rt, steps.list, [&] {
    files::list_files(c, rt.files.drives, *rt.files.fs,
                      "B:*" + std::string(database::kHeaderExtension));
  });
  const std::string ending(database::kHeaderExtension);
  const std::string blanks(ending.size(), ' ');
  const std::string blank_row(console::kColumns, ' ');
  for (int row = first_row; row <= console::kRows; ++row) {
    std::string text = run_step(rt, steps.read_back, [&] { return c.screen.row_text(row); });
    run_step(rt, steps.erase, [&] {
      for (int p = files::find_text(text, ending); p != 0; p = files::find_text(text, ending)) {
        console::move_cursor(c, row, p);
        console::print_text(c, blanks);
        // The copy is blanked together with the screen, since the loop searches the copy and would
        // otherwise find the same ending at `p` again without end.
        files::replace_middle(text, p, blanks);
      }
    });
    if (text == blank_row) break;
  }
}

}  // namespace program
