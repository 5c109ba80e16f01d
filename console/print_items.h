// SPDX-License-Identifier: MIT
#pragma once
// Print items (texts, numbers, blank runs, each with its separator) and the one renderer that turns
// them into characters, for the screen and for text files alike.

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace console {

// Print items and separators.
enum class Separator { kNone, kNextZone, kLineEnd };
struct PrintItem {
  enum class Kind { kText, kNumber, kBlanks };
  Kind kind = Kind::kText;
  std::string text;
  float number = 0;
  int blanks = 0;
  Separator separator = Separator::kNone;
};
inline PrintItem text_item(std::string_view text, Separator separator = Separator::kNone) {
  return PrintItem{PrintItem::Kind::kText, std::string(text), 0, 0, separator};
}
inline PrintItem number_item(float number, Separator separator = Separator::kNone) {
  return PrintItem{PrintItem::Kind::kNumber, {}, number, 0, separator};
}
inline PrintItem blanks_item(int count, Separator separator = Separator::kNone) {
  return PrintItem{PrintItem::Kind::kBlanks, {}, 0, count, separator};
}

// Where rendered items go: the screen, or the bytes of a text file or record buffer.
class ItemTarget {
 public:
  virtual ~ItemTarget() = default;
  // Characters since the last line end (0 at the start of a line).
  virtual int column() const = 0;
  // Writes characters; a line end only through line_end().
  virtual void put(std::string_view text) = 0;
  virtual void line_end() = 0;
};

// The line rules of a target.
struct LineRules {
  int width = 0;          // characters in a line; 0: no limit (a text file)
  int blank_modulus = 1;  // a run of n blanks writes n % blank_modulus of them
};
constexpr LineRules kScreenLines = {kColumns, kColumns};
constexpr LineRules kFileLines = {0, 255};

// Renders the items in order, each followed by its separator; no items at all is a line end.
// Numbers are their number text and one blank. With a line width, a text that does not fit the
// rest of a line that is not empty starts a new line, and a zone that would not fit whole is a
// line end; next zone otherwise pads with blanks to the next multiple of 14 characters.
void render_items(std::initializer_list<PrintItem> items, ItemTarget& target,
                  const LineRules& rules);

}  // namespace console
