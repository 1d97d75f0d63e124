// What a project list row needs from a document, read without building the document: the text is
// validated in full, but only the top-level members "name", "savedAt", "projectId" and the counts
// of "stats" are kept. Listing reads every document of a folder, so this is its hot path: a quick
// strict check walks the whole text, and only the members a row needs are parsed as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

struct DocumentSummary {
  std::string name;
  // The "savedAt" text; none when the member is absent or null.
  std::optional<std::string> savedAt;
  std::optional<std::string> projectId;  // none when absent or null
  std::int64_t components = 0;           // cut to an integer; 0 when absent or null
  std::int64_t wires = 0;
};

// None when the text is not JSON, not an object, nests deeper than kMaxJsonNesting or has a
// "name" that is not text. Any other member of the wrong kind reads as absent ("savedAt",
// "projectId") or 0 (a count, or every count when "stats" is no object). As in a full decode,
// the last of repeated members wins.
std::optional<DocumentSummary> readDocumentSummary(std::string_view text);

// The same answer from a parse of the whole text as JSON: the reference the quick path above is
// checked against.
std::optional<DocumentSummary> readDocumentSummaryByFullParse(std::string_view text);

}  // namespace korvane
