// SPDX-License-Identifier: MIT
#include "tests/support/vesprano_model.h"

#include <cstdio>
#include <random>
#include <string_view>

#include "tests/support/record_file_bytes.h"

namespace testing_support {

namespace {

using console::Key;
namespace scan = console::scan;

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
// Typing draws from this set in a numeric field, and `type_into` also tests against it, so a
// character added here becomes both likelier and accepted.
constexpr std::string_view kNumeric = "1234567890-.+ ";
constexpr std::string_view kText = "ABCXYZabz019 -.#\\";
constexpr std::string_view kNotNumeric = "AQz#";

// Decides how `entry_loop` ends. With kSave no visit confirms a quit, so the loop ends by
// accepting the record; with kQuit the save question is always answered no, so a confirmed quit
// ends it.
enum class Goal { kSave, kQuit };
enum class Exit { kNext, kPrevious, kFirst, kLast, kFinish, kCopyField, kCopyRecord, kQuit };
enum class Result { kAccepted, kQuit };

// Generates the keys and plays their effect at the same moment: each helper that appends to
// `session_.keys` is paired with the change those keys should make to the positions, the value
// areas and the file bytes. A key added without its effect, or the reverse, puts the expected
// files out of step with the typed session. `run` picks the modes, the modes use `select` and
// `entry_loop`, and `save` turns the entry values into bytes.
class Model {
 public:
  Model(const database::FieldList& fields, std::string index, std::string data, uint32_t seed)
      : fields_(fields), rng_(seed) {
    session_.index = std::move(index);
    session_.data = std::move(data);
    const int n = fields_.count;
    entries_.assign(static_cast<size_t>(n), std::string());
    areas_.assign(static_cast<size_t>(n), std::string());
    // Start-up: the end marker is the first index entry beginning with "\"; the record before it
    // is the previous record.
    end_ = 1;
    while (record_at(session_.index, end_, fields_.index_length)[0] != '\\') ++end_;
    current_ = end_;
    previous_ = values_at(end_ - 1);
  }

  // Plays one to four actions, weighted 35 add, 30 modify, 25 display and 10 menu noise in a
  // hundred, then quits from the menu. The session is moved out at the end, so a Model can run
  // once.
  ModelSession run() {
    const int actions = 1 + pick(4);
    for (int i = 0; i < actions; ++i) {
      const int choice = pick(100);
      if (choice < 35) {
        add_mode();
      } else if (choice < 65) {
        modify_mode();
      } else if (choice < 90) {
        display_mode();
      } else {
        menu_noise();
      }
    }
    note("F10, Quit? y: the program ends");
    press(scan::kF10);
    type("y");
    key(kEnter);
    return std::move(session_);
  }

 private:
  // `n` must be above 0. The C++ standard fixes the sequence of std::mt19937 but not the results
  // of the library distributions, so the plain remainder gives the same session for a seed on each
  // platform. Adding, dropping or reordering a draw changes what every existing seed produces.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  void key(uint8_t code) { session_.keys.push_back(console::char_key(code)); }
  void press(uint8_t scan_code) { session_.keys.push_back(console::extended_key(scan_code)); }
  void type(std::string_view text) {
    for (char c : text) key(static_cast<uint8_t>(c));
  }
  void note(std::string what) { session_.what.push_back(std::move(what)); }

  int width(int k) const { return fields_.widths[static_cast<size_t>(k - 1)]; }
  bool numeric(int k) const {
    const std::string& name = fields_.names[static_cast<size_t>(k - 1)];
    return !name.empty() && name.back() == '#';
  }

  // The last four characters of an index entry are the data record number, so index position and
  // data position may differ: an entry ending in "0012" at position 3 leads to data record 12.
  int data_record_number_at(int position) const {
    const std::string entry = record_at(session_.index, position, fields_.index_length);
    return std::stoi(entry.substr(entry.size() - 4));
  }
  // Also sets `number_`, which `save` later uses as the data record to overwrite. The record is
  // cut by the field widths in turn: widths 4 and 2 give the pieces at offsets 0 and 4, and what
  // follows the last field is left out.
  std::vector<std::string> values_at(int position) {
    number_ = data_record_number_at(position);
    const std::string record = record_at(session_.data, number_, fields_.data_length);
    std::vector<std::string> values;
    size_t at = 0;
    for (int k = 1; k <= fields_.count; ++k) {
      values.push_back(record.substr(at, static_cast<size_t>(width(k))));
      at += static_cast<size_t>(width(k));
    }
    return values;
  }

