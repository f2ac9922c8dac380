/*
 * Turns findings into text: Print writes every line grouped by kind, notes first, then errors,
 * warnings and the lines for unlisted problems; Summary counts listed and unlisted problems alike.
 * The helpers name a block's file and word a wrong contents count.
 */
#include "tools/reading/findings.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "authoring/plural.h"

namespace tools {

using authoring::Count;

void Findings::Print(std::ostream& to) const {
  for (const std::string& line : notes) to << line << "\n";
  for (const std::string& line : errors) to << line << "\n";
  for (const std::string& line : warnings) to << line << "\n";
  for (const std::string& line : unlisted) to << line << "\n";
}

std::string Findings::Summary() const {
  // Unlisted problems count too: 2 listed errors and 3 unlisted ones make "5 errors".
  return Count(errors.size() + unlistedErrors, "error") + ", " +
         Count(warnings.size() + unlistedWarnings, "warning");
}

void AddProblem(Findings& findings, const std::string& source,
                const authoring::TextProblem& problem) {
  auto& list =
      problem.severity == authoring::Severity::kError ? findings.errors : findings.warnings;
  list.push_back(authoring::Describe(source, problem));
}

std::string BlockFile(int n) {
  if (n == 0) return "contents.txt";
  char name[32];
  // %02d pads to two digits, so block 7 is articles/07.txt.
  std::snprintf(name, sizeof name, "articles/%02d.txt", n);
  return name;
}

std::string EntriesProblem(int entries) {
  // With 29 entries the message ends "..., 2 fewer than the 31 the reader needs".
  return "the contents hold " + Count(static_cast<size_t>(entries), "entry", "entries") +
         " (lines that begin with a space), " + std::to_string(std::abs(entries - 31)) +
         (entries > 31 ? " more" : " fewer") + " than the 31 the reader needs";
}

}  // namespace tools
