#include "ui/theme/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "core/log.h"

// The big resource of the bundled faces lives in a static library: referencing its initializer
// keeps the linker from dropping it.
static void initFontResources() { Q_INIT_RESOURCE(korvane_fonts); }

namespace korvane::fonts {

namespace {

double logicalDpi() {
  if (auto* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
  return 96.0;
}

// The weight a face's file name promises ("Sora-SemiBold.otf" -> 600); 0 when it names none.
int weightFromFileName(const QString& file) {
  static const std::pair<const char*, int> kStyles[] = {
      {"-Thin.", 100},    {"-ExtraLight.", 200}, {"-Light.", 300},
      {"-Regular.", 400}, {"-Medium.", 500},     {"-SemiBold.", 600},
      {"-Bold.", 700},    {"-ExtraBold.", 800},  {"-Black.", 900}};
  for (const auto& [suffix, weight] : kStyles) {
    if (file.contains(suffix)) return weight;
  }
  return 0;
}

// A big-endian 16-bit field of a font file (the caller keeps `at` within the bytes).
quint16 u16At(const QByteArray& bytes, qsizetype at) {
  return static_cast<quint16>((static_cast<quint8>(bytes[at]) << 8) |
                              static_cast<quint8>(bytes[at + 1]));
}

// Where the table `tag` begins in a font file and where it says it ends (which may lie past the
// bytes); none when the table directory names no such table within the bytes.
struct FontTable {
  qsizetype begin = 0;
  qsizetype end = 0;
};
std::optional<FontTable> fontTable(const QByteArray& bytes, const char* tag) {
  if (bytes.size() < 12) return std::nullopt;
  for (int i = 0, tables = u16At(bytes, 4); i < tables; ++i) {
    const qsizetype record = 12 + 16 * i;
    if (record + 16 > bytes.size()) return std::nullopt;
    if (bytes.mid(record, 4) != tag) continue;
    auto u32 = [&](qsizetype at) {
      return (static_cast<qsizetype>(u16At(bytes, at)) << 16) | u16At(bytes, at + 2);
    };
    return FontTable{u32(record + 8), u32(record + 8) + u32(record + 12)};
  }
  return std::nullopt;
}

// Some packaged faces (Sora) carry weight classes off the 100..900 scale (96 for Regular, 160
// for Bold), which makes the font database pick the wrong face for a weight. Such a face is
// registered from a copy whose OS/2 weight class is the one its file name promises.
bool fixWeightClass(QByteArray& data, int weight) {
  const QByteArray& bytes = data;  // reads leave the packaged bytes shared, not copied
  const auto table = fontTable(bytes, "OS/2");
  if (!table) return false;
  const qsizetype offset = table->begin;
  if (offset + 6 > bytes.size() || u16At(bytes, offset + 4) == weight) return false;
  data[offset + 4] = static_cast<char>(weight >> 8);
  data[offset + 5] = static_cast<char>(weight & 0xFF);
  return true;
}

// Systems that install the icon face install it compressed too (WOFF2), under the same family
// name; the font database may then open that copy, and every opening of it decompresses it
// again (some 5 ms at the first frame and again whenever the faces are registered anew). The
// bundled face therefore goes by a family of its own: its name table's family records are
// rewritten in place to `to`, which is as long as `from`.
bool renameFamily(QByteArray& data, QLatin1StringView from, QLatin1StringView to) {
  if (from.size() != to.size()) return false;
  const QByteArray& bytes = data;
  const auto name = fontTable(bytes, "name");
  if (!name || name->end > bytes.size() || name->begin + 6 > name->end) return false;
  // 8-bit records (Macintosh) hold the name as is, the others in UTF-16 big-endian.
  auto encoded = [](QLatin1StringView text, bool wide) {
    QByteArray out;
    for (const char c : text) {
      if (wide) out.append('\0');
      out.append(c);
    }
    return out;
  };
  const qsizetype strings = name->begin + u16At(bytes, name->begin + 4);
  bool renamed = false;
  for (int i = 0, count = u16At(bytes, name->begin + 2); i < count; ++i) {
    const qsizetype record = name->begin + 6 + 12 * i;
    if (record + 12 > name->end) return renamed;
    const int nameId = u16At(bytes, record + 6);
    // family, full name, typographic family
    if (nameId != 1 && nameId != 4 && nameId != 16) continue;
    const bool wide = u16At(bytes, record) != 1;
    const qsizetype at = strings + u16At(bytes, record + 10);
    const qsizetype length = u16At(bytes, record + 8);
    if (at + length > name->end) continue;
    const QByteArray old = encoded(from, wide);
    if (!bytes.mid(at, length).startsWith(old)) continue;  // a record of another name
    data.replace(at, old.size(), encoded(to, wide));
    renamed = true;
  }
  return renamed;
}

// The icon face's file and the family its packaged name table gives it.
constexpr char kIconFilePrefix[] = "MaterialIcons-";
constexpr QLatin1StringView kPackagedIconFamily("Material Icons");

// Registers the face straight from the packaged bytes (stored uncompressed in the program), so
// it is neither read into a copy nor read twice; only a face whose weight class needs fixing
// is copied.
bool registerFace(const QString& path) {
  const QResource resource(path);
  if (!resource.isValid()) return false;
  QByteArray data =
      resource.compressionAlgorithm() == QResource::NoCompression
          ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
          : resource.uncompressedData();
  if (const int weight = weightFromFileName(path)) fixWeightClass(data, weight);
  if (path.contains(QLatin1String(kIconFilePrefix)) &&
      !renameFamily(data, kPackagedIconFamily, QLatin1StringView(tokens::kFamilyIcons))) {
    logLine("fonts", "the icon face does not name the family " + QString(kPackagedIconFamily));
  }
  return QFontDatabase::addApplicationFontFromData(data) >= 0;
}

// The first screen's families (the landing page, the dashboard, the account pages) and how the
// names of their files start.
struct StartupFamily {
  const char* family;
  const char* filePrefix;
};
constexpr StartupFamily kStartupFamilies[] = {{tokens::kFamilyHeading, "Sora-"},
                                              {tokens::kFamilyShell, "Manrope-"},
                                              {tokens::kFamilyIcons, kIconFilePrefix}};

bool isStartupFace(const QString& file) {
  return std::any_of(
      std::begin(kStartupFamilies), std::end(kStartupFamilies),
      [&](const StartupFamily& s) { return file.startsWith(QLatin1String(s.filePrefix)); });
}

// Whether a font of `family` may be made before every face is registered.
bool isStartupFamily(const QString& family) {
  return std::any_of(std::begin(kStartupFamilies), std::end(kStartupFamilies),
                     [&](const StartupFamily& s) { return family == QLatin1String(s.family); });
}

struct Registry {
  QSet<QString> tried;
  int registered = 0;
  bool complete = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

int registerWhere(const std::function<bool(const QString&)>& wanted) {
  initFontResources();
  Registry& r = registry();
  const auto files = QDir(":/fonts").entryList(QDir::Files, QDir::Name);
  for (const auto& file : files) {
    if (r.tried.contains(file) || !wanted(file)) continue;
    r.tried.insert(file);
    if (registerFace(":/fonts/" + file)) {
      ++r.registered;
    } else {
      logLine("fonts", "could not register " + file);
    }
  }
  return r.registered;
}

}  // namespace

int loadStartupFonts() { return registerWhere(isStartupFace); }

int loadBundledFonts() {
  Registry& r = registry();
  if (!r.complete) {
    registerWhere([](const QString&) { return true; });
    r.complete = true;
  }
  return r.registered;
}

QStringList bundledFamilies() {
  return {tokens::kFamilyInterface,       tokens::kFamilyNumbers, tokens::kFamilyHeading,
          tokens::kFamilyShell,           tokens::kFamilyIcons,   tokens::kFamilyCanvasDefault,
          tokens::kFamilyCanvasMonospace, tokens::kFamilySymbols, tokens::kFamilyEmoji};
}

QStringList withFallbacks(const QString& family) {
  return {family, tokens::kFamilyEmoji, tokens::kFamilySymbols};
}

void setPixelSizeF(QFont& font, double px) {
  const double whole = std::round(px);
  if (std::abs(px - whole) < 1e-6 && whole >= 1) {
    font.setPixelSize(static_cast<int>(whole));
  } else {
    font.setPointSizeF(px * 72.0 / logicalDpi());
  }
}

double pixelSizeF(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * logicalDpi() / 72.0;
}

QFont make(const QString& family, double px, int weight, double scale) {
  if (!registry().complete && !isStartupFamily(family)) loadBundledFonts();
  QFont font;
  font.setFamilies(withFallbacks(family));
  setPixelSizeF(font, px * scale);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QFont make(const tokens::TextStyle& style, double scale) {
  QFont font = make(style.family, style.size, style.weight, scale);
  if (style.letterSpacing != 0) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing * scale);
  }
  return font;
}

}  // namespace korvane::fonts