  // Each field gives its first two characters, a one-character value being padded with a blank:
  // values "ABCD" and "7" with number 12 make "AB7 0012".
  std::string index_entry(int number) const {
    std::string entry;
    for (const std::string& value : entries_) entry += (value + " ").substr(0, 2);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return entry + digits;
  }
  std::string data_record() const {
    std::string record;
    for (const std::string& value : entries_) record += value;
    return record + '\r';
  }
  std::string index_marker() const {
    return '\\' + std::string(static_cast<size_t>(fields_.index_length - 1), ' ');
  }
  // The backslash and the carriage return take two of the `data_length` bytes, hence the blanks
  // number two fewer.
  std::string data_marker() const {
    return '\\' + std::string(static_cast<size_t>(fields_.data_length - 2), ' ') + "\r";
  }

  // Writes the entry values to data record `number_` and their index entry to position `current_`.
  // A new record takes the place of the end markers, which move one further: with the end at 4 the
  // record lands at 4, the markers at 5, and both `current_` and `end_` become 5. In place, the
  // end stays put. The saved values become the previous record before the entries are cleared, so
  // F1 and F2 can copy them into the next one.
  void save(bool in_place) {
    const std::string entry = index_entry(number_);
    write_at(session_.data, number_, data_record());
    if (!in_place) {
      write_at(session_.index, current_ + 1, index_marker());
      write_at(session_.data, current_ + 1, data_marker());
    }
    write_at(session_.index, current_, entry);
    note((in_place ? "saved in place at " : "saved new at ") + std::to_string(current_));
    previous_ = entries_;
    for (std::string& value : entries_) value.clear();
    if (!in_place) end_ = ++current_;
  }

  // Typing one character at offset p of `area` (width W): refused in a numeric field unless
  // numeric, and at p = W; insert mode moves the rest right and loses the last character.
  void type_into(int k, std::string& area, int& p, bool insert, char c) {
    // The key is recorded before the checks because the program receives refused characters too;
    // only the effect on the area is skipped.
    key(static_cast<uint8_t>(c));
    if (numeric(k) && kNumeric.find(c) == std::string_view::npos) return;
    if (p == width(k)) return;
    // Inserting X at offset 1 of "ABCD" gives "AXBCD", cut back to "AXBC", with the offset moving
    // on to 2.
    if (insert) {
      area.insert(static_cast<size_t>(p), 1, c);
      area.resize(static_cast<size_t>(width(k)));
    } else {
      area[static_cast<size_t>(p)] = c;
    }
    ++p;
  }

  char random_character(int k) {
    if (numeric(k)) {
      // One character in ten is one the field must refuse, so the refusal is exercised as well.
      if (chance(10)) return kNotNumeric[static_cast<size_t>(pick(kNotNumeric.size()))];
      return kNumeric[static_cast<size_t>(pick(kNumeric.size()))];
    }
    return kText[static_cast<size_t>(pick(kText.size()))];
  }

  // Some editing keys on field k's value area, as the field editor takes them.
  void edit_keys(int k, std::string& area, int actions) {
    const int w = width(k);
    int p = 0;
    bool insert = false;
    for (int i = 0; i < actions; ++i) {
      const int choice = pick(100);
      if (choice < 45) {
        type_into(k, area, p, insert, random_character(k));
      } else if (choice < 62) {
        if (choice < 55) {
          press(scan::kLeft);
        } else {
          // Backspace moves the offset left just as the Left key does and erases nothing.
          key(kBackspace);
        }
        if (p > 0) --p;
      } else if (choice < 72) {
        press(scan::kRight);
        if (p < w) ++p;
      } else if (choice < 80) {
        press(scan::kDel);
        if (p < w) {
          // Del closes the gap and adds a blank at the end to keep the width: at offset 1, "ABCD"
          // becomes "ACD ".
          area.erase(static_cast<size_t>(p), 1);
          area.push_back(' ');
        }
      } else if (choice < 88) {
        press(scan::kIns);
        insert = !insert;
      } else if (choice < 94) {
        const uint8_t ignored[] = {scan::kPageUp, scan::kF3, scan::kCtrlRight, scan::kAltF1};
        press(ignored[pick(4)]);
      } else {
        key(chance(50) ? 9 : 1);  // Tab or Ctrl-A: refused with a beep
      }
    }
  }

  // The quit question: perhaps a wrong key first (it is asked again), then the answer.
  bool quit_question(bool yes) {
    press(scan::kF10);
    if (chance(20)) key('x');
    // One key answers here, with no Enter after it, unlike the quit question at the menu.
    type(yes ? (chance(50) ? "y" : "Y") : (chance(50) ? "n" : "N"));
    return yes;
  }

