#include "data/storage/internal/document_summary.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/models/json_nesting.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;

enum class Kind { absent, null, text, number, other };

struct Member {
  Kind kind = Kind::absent;
  std::string text;
  std::int64_t count = 0;

  void set(Kind k) {
    kind = k;
    text.clear();
    count = 0;
  }
  std::optional<std::string> optionalText() const {
    if (kind == Kind::text) return text;
    return std::nullopt;
  }
};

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
      components_ = {};
      wires_ = {};
      inStats_ = true;
    } else {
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

  // A member of the wrong kind falls back as a row does (no "savedAt": the file's time; no id:
  // the document gets one; counts: 0), so the loader and the list never disagree on whether a
  // document exists. Only a root that is no object, or a name that is no text, is no document.
  std::optional<DocumentSummary> result() const {
    if (!rootIsObject_ || name_.kind != Kind::text) return std::nullopt;
    const bool statsObject = stats_.kind == Kind::other && statsIsObject_;
    DocumentSummary summary;
    summary.name = name_.text;
    summary.savedAt = savedAt_.optionalText();
    summary.projectId = projectId_.optionalText();
    if (statsObject) {
      summary.components = components_.kind == Kind::number ? components_.count : 0;
      summary.wires = wires_.kind == Kind::number ? wires_.count : 0;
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
        statsIsObject_ = false;
        return &stats_;
      }
    } else if (depth_ == 2 && inStats_) {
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

// A strict JSON check that keeps only the raw text of the top-level members a row may need, so
// the parse proper runs over a few hundred bytes instead of the whole circuit. It never accepts
// what the full parse refuses; what it refuses goes to the full parse, which has the last word.
class SummaryScan {
 public:
  explicit SummaryScan(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

  // The document reduced to its row members, in their order; none when the text is not an
  // object this check accepts.
  std::optional<std::string> reduced() {
    skipSpace();
    if (!take('{')) return std::nullopt;
    std::string out = "{";
    skipSpace();
    if (!take('}')) {
      for (;;) {
        skipSpace();
        const unsigned char* keyStart = p_;
        if (!string()) return std::nullopt;
        const std::string_view key = slice(keyStart, p_);
        skipSpace();
        if (!take(':')) return std::nullopt;
        skipSpace();
        const unsigned char* valueStart = p_;
        if (!value()) return std::nullopt;
        if (isRowMember(key)) {
          if (out.size() > 1) out += ',';
          out.append(key).append(":").append(slice(valueStart, p_));
        }
        skipSpace();
        if (take(',')) continue;
        if (take('}')) break;
        return std::nullopt;
      }
    }
    skipSpace();
    if (p_ != end_) return std::nullopt;
    return out + '}';
  }

 private:
  static std::string_view slice(const unsigned char* from, const unsigned char* to) {
    return {reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from)};
  }
  // A key written with an escape is kept too: the parse proper decodes it and decides.
  static bool isRowMember(std::string_view quotedKey) {
    return quotedKey == R"("name")" || quotedKey == R"("savedAt")" ||
           quotedKey == R"("projectId")" || quotedKey == R"("stats")" ||
           quotedKey.find('\\') != std::string_view::npos;
  }

  bool take(unsigned char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool inRange(unsigned char lo, unsigned char hi) {
    if (p_ == end_ || *p_ < lo || *p_ > hi) return false;
    ++p_;
    return true;
  }
  bool continuation() { return inRange(0x80, 0xBF); }

  // One UTF-8 sequence of two to four bytes, as RFC 3629 allows them.
  bool multiByte() {
    const unsigned char lead = *p_++;
    if (lead >= 0xC2 && lead <= 0xDF) return continuation();
    if (lead == 0xE0) return inRange(0xA0, 0xBF) && continuation();
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
      return continuation() && continuation();
    }
    if (lead == 0xED) return inRange(0x80, 0x9F) && continuation();
    if (lead == 0xF0) return inRange(0x90, 0xBF) && continuation() && continuation();
    if (lead >= 0xF1 && lead <= 0xF3) return continuation() && continuation() && continuation();
    if (lead == 0xF4) return inRange(0x80, 0x8F) && continuation() && continuation();
    return false;
  }

  std::optional<int> hex4() {
    if (end_ - p_ < 4) return std::nullopt;
    int v = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
      const unsigned char c = *p_;
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    return v;
  }

  bool escape() {
    if (p_ == end_) return false;
    const unsigned char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        return true;
      case 'u': {
        const auto unit = hex4();
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return false;
        if (*unit < 0xD800 || *unit > 0xDBFF) return true;
        // A high surrogate stands only before a low one.
        if (!take('\\') || !take('u')) return false;
        const auto low = hex4();
        return low && *low >= 0xDC00 && *low <= 0xDFFF;
      }
      default:
        return false;
    }
  }

  bool string() {
    if (!take('"')) return false;
    for (;;) {
      while (p_ != end_ && *p_ >= 0x20 && *p_ < 0x80 && *p_ != '"' && *p_ != '\\') ++p_;
      if (p_ == end_) return false;
      if (*p_ == '"') {
        ++p_;
        return true;
      }
      if (*p_ == '\\') {
        ++p_;
        if (!escape()) return false;
      } else if (*p_ < 0x20 || !multiByte()) {
        return false;
      }
    }
  }

  bool digits() {
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return true;
  }
  bool number() {
    const unsigned char* start = p_;
    take('-');
    if (!take('0') && !(p_ != end_ && *p_ >= '1' && *p_ <= '9' && digits())) return false;
    if (take('.') && !digits()) return false;
    const bool exponent = take('e') || take('E');
    if (exponent) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    // The full parse refuses a number beyond a double's range; only these can be.
    if (!exponent && p_ - start < 300) return true;
    double parsed = 0;
    const auto [end, error] = std::from_chars(reinterpret_cast<const char*>(start),
                                              reinterpret_cast<const char*>(p_), parsed);
    return error == std::errc() && std::isfinite(parsed);
  }
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || slice(p_, p_ + word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // One value with everything in it, containers walked with a stack of their closing marks.
  bool value() {
    std::string open;
    for (;;) {
      skipSpace();
      if (p_ == end_) return false;
      bool ok = true;
      switch (*p_) {
        case '{':
          ++p_;
          // This one nests open.size() + 2 deep; the full parse refuses beyond the limit.
          if (open.size() + 2 > kMaxJsonNesting) return false;
          skipSpace();
          if (take('}')) break;
          open.push_back('}');
          if (!memberKey()) return false;
          continue;
        case '[':
          ++p_;
          // This one nests open.size() + 2 deep; the full parse refuses beyond the limit.
          if (open.size() + 2 > kMaxJsonNesting) return false;
          skipSpace();
          if (take(']')) break;
          open.push_back(']');
          continue;
        case '"':
          ok = string();
          break;
        case 't':
          ok = literal("true");
          break;
        case 'f':
          ok = literal("false");
          break;
        case 'n':
          ok = literal("null");
          break;
        default:
          ok = number();
      }
      if (!ok) return false;
      // After a value: close what ends here, then go on with the next element or member.
      for (;;) {
        if (open.empty()) return true;
        skipSpace();
        if (take(',')) {
          if (open.back() == '}' && !memberKey()) return false;
          break;
        }
        if (!take(static_cast<unsigned char>(open.back()))) return false;
        open.pop_back();
      }
    }
  }
  bool memberKey() {
    skipSpace();
    if (!string()) return false;
    skipSpace();
    return take(':');
  }

  const unsigned char* p_;
  const unsigned char* end_;
};

}  // namespace

std::optional<DocumentSummary> readDocumentSummaryByFullParse(std::string_view text) {
  // The same limit as every other reader of a document: one the loader refuses is not listed.
  if (!jsonNestingWithin(text)) return std::nullopt;
  SummarySax sax;
  if (!Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true)) {
    return std::nullopt;
  }
  return sax.result();
}

std::optional<DocumentSummary> readDocumentSummary(std::string_view text) {
  if (const auto reduced = SummaryScan(text).reduced()) {
    return readDocumentSummaryByFullParse(*reduced);
  }
  return readDocumentSummaryByFullParse(text);
}

}  // namespace korvane
