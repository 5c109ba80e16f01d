// SPDX-License-Identifier: MIT
#include "manager/operations/step_words.h"

#include "manager/operations/steps.h"

namespace manager {

// Maps a step number to what was being done and what its failure leaves behind. For a replace, the
// second part turns on the commit: up to it the old database stays, after it the replace gets
// finished later.
StepWords step_words(int step) {
  // The returned views point at string literals, so they stay valid after the return.
  constexpr std::string_view kTakenBack = "the replace was taken back: the old database stays";
  constexpr std::string_view kRecorded =
      "the replace is recorded: the next program that opens the database finishes it";
  switch (step) {
    case step::kFinishReplace:
      return {"finishing an interrupted replace",
              "the next program that opens the database tries again"};
    case step::kReplaceBegin:
      return {"beginning the replace", "nothing was changed"};
    case step::kReplaceWrite:
      return {"writing the new files under temporary names", kTakenBack};
    case step::kReplaceCommit:
      return {"recording the renames to make", kTakenBack};
    case step::kReplaceRename:
      return {"renaming the new files into place", kRecorded};
    // Same ending as a failed rename: while the record remains, the next program that opens the
    // database still acts on it.
    case step::kReplaceEnd:
      return {"removing the record of the finished replace", kRecorded};
    case step::kCopyReadDataRecord:
      return {"reading the record an index entry names", "nothing was written"};
    case step::kCopyCheckSourceLength:
      return {"the data file changed while it was copied", "nothing was written"};
    default:
      return {};
  }
}

}  // namespace manager
