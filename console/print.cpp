// SPDX-License-Identifier: MIT
// Print items: the renderer shared by the screen and the text files, and printing on the screen.

#include "console/console.h"
#include "console/number_text.h"
#include "console/print_items.h"

namespace console {
namespace {

// Lays out print items as characters on a target, which reports its column and takes text and line
// ends. Each item is written first and its separator then acts on the column the item left behind,
// so the order matters. The screen functions at the end wrap the console as such a target and go
// through the same renderer.
constexpr int kZoneWidth = 14;

void put_blanks(ItemTarget& target, int count) {
  if (count > 0) target.put(std::string(static_cast<size_t>(count), ' '));
}

void put_text(ItemTarget& target, const LineRules& rules, std::string_view text) {
  const int room = rules.width - target.column();
  // Width 0 must skip this test, as room would then be zero or negative. At column 0 a line end
  // would only add an empty line, so an overlong text starts there.
  if (rules.width > 0 && static_cast<int>(text.size()) > room && target.column() != 0) {
    target.line_end();
  }
  target.put(text);
}

void next_zone(ItemTarget& target, const LineRules& rules) {
  const int offset = target.column();
  // The gap is 1 to 14, never 0. With width 80, offset 55 gives 1 and pads; offset 56 gives 14,
  // and 56 + 14 + 14 exceeds 80, so the line ends.
  const int gap = kZoneWidth - offset % kZoneWidth;
  if (rules.width > 0 && offset + gap + kZoneWidth > rules.width) {
    target.line_end();
  } else {
    put_blanks(target, gap % rules.blank_modulus);
  }
}

// The screen as a target: the cursor's column, the character writer.
class ScreenTarget : public ItemTarget {
 public:
  explicit ScreenTarget(Console& console) : console_(console) {}
  // Cursor columns count from 1, target columns from 0.
  int column() const override { return cursor_column(console_) - 1; }
  void put(std::string_view text) override { write_text(console_, text); }
  void line_end() override { write_line_end(console_); }

 private:
  Console& console_;
};

}  // namespace

void render_items(std::initializer_list<PrintItem> items, ItemTarget& target,
                  const LineRules& rules) {
  if (items.size() == 0) {
    target.line_end();
    return;
  }
  for (const PrintItem& item : items) {
    switch (item.kind) {
      case PrintItem::Kind::kText:
        put_text(target, rules, item.text);
        break;
      case PrintItem::Kind::kNumber:
        put_text(target, rules, number_text(item.number) + " ");
        break;
      case PrintItem::Kind::kBlanks:
        // With modulus 80, 85 blanks write 5 and 80 write none.
        if (item.blanks > 0) put_blanks(target, item.blanks % rules.blank_modulus);
        break;
    }
    switch (item.separator) {
      case Separator::kNone:
        break;
      case Separator::kNextZone:
        next_zone(target, rules);
        break;
      case Separator::kLineEnd:
        target.line_end();
        break;
    }
  }
}

void print(Console& console, std::initializer_list<PrintItem> items) {
  ScreenTarget screen(console);
  render_items(items, screen, kScreenLines);
}

void print_line(Console& console, std::string_view text) {
  print(console, {text_item(text, Separator::kLineEnd)});
}

void print_text(Console& console, std::string_view text) {
  print(console, {text_item(text)});
}

}  // namespace console
