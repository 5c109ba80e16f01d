// Print items with their placement rules.

#include "console/console.h"
#include "console/number_text.h"

namespace console {
namespace {

constexpr int kZoneWidth = 14;

// A text that does not fit the rest of the row starts on a new row, unless the row is empty.
void print_text_item(Console& console, std::string_view text) {
  int room = kColumns - (cursor_column(console) - 1);
  if (static_cast<int>(text.size()) > room && cursor_column(console) != 1) {
    write_line_end(console);
  }
  write_text(console, text);
}

void print_blanks(Console& console, int count) {
  if (count < 0) return;
  for (int i = 0; i < count % kColumns; ++i) write_char(console, ' ');
}

void next_zone(Console& console) {
  int offset = cursor_column(console) - 1;
  int gap = kZoneWidth - offset % kZoneWidth;
  if (offset + gap + kZoneWidth > kColumns) {
    write_line_end(console);
  } else {
    print_blanks(console, gap);
  }
}

}  // namespace

void print(Console& console, std::initializer_list<PrintItem> items) {
  if (items.size() == 0) {
    write_line_end(console);
    return;
  }
  for (const PrintItem& item : items) {
    switch (item.kind) {
      case PrintItem::Kind::kText:
        print_text_item(console, item.text);
        break;
      case PrintItem::Kind::kNumber:
        print_text_item(console, number_text(item.number) + " ");
        break;
      case PrintItem::Kind::kBlanks:
        print_blanks(console, item.blanks);
        break;
    }
    switch (item.separator) {
      case Separator::kNone:
        break;
      case Separator::kNextZone:
        next_zone(console);
        break;
      case Separator::kLineEnd:
        write_line_end(console);
        break;
    }
  }
}

void print_line(Console& console, std::string_view text) {
  print(console, {text_item(text, Separator::kLineEnd)});
}

void print_text(Console& console, std::string_view text) {
  print(console, {text_item(text)});
}

}  // namespace console