  // One visit of field k: editing keys, then the key that leaves it. Wrapping up heads for the
  // goal: Esc on the way to saving (field 1 first rid of a leading "\"), F10 and Y to quit.
  Exit visit(int k, bool wrap_up, Goal goal, bool* quit_confirmed) {
    std::string& area = areas_[static_cast<size_t>(k - 1)];
    if (wrap_up) {
      if (goal == Goal::kQuit) {
        *quit_confirmed = quit_question(true);
        return Exit::kQuit;
      }
      // `entry_loop` accepts no record whose first value begins with a backslash, so without this
      // replacement the wrap-up would go round for ever. If the wrap-up starts in a later field,
      // the refused confirmation leads back to field 1 and the next visit repairs it.
      if (k == 1 && area[0] == '\\') {
        int p = 0;
        type_into(k, area, p, false, numeric(k) ? '1' : 'A');
      }
      key(kEsc);
      return Exit::kFinish;
    }
    edit_keys(k, area, pick(6));
    // The eleventh choice, a confirmed quit, can be drawn only when quitting is the goal. A kSave
    // loop draws 0 to 9 and so always ends in a saved record.
    switch (pick(goal == Goal::kQuit ? 11 : 10)) {
      case 0:
        key(kEnter);
        return Exit::kNext;
      case 1:
        press(scan::kDown);
        return Exit::kNext;
      case 2:
        press(scan::kUp);
        return Exit::kPrevious;
      case 3:
        press(scan::kHome);
        return Exit::kFirst;
      case 4:
        press(scan::kEnd);
        return Exit::kLast;
      case 5:
        key(kEsc);
        return Exit::kFinish;
      case 6:
        press(scan::kF1);
        return Exit::kCopyField;
      case 7:
        press(scan::kF2);
        return Exit::kCopyRecord;
      case 8:
      case 9:
        *quit_confirmed = quit_question(false);
        return Exit::kQuit;
      default:
        *quit_confirmed = quit_question(true);
        return Exit::kQuit;
    }
  }

  // Fills only entries that are still empty, meaning fields not left since the form was drawn;
  // entered values stay untouched.
  void blank_fill() {
    for (int k = 1; k <= fields_.count; ++k) {
      std::string& value = entries_[static_cast<size_t>(k - 1)];
      if (value.empty()) value.assign(static_cast<size_t>(width(k)), ' ');
    }
  }

  // Entry and area change together, because leaving the field later copies the area back over the
  // entry.
  void copy_field(int k) {
    entries_[static_cast<size_t>(k - 1)] = previous_[static_cast<size_t>(k - 1)];
    areas_[static_cast<size_t>(k - 1)] = previous_[static_cast<size_t>(k - 1)];
  }

  // The record entry loop on a drawn form, until the record is confirmed (goal kSave) or the
  // quit is (goal kQuit).
  Result entry_loop(Goal goal) {
    const int n = fields_.count;
    // Between 1 and 2n + 4 visits are free; after them each visit wraps up and the save question
    // gets a yes if saving is the goal. This bounds the loop whatever the draws.
    const int budget = 1 + pick(2 * n + 4);
    int k = 1;
    for (int visits = 1;; ++visits) {
      bool quit_confirmed = false;
      const Exit exit = visit(k, visits > budget, goal, &quit_confirmed);
      // A quit question answered no leaves the field's entry as it was, while the area keeps the
      // typed text; the same field is visited again and its next exit stores it.
      if (exit != Exit::kQuit)
        entries_[static_cast<size_t>(k - 1)] = areas_[static_cast<size_t>(k - 1)];
      switch (exit) {
        case Exit::kNext:
          ++k;
          break;
        case Exit::kPrevious:
          --k;
          break;
        case Exit::kFirst:
          k = 1;
          break;
        case Exit::kLast:
          k = n;
          break;
        case Exit::kFinish:
          blank_fill();
          // One past the last field leads to the save question below, as Enter in the last field
          // does.
          k = n + 1;
          break;
        case Exit::kCopyField:
          copy_field(k);
          break;
        case Exit::kCopyRecord:
          for (int i = 1; i <= n; ++i) copy_field(i);
          k = 1;
          break;
        case Exit::kQuit:
          if (quit_confirmed) return Result::kQuit;
          break;
      }
      // Up in field 1 stays in field 1.
      if (k < 1) k = 1;
      if (k > n) {
        blank_fill();
        k = 1;
        if (chance(15)) key('?');  // beeps; the question is asked again
        const bool yes = goal == Goal::kSave && (visits > budget || chance(60));
        type(yes ? (chance(50) ? "y" : "Y") : (chance(50) ? "n" : "N"));
        // `blank_fill` has made the first entry non-empty, so its first character can be read. An
        // index entry starting with a backslash would be taken for the end marker, so such a
        // record goes back to field 1 even after a yes.
        if (yes && entries_[0][0] != '\\') return Result::kAccepted;
      }
    }
  }

  // What is typed after "#": a record number in range or past the end, or one that is none.
  std::string typed_record_number() {
    switch (pick(6)) {
      case 0:
        return "0";
      case 1:
        return "-2";
      case 2:
        return std::to_string(end_ + pick(3));
      case 3:
        return "AB";
      case 4:
        return std::to_string(1 + pick(end_ - 1)) + ".3";
      default:
        return std::to_string(1 + pick(end_ - 1));
    }
  }

