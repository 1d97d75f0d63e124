/*
 * Pulls the few values a project row shows out of a document's JSON text without building the
 * whole tree. readDocumentSummary feeds the text to SummarySax, whose callbacks track the nesting
 * depth and the latest key; target() turns these into the Member a value belongs to, or null when
 * the value is dropped. Types are judged only at the end, in result(), so a repeated key counts by
 * its last value. The state is not reset, so each parse needs a fresh handler.
 */
#include "data/storage/document_summary.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;

// absent means the key never came, null that it came with a null; other stands for booleans and
// containers.
enum class Kind { absent, null, text, number, other };

struct Member {
  Kind kind = Kind::absent;
  std::string text;
  std::int64_t count = 0;

  // Clears what an earlier value of the same key left: after "wires": 5 and then "wires": null the
  // count is 0, not 5.
  void set(Kind k) {
    kind = k;
    text.clear();
    count = 0;
  }
  bool textOrNone() const {
    return kind == Kind::absent || kind == Kind::null || kind == Kind::text;
  }
  bool countOrNone() const {
    return kind == Kind::absent || kind == Kind::null || kind == Kind::number;
  }
  std::optional<std::string> optionalText() const {
    if (kind == Kind::text) return text;
    return std::nullopt;
  }
};

// Drops the fraction toward zero (2.9 gives 2, -2.9 gives -2). The limits come first because
// casting a double outside the 64-bit range is undefined.
std::int64_t cutToInteger(double v) {
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (v <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(v));
}

// Follows the parse, keeping only the members a row needs. Containers nested deeper than the
// "stats" counts are walked but nothing of them is kept.
class SummarySax {
 public:
  bool null() { return value(Kind::null); }
  bool boolean(bool) { return value(Kind::other); }
  bool number_integer(Json::number_integer_t v) { return number(v); }
  // The parser reports integers without a minus sign here; one above the signed maximum is clamped
  // instead of wrapping to a negative count.
  bool number_unsigned(Json::number_unsigned_t v) {
    constexpr auto kMax =
        static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
    return number(v > kMax ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(v));
  }
  bool number_float(Json::number_float_t v, const Json::string_t&) {
    return number(cutToInteger(v));
  }
  bool string(Json::string_t& s) {
    if (Member* m = target()) {
      m->set(Kind::text);
      m->text = std::move(s);
    } else if (depth_ == 0) {
      rootIsObject_ = false;
    }
    return true;
  }
  bool binary(Json::binary_t&) { return value(Kind::other); }

  bool start_object(std::size_t) {
    if (depth_ == 0) {
      rootIsObject_ = true;
    } else if (depth_ == 1 && topKey_ == "stats") {
      stats_.set(Kind::other);
      statsIsObject_ = true;
      // A repeated "stats" key starts over, so counts of two objects never mix.
      components_ = {};
      wires_ = {};
      inStats_ = true;
    } else {
      // Recorded before the depth grows, while target() still finds the member holding the
      // container: "name": {} makes name_ other, which result() refuses.
      value(Kind::other);
    }
    ++depth_;
    return true;
  }
  bool end_object() { return leave(); }
  bool start_array(std::size_t) {
    if (depth_ == 0) rootIsObject_ = false;
    value(Kind::other);
    ++depth_;
    return true;
  }
  bool end_array() { return leave(); }

  bool key(Json::string_t& k) {
    if (depth_ == 1) {
      topKey_ = std::move(k);
    } else if (depth_ == 2 && inStats_) {
      statsKey_ = std::move(k);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  std::optional<DocumentSummary> result() const {
    if (!rootIsObject_ || name_.kind != Kind::text) return std::nullopt;
    if (!savedAt_.textOrNone() || !projectId_.textOrNone()) return std::nullopt;
    const bool statsObject = stats_.kind == Kind::other && statsIsObject_;
    if (!statsObject && stats_.kind != Kind::absent && stats_.kind != Kind::null) {
      return std::nullopt;
    }
    if (statsObject && (!components_.countOrNone() || !wires_.countOrNone())) return std::nullopt;
    DocumentSummary summary;
    summary.name = name_.text;
    summary.savedAt = savedAt_.optionalText();
    summary.projectId = projectId_.optionalText();
    if (statsObject) {
      // A count that was absent or null passed the check above and reads as 0.
      summary.components = components_.count;
      summary.wires = wires_.count;
    }
    return summary;
  }

 private:
  // The member that the value now being parsed belongs to, if it is one that is kept.
  Member* target() {
    if (depth_ == 1) {
      if (topKey_ == "name") return &name_;
      if (topKey_ == "savedAt") return &savedAt_;
      if (topKey_ == "projectId") return &projectId_;
      if (topKey_ == "stats") {
        // An object never gets here, since start_object handles it itself; any other value undoes
        // the flag an earlier "stats" object set.
        statsIsObject_ = false;
        return &stats_;
      }
    } else if (depth_ == 2 && inStats_) {
      // Depth 2 alone is not enough: in "view": {"wires": 3} the count is as deep but not under
      // stats.
      if (statsKey_ == "components") return &components_;
      if (statsKey_ == "wires") return &wires_;
    }
    return nullptr;
  }
  bool value(Kind kind) {
    if (Member* m = target()) {
      m->set(kind);
    } else if (depth_ == 0) {
      rootIsObject_ = false;
    }
    return true;
  }
  bool number(std::int64_t v) {
    if (Member* m = target()) {
      m->set(Kind::number);
      m->count = v;
    } else if (depth_ == 0) {
      rootIsObject_ = false;
    }
    return true;
  }
  bool leave() {
    --depth_;
    // A container inside stats closes back to depth 2 and leaves the flag set; only the end of
    // stats itself reaches 1.
    if (depth_ == 1) inStats_ = false;
    return true;
  }

  int depth_ = 0;
  bool rootIsObject_ = false;
  std::string topKey_;
  std::string statsKey_;
  bool inStats_ = false;
  bool statsIsObject_ = false;
  Member name_, savedAt_, projectId_, stats_, components_, wires_;
};

}  // namespace

std::optional<DocumentSummary> readDocumentSummary(std::string_view text) {
  SummarySax sax;
  // The last argument makes the parse strict: further text after the document's end fails it too.
  if (!Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true)) {
    return std::nullopt;
  }
  return sax.result();
}

}  // namespace korvane
