// SPDX-License-Identifier: MIT
// The screen program's dialogues: choosing, creating, sorting, indexing and checking a database.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/word_wrap.h"
#include "files/dos_names.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "manager/operations/capacity.h"
#include "manager/operations/counted.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/operations.h"
#include "manager/operations/step_words.h"
#include "manager/operations/steps.h"
#include "manager/screen/screen.h"
#include "program/database_listing.h"
#include "program/start_of_run.h"

namespace manager {

namespace {

using console::print_line;

// With the heading, the blank line under it, the "MORE" line and the two lines show_and_wait adds,
// a full list comes to 23 lines.
constexpr int kProblemsShown = 18;

// The fields in two columns, numbered, as the split dialogue shows them.
void print_field_list(Kalidor& k, const database::FieldList& fields) {
  const int n = fields.count;
  // Rounded up so that an odd count puts the extra field on the left: 7 fields give 4 rows, 1
  // beside 5, 2 beside 6, 3 beside 7, and 4 beside an empty name.
  const int half = (n + 1) / 2;
  for (int i = 1; i <= half; ++i) {
    const std::string right = i + half <= n ? fields.names[i + half - 1] : "";
    console::print(
        k.rt.console,
        {console::number_item(static_cast<float>(i), console::Separator::kNextZone),
         console::text_item(fields.names[i - 1], console::Separator::kNextZone),
         console::text_item("", console::Separator::kNextZone),
         console::number_item(static_cast<float>(i + half), console::Separator::kNextZone),
         console::text_item(right, console::Separator::kLineEnd)});
  }
}

// Whether the folder of `drive` holds a header file. A folder that cannot be listed is told by
// the listing itself.
bool holds_a_header(Kalidor& k, char drive) {
  std::vector<std::string> names;
  const std::string folder = files::drive_folder(k.rt.files.drives, drive);
  if (k.rt.files.fs->list(folder, &names) != 0) return true;
  for (const std::string& name : names) {
    // The ending counts in either case, and something must stand before it: a file called just
    // ".HDR" is passed over.
    if (name.size() > 4 && files::equal_ignoring_case(name.substr(name.size() - 4), ".HDR")) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Gives a message in the form the console prints: PC character codes, in capitals. Text that can't
// be converted is used byte for byte, so a message is never lost. Only a to z are raised; accented
// letters keep their case.
std::string screen_text(std::string_view utf8) {
  std::string bytes;
  std::string ignored;
  if (!utf8_to_cp437(utf8, &bytes, &ignored)) bytes = utf8;
  for (char& c : bytes) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return bytes;
}

// On false the reason is already on the screen, so the callers just ask for the name again.
bool typed_database(Kalidor& k, const std::string& typed, DatabaseName* name) {
  std::string problem;
  if (parse_database_name(typed, name, &problem)) return true;
  print_line(k.rt.console);
  print_line(k.rt.console, screen_text(problem));
  print_line(k.rt.console);
  return false;
}

// The name must be set before the summary is made, because refresh_summary reads the database
// named in `k`. Callers come here only after they found the header file or created the database.
void choose_this(Kalidor& k, const DatabaseName& name) {
  k.database = name;
  k.chosen = true;
  refresh_summary(k);
}

void refresh_summary(Kalidor& k) {
  k.summary = "CAN'T BE READ";  // stays when a failure stops the reading (it is shown)
  // A failure that is not a Refusal leaves this function uncaught; show_failure then prints this
  // text as its first line.
  k.doing = "CAN'T READ " + k.database.text();
  try {
    const CheckResult result = check_database(k.rt, k.database);
    if (result.problems.empty()) {
      k.summary = counted(result.fields, "FIELD", "FIELDS") + ", " +
                  counted(result.records, "RECORD", "RECORDS");
    } else if (!database_file(k.rt, k.database, program::DatabaseFile::kIndex).exists) {
      // Reached only when the check found problems. A missing index is named ahead of the others,
      // as building it is the step to take first; anything else shows up in the summary made after
      // that.
      k.summary = "NO INDEX YET: PRESS F4 TO BUILD IT";
    } else {
      k.summary = "NOT CONSISTENT: PRESS F5 TO SEE WHY";
    }
  } catch (const Refusal& refusal) {
    // A refusal becomes the summary itself, so choosing or refreshing goes on without stopping at
    // a message.
    k.summary = screen_text(refusal.message);
  }
  k.summary = k.summary.substr(0, console::kColumns - 9);
}

// Gives only the first problem found, or the refusal's message; `reason` is left untouched when
// the result is true. The text put in `k.doing` ends in a colon because a reason is meant to
// follow it.
bool chosen_database_opens(Kalidor& k, std::string* reason) {
  k.doing = k.database.text() + " CANNOT BE OPENED YET:";
  try {
    const CheckResult result = check_database(k.rt, k.database);
    if (result.problems.empty()) return true;
    *reason = screen_text(result.problems.front());
  } catch (const Refusal& refusal) {
    *reason = screen_text(refusal.message);
  }
  return false;
}

void show_and_wait(Kalidor& k, const std::vector<std::string>& lines) {
  console::Console& c = k.rt.console;
  console::clear_screen(c);
  for (const std::string& line : lines) print_line(c, line);
  print_line(c);
  console::print_text(c, "PRESS ANY KEY TO GO ON ");
  console::read_keys(c, 1);
}

// Tells of a failed program step, as opposed to a Refusal, which attempt shows. The error and step
// numbers are taken from the run's state first, before the screen is used to show them.
void show_failure(Kalidor& k) {
  const int error = program::error_number(k.rt);
  const int step = program::step_number(k.rt);
  std::vector<std::string> lines;
  if (!k.doing.empty()) lines.push_back(k.doing);
  // For the two listing steps, "file not found" means that no header file matched, so it gets
  // plain words in place of an error and a line number.
  if ((step == step::kListDatabases || step == step::kListDriveA) &&
      error == errors::kFileNotFound) {
    lines.push_back("CAN'T FIND A HEADER FILE");
  } else {
    lines.push_back(screen_text(errors::error_message(error)) + " IN LINE " + std::to_string(step));
  }
  // A step whose failure leaves something to know: what it did, the system's reason, what stays.
  const StepWords words = step_words(step);
  // Steps without words of their own add nothing here. For the others the text is what was being
  // done, then ": " and the system's reason if there is one, then "; " and what is left behind,
  // broken to the screen's width.
  if (!words.doing.empty()) {
    const int os_error = program::os_error(k.rt);
    for (std::string& line : console::wrap_words(
             screen_text(std::string(words.doing) +
                         (os_error != 0 ? std::string(": ") + std::strerror(os_error) : "") +
                         (words.left.empty() ? "" : "; " + std::string(words.left))),
             console::kColumns)) {
      lines.push_back(std::move(line));
    }
  }
  show_and_wait(k, lines);
}

// Runs an operation that may refuse. True means it ran to its end; false means it threw a Refusal,
// which the user has already seen and answered with a key, so callers simply go back. The screen
// then still holds that message, and a caller that draws only changed rows must clear it. Any
// other exception passes through.
bool attempt(Kalidor& k, std::string_view what, const std::function<void()>& operation) {
  std::vector<std::string> lines;
  // Set before the operation starts, so that a failure passing through here can still be headed by
  // what was being tried.
  k.doing = what;
  try {
    operation();
    return true;
  } catch (const Refusal& refusal) {
    lines.push_back(std::string(what));
    // A line of the message too long for a row breaks between words.
    const auto add = [&lines](std::string_view line) {
      const std::string text = screen_text(line);
      // A line that fits goes in as it stands; only a longer one is broken up.
      if (text.size() <= static_cast<size_t>(console::kColumns)) {
        lines.push_back(text);
        return;
      }
      for (std::string& part : console::wrap_words(text, console::kColumns)) {
        lines.push_back(std::move(part));
      }
    };
    std::string message = refusal.message;
    // Each pass adds the text before a line break and removes it with the break: "A\nB" adds A
    // here and leaves B for the call after the loop. A message without a break is added whole by
    // that call.
    for (std::string::size_type end; (end = message.find('\n')) != std::string::npos;) {
      add(message.substr(0, end));
      message.erase(0, end + 1);
    }
    add(message);
  }
  show_and_wait(k, lines);
  return false;
}

// Clears the screen, shows the title and returns the function that the operation calls with its
// counts. That function holds a reference to `k`, so it must not be kept longer than `k` lives.
Progress progress_screen(Kalidor& k, std::string_view title) {
  console::Console& c = k.rt.console;
  console::clear_screen(c);
  program::run_step(k.rt, step::kPlaceProgress, [&] { console::move_cursor(c, 10, 1); });
  console::print_text(c, title);
  c.terminal->show(c.screen);
  return [&k](int done, int total) {
    console::Console& console = k.rt.console;
    program::run_step(k.rt, step::kPlaceProgress, [&] { console::move_cursor(console, 12, 35); });
    // The blanks at the end cover what a longer count may have left in those cells.
    console::print_text(console, std::to_string(done) + " OF " + std::to_string(total) + "   ");
    // Sent to the terminal at every call, so that the count moves while the operation is still
    // running.
    console.terminal->show(console.screen);
  };
}

void choose_database(Kalidor& k) {
  console::Console& c = k.rt.console;
  console::clear_screen(c);
  k.doing.clear();  // no file found is told as such (show_failure)
  // A name on drive A can be typed even when drive B holds no database yet.
  if (holds_a_header(k, 'B')) {
    program::list_databases(k.rt, 1,
                            {.list = step::kListDatabases,
                             .read_back = step::kEraseEnding,
                             .erase = step::kEraseEnding});
  } else {
    print_line(c, "NO DATABASE ON DRIVE B YET");
  }
  program::run_step(k.rt, step::kPlaceNamePrompt, [&] { console::move_cursor(c, 9, 1); });
  print_line(c, "(A:NAME FOR A DATABASE ON DRIVE A)");
  DatabaseName name;
  for (;;) {
    const std::string typed = console::read_line(c, "Which file would you like to use? ");
    // Enter alone leaves the database chosen before, and its summary, as they were.
    if (typed.empty()) return;
    if (typed_database(k, typed, &name)) break;
  }
  bool exists = false;
  if (!attempt(k, "CAN'T OPEN " + name.text(), [&] {
        // Only the header is looked for. A database without its index can thus be chosen, and its
        // summary then tells the user to build it. A refusal while looking is kept apart from a
        // file that is simply not there.
        exists = database_file(k.rt, name, program::DatabaseFile::kHeader).exists;
      })) {
    return;
  }
  if (!exists) {
    show_and_wait(k, {"Can't find file " + name.file("HDR")});
    return;
  }
  choose_this(k, name);
}

void create_dialogue(Kalidor& k) {
  console::Console& c = k.rt.console;
  console::clear_screen(c);
  print_line(c, "CREATE A DATABASE ON DRIVE B (A:NAME FOR ONE ON DRIVE A)");
  print_line(c);
  DatabaseName name;
  for (;;) {
    const std::string typed = console::read_line(c, "NAME OF THE NEW DATABASE: ");
    if (typed.empty()) return;
    if (!typed_database(k, typed, &name)) continue;
    // Starts false for each name typed; otherwise one name already taken would make every later
    // one look taken.
    bool exists = false;
    if (!attempt(k, "CAN'T CREATE " + name.text(), [&] {
          for (program::DatabaseFile kind :
               {program::DatabaseFile::kHeader, program::DatabaseFile::kData,
                program::DatabaseFile::kIndex}) {
            // One of the three files is enough to refuse the name, so that creating a database
            // never starts over the remains of another. Once one is found the rest are not looked
            // up.
            exists = exists || database_file(k.rt, name, kind).exists;
          }
        })) {
      return;
    }
    if (!exists) break;
    print_line(c, name.text() + " ALREADY EXISTS");
  }
  print_line(c);
  print_line(c, "Give each field's name and width; Enter alone as a name ends the list.");
  std::vector<NewField> fields;
  while (static_cast<int>(fields.size()) < database::kMaxFields) {
    // Counts accepted fields only, so a refused name is asked for again under the same number.
    const std::string number = std::to_string(fields.size() + 1);
    NewField field;
    field.name = console::read_line(c, "FIELD " + number + " NAME: ");
    if (field.name.empty()) break;
    // A name given twice is told before its width is asked for.
    std::string refused = field_name_problem(field.name);
    if (refused.empty()) refused = repeated_name_problem(fields, field.name);
    if (!refused.empty()) {
      print_line(c, screen_text(refused));
      continue;
    }
    for (;;) {
      const std::string width = console::read_line(c, "FIELD " + number + " WIDTH: ");
      // The new field is tried on a copy together with all those before it, since the list is
      // judged as a whole. `fields` changes only when the copy has no problems.
      std::vector<NewField> tried = fields;
      // The width of 0 only holds the place until parse_width fills it in.
      tried.push_back(NewField{field.name, 0});
      if (!parse_width(width, &tried.back().width)) {
        print_line(c, "THE WIDTH MUST BE A WHOLE NUMBER FROM 1");
        continue;
      }
      const std::vector<std::string> problems = field_list_problems(tried);
      if (!problems.empty()) {
        for (const std::string& problem : problems) print_line(c, screen_text(problem));
        // The width question has no way out of its own. Going back to the name lets Enter end the
        // list with the fields accepted so far, where a list that no width could make good would
        // otherwise ask forever. The 1 counts the field being tried.
        if (fields.size() + 1 > static_cast<size_t>(kFieldsInOneColumn)) break;  // name again
        continue;
      }
      fields = tried;
      break;
    }
  }
  // Ending the list before its first field gives up without a question; nothing has been created.
  if (fields.empty()) return;
  print_line(c);
  for (;;) {
    console::print_text(c, "CREATE " + name.text() + " WITH " +
                               counted(static_cast<long long>(fields.size()), "FIELD", "FIELDS") +
                               "? (Y/N) ");
    const std::string key = console::read_keys(c, 1);
    console::write_line_end(c);
    const program::Answer given = program::answer_of(key);
    if (given == program::Answer::kNo) return;
    // Only a yes leads on to create_database; a key that is neither yes nor no brings the question
    // back.
    if (given == program::Answer::kYes) break;
  }
  if (attempt(k, "CAN'T CREATE " + name.text(), [&] { create_database(k.rt, name, fields); })) {
    choose_this(k, name);
    // Long records leave room for fewer records than a record number allows: said here.
    const int most = most_records(new_field_list(fields));
    show_and_wait(k, {name.text() + " IS CREATED" +
                      (most < kMostRecords ? ": IT CAN HOLD " + counted(most, "RECORD", "RECORDS")
                                           : std::string())});
  }
}

void sort_dialogue(Kalidor& k) {
  console::Console& c = k.rt.console;
  database::FieldList fields;
  // The fields are read before the screen is cleared for the list, so a database that can't be
  // read ends the dialogue here.
  if (!attempt(k, "CAN'T SORT " + k.database.text(),
               [&] { fields = read_field_list(k.rt, k.database); })) {
    return;
  }
  console::clear_screen(c);
  print_line(c);
  print_line(c);
  print_field_list(k, fields);
  std::string field;
  for (;;) {
    print_line(c);
    field = console::read_line(c, "WHICH FIELD WOULD YOU LIKE TO SORT BY? (Enter the NAME)  ");
    if (field.empty()) return;
    bool known = false;
    // The name must match exactly, capitals and small letters included; a field's number from the
    // list is not taken.
    for (const std::string& name : fields.names) known = known || name == field;
    if (known) break;
    print_line(c, field + " IS NOT IN " + k.database.text());
  }
  // This clears the field list from the screen, so it comes after the last question.
  const Progress progress = progress_screen(k, "SORTING " + k.database.text() + " BY " + field);
  if (attempt(k, "CAN'T SORT " + k.database.text(),
              [&] { sort_database(k.rt, k.database, {field}, progress); })) {
    // The summary is made again before the wait, so it already describes the sorted database when
    // the user goes on. After a refusal it is left as it was.
    refresh_summary(k);
    show_and_wait(k, {k.database.text() + " IS SORTED BY " + field});
  }
}

void index_dialogue(Kalidor& k) {
  const Progress progress = progress_screen(k, "BUILDING THE INDEX OF " + k.database.text());
  int records = 0;
  // The count comes back through `records`, which is used only when the operation ran to its end.
  // A refusal's message replaces the progress screen.
  if (attempt(k, "CAN'T BUILD THE INDEX OF " + k.database.text(),
              [&] { records = index_database(k.rt, k.database, progress); })) {
    refresh_summary(k);
    show_and_wait(k, {"THE INDEX OF " + k.database.text() + " HOLDS " +
                      counted(records, "RECORD", "RECORDS")});
  }
}

void check_dialogue(Kalidor& k) {
  CheckResult result;
  if (!attempt(k, "CAN'T CHECK " + k.database.text(),
               [&] { result = check_database(k.rt, k.database); })) {
    return;
  }
  // This checks the database a second time for the summary, while `result` keeps the full list of
  // problems for the screen. It is done whether or not there are any, so the summary agrees with
  // what was just found.
  refresh_summary(k);
  if (result.problems.empty()) {
    show_and_wait(k, {k.database.text() + ": " + counted(result.records, "RECORD", "RECORDS") +
                      ", CONSISTENT"});
    return;
  }
  std::vector<std::string> lines{k.database.text() + " HAS THESE PROBLEMS:", ""};
  const int count = static_cast<int>(result.problems.size());
  for (int i = 0; i < count && i < kProblemsShown; ++i) {
    // Cut rather than wrapped, so that each problem takes one entry and the limit on their number
    // keeps the list on the screen.
    lines.push_back(screen_text(result.problems[i]).substr(0, console::kColumns));
  }
  // With 25 problems, 18 are listed and this line says "AND 7 MORE"; with exactly 18 it is left
  // out.
  if (count > kProblemsShown) {
    lines.push_back("AND " + std::to_string(count - kProblemsShown) + " MORE");
  }
  show_and_wait(k, lines);
}

}  // namespace manager