  // The record selection: true with the current position on a record, false after Enter.
  bool select(int& selections) {
    for (;;) {
      if (selections++ >= 2 + pick(3)) {
        key(kEnter);
        return false;
      }
      bool moved = true;
      switch (pick(6)) {
        case 0: {
          key('#');
          const std::string line = typed_record_number();
          type(line);
          key(kEnter);
          // std::stoi throws on "AB", so that case is given as 0, which is no record. For "5.3" it
          // stops at the point and yields 5.
          current_ = line == "AB" ? 0 : std::stoi(line);
          break;
        }
        case 1:
          key('+');
          ++current_;
          break;
        case 2:
          key('-');
          --current_;
          break;
        case 3:
          // The position stays as it is: this picks the current record again, or finds none when
          // the position is on the end markers.
          key('*');
          break;
        case 4:
          key('\\');
          current_ = end_ - 1;
          break;
        default:
          if (chance(50)) {
            key('q');
          } else {
            press(scan::kF3);
          }
          // An unknown key selects nothing even if the current position is a record, so it takes
          // the not-found path below.
          moved = false;
          break;
      }
      if (moved && current_ >= 1 && current_ < end_) return true;
      // Not found: to the nearest record, then Enter (what is typed before it is ignored).
      if (current_ >= end_) current_ = end_ - 1;
      // With the end at 5, "+" from position 4 gives 5 and returns to 4, while a typed "-2" goes
      // to 1.
      if (current_ < 1) current_ = 1;
      if (chance(30)) type("zz");
      key(kEnter);
    }
  }

  // Saves exactly `records` new records, then starts one more form and quits from it, which is how
  // the mode is left. The abandoned form changes neither the files nor the previous record.
  void add_mode() {
    const int records = pick(4);
    note("F1: add mode, " + std::to_string(records) + " records");
    press(scan::kF1);
    current_ = end_;
    for (int r = 0;; ++r) {
      for (std::string& value : entries_) value.clear();
      for (int k = 1; k <= fields_.count; ++k) {
        areas_[static_cast<size_t>(k - 1)].assign(static_cast<size_t>(width(k)), ' ');
      }
      if (entry_loop(r < records ? Goal::kSave : Goal::kQuit) == Result::kQuit) break;
      // A new record's data record number equals its index position.
      number_ = current_;
      save(false);
    }
    // Leaving add mode: the end markers at the current position.
    write_at(session_.index, current_, index_marker());
    write_at(session_.data, current_, data_marker());
    end_ = current_;
    note("left add mode, end position " + std::to_string(end_));
  }

  // Each selected record is loaded into entries and areas alike. Quitting the form writes nothing,
  // and the next selection reloads both, so abandoned edits do not carry over.
  void modify_mode() {
    note("F2: modify mode");
    press(scan::kF2);
    int selections = 0;
    while (select(selections)) {
      entries_ = values_at(current_);
      areas_ = entries_;
      const Goal goal = chance(70) ? Goal::kSave : Goal::kQuit;
      note("modifying " + std::to_string(current_));
      if (entry_loop(goal) == Result::kAccepted) save(true);
    }
  }

  // Writes nothing to the files, but the displayed record becomes the previous one, which F1 and
  // F2 copy from in a later add or modify form.
  void display_mode() {
    note("F4: display mode");
    press(scan::kF4);
    int selections = 0;
    while (select(selections)) {
      previous_ = values_at(current_);
      note("displayed " + std::to_string(current_));
    }
  }

  // Changes no model state: the keys must leave the program at its menu with the files untouched,
  // whether the quit question gets "n" or just Enter.
  void menu_noise() {
    note("menu: ignored keys, Quit? answered n");
    key('q');
    press(scan::kF3);
    press(chance(50) ? scan::kF10 : scan::kAltF10);
    type(chance(50) ? "n" : "");
    key(kEnter);
  }

  database::FieldList fields_;
  std::mt19937 rng_;
  ModelSession session_;
  int end_ = 1;      // position of the end markers
  int current_ = 1;  // the current position
  int number_ = 0;   // the data record number of the record worked on
  // What F1 and F2 copy from: at first the last record of the database, then whichever record was
  // last saved or displayed.
  std::vector<std::string> previous_;
  std::vector<std::string> entries_;  // entry values, each empty or its field's width
  std::vector<std::string> areas_;    // what each value area shows
};

}  // namespace

ModelSession random_session(const database::FieldList& fields, const std::string& index,
                            const std::string& data, uint32_t seed) {
  return Model(fields, index, data, seed).run();
}

}  // namespace testing_support
