#include "canvas/circuit_painter.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "canvas/color_tokens.h"
#include "canvas/component_render/component_render.h"
#include "canvas/component_render/svg_text.h"
#include "canvas/dash_raster.h"
#include "canvas/dash_tracks.h"
#include "canvas/device_pixels.h"
#include "canvas/frame_areas.h"
#include "canvas/wire_painter.h"

namespace korvane {

namespace {

using namespace canvas_colors;

constexpr double kBorderWidth = 2.5;
constexpr double kSelectedWireWidth = 3.5;
constexpr double kGlowWidth = 10;
constexpr double kGlowSigma = 4;
constexpr double kPendingWidth = 2;
constexpr std::array<double, 2> kPendingDash = {7, 4};
constexpr double kPendingOpacity = 0.7;

QColor argb(QRgb c) { return QColor::fromRgba(c); }

SubPixel quarterPixel(QPointF d) { return subPixel(d, 4); }

// The glow is blurred: a quarter of a pixel will do.
constexpr int kGlowSteps = 4;

// Bodies are full of thin lines and small text, where a quarter pixel shows; a still view
// uses one phase per component whatever the step.
constexpr int kBodySteps = 16;

QImage transparentImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

struct LabelLayout {
  double width = 0;
  double height = 0;
  double ascent = 0;
};

}  // namespace

// ---- cache ----

using ComponentsById = std::unordered_map<std::string_view, const CompInstance*>;

struct CircuitPaintCache::Impl {
  std::uint64_t generation = 0;

  // Wires' flattened curves, by the wire as drawn (as the dash tracks are kept).
  struct Polyline {
    double pixelsPerUnit = 0;
    ContourMeasure measure{{}};
    std::uint64_t used = 0;
  };
  std::unordered_map<WireKey, Polyline, WireKey::Hash> polylines;

  struct Layer {
    std::string content;
    QTransform frame;
    QRect rect;
    QImage image;
    std::uint64_t used = 0;
  };
  std::unordered_map<std::string, Layer> panels;

  struct Glow {
    QPointF a, b;
    QTransform local;  // PanFrame::local
    QRect rect;        // in that frame
    QImage image;
  };
  std::optional<Glow> glow;

  struct StaticWire {
    QPointF a, b;
    QRgb color;
    double width;
    friend bool operator==(const StaticWire&, const StaticWire&) = default;
  };
  struct WireLayer {
    std::vector<StaticWire> wires;
    QTransform toDevice;
    QRect rect;
    QImage image;
  } wireLayer;

  // The components by id of the scene last painted: a running view paints each scene several
  // times between ticks.
  std::weak_ptr<const Scene> indexed;
  std::shared_ptr<const ComponentsById> index;

  // What the caches drew afresh; first, as the units below count into it.
  PaintTally tally;
  // The pictures a running view keeps between frames.
  RunningFrames running{tally};
  // The flowing wires' pixels.
  DashTracks dashTracks{tally};

  // Label chips by text and quarter-pixel phase, at one zoom.
  struct ChipKey {
    QString text;
    int qx, qy;
    bool operator<(const ChipKey& o) const {
      return std::tie(text, qx, qy) < std::tie(o.text, o.qx, o.qy);
    }
  };
  double chipsPixelsPerUnit = 0;
  std::map<ChipKey, QImage> chips;

  // Component borders by size, turn, colour, selection and quarter-pixel phase, at one zoom.
  struct BorderKey {
    double w, h;
    int rot;
    QRgb color;
    bool selected;
    int qx, qy;
    auto operator<=>(const BorderKey&) const = default;
  };
  struct BorderSprite {
    QImage image;
    QPoint centre;  // the pixel the component's centre lies in (before its phase)
  };
  double bordersPixelsPerUnit = 0;
  std::map<BorderKey, BorderSprite> borders;

  // Terminal dots by colour and quarter-pixel phase, at one zoom.
  double dotsPixelsPerUnit = 0;
  std::unordered_map<std::uint64_t, QImage> dots;

  // Bodies that do not change with time alone, stamped from pictures keyed by everything a
  // renderer reads (their look), turn and sub-pixel phase, at one zoom. Identical
  // components share a picture. Each component's look is worked out again only when it changes.
  struct BodyLook {
    std::string defId, state;
    bool energized = false;
    double w = 0, h = 0;
    Json props;
    std::string key;
    std::uint64_t used = 0;
  };
  std::unordered_map<std::string, BodyLook> bodyLooks;  // by component id
  struct BodyKey {
    std::string look;
    int rot, qx, qy;
    int minute;  // of the day, for bodies that show it; -1 otherwise
    bool operator==(const BodyKey&) const = default;
  };
  struct BodyKeyHash {
    std::size_t operator()(const BodyKey& k) const {
      // Unsigned, as a turn from a file may take any int value.
      using U = std::size_t;
      const U turn = U(k.minute) * 360 + U(k.rot);
      return std::hash<std::string>()(k.look) ^
             (((turn * 64 + U(k.qx)) * 64 + U(k.qy)) * 0x9E3779B97F4A7C15ull);
    }
  };
  struct BodySprite {
    QImage image;    // null where the body draws nothing
    QPoint topLeft;  // from the pixel the component's centre lies in (before its phase)
    std::uint64_t used = 0;
  };
  std::unordered_map<BodyKey, BodySprite, BodyKeyHash> bodies;
  double bodiesPixelsPerUnit = 0;
  std::size_t bodyBytes = 0;

  std::optional<SvgTextFace> labelFace;
  QHash<QString, LabelLayout> labels;

  // Keeps the pictures of bodies used in the last frames (a pan walks through the phases), and
  // no more than the budget: the least recently used go first.
  void sweepBodies() {
    constexpr std::uint64_t kKeepFrames = 120;
    constexpr std::size_t kBudget = std::size_t{64} << 20;
    std::erase_if(bodyLooks, [&](const auto& e) { return e.second.used != generation; });
    auto drop = [&](auto it) {
      bodyBytes -= static_cast<std::size_t>(it->second.image.sizeInBytes());
      return bodies.erase(it);
    };
    for (auto it = bodies.begin(); it != bodies.end();) {
      it = it->second.used + kKeepFrames < generation ? drop(it) : std::next(it);
    }
    if (bodyBytes <= kBudget) return;
    std::vector<std::pair<std::uint64_t, std::size_t>> uses;  // frame, bytes
    uses.reserve(bodies.size());
    for (const auto& [key, sprite] : bodies) {
      uses.emplace_back(sprite.used, static_cast<std::size_t>(sprite.image.sizeInBytes()));
    }
    std::sort(uses.begin(), uses.end());
    std::size_t bytes = bodyBytes;
    std::uint64_t cut = 0;  // everything used at or before this frame goes
    for (const auto& [used, size] : uses) {
      if (bytes <= kBudget) break;
      cut = used;
      bytes -= size;
    }
    for (auto it = bodies.begin(); it != bodies.end();) {
      it = it->second.used <= cut ? drop(it) : std::next(it);
    }
  }

  // Drops what this paint did not use; how many went.
  template <typename Map>
  std::size_t sweep(Map& map) {
    return std::erase_if(map, [&](const auto& entry) { return entry.second.used != generation; });
  }
};

CircuitPaintCache::CircuitPaintCache() : impl_(std::make_unique<Impl>()) {}
CircuitPaintCache::~CircuitPaintCache() = default;

RunningFrames& CircuitPaintCache::running() { return impl_->running; }
const RunningFrames& CircuitPaintCache::running() const { return impl_->running; }
const PaintTally& CircuitPaintCache::tally() const { return impl_->tally; }

// ---- one paint ----

struct CircuitPainter::Frame {
  const Scene& scene;
  std::shared_ptr<const ComponentsById> byId;
  QRectF worldView;     // the visible world, for culling
  QRect deviceView;     // the visible device pixels
  QTransform toDevice;  // world units to device pixels
  double pixelsPerUnit = 1;
  CircuitPaintCache::Impl* cache = nullptr;
  mutable ContourMeasure scratch{{}};
  // Refining: the stamped pictures a frame needs are made, at most `*budget` of them, and nothing
  // is drawn; `missing` tells whether some were left to make.
  int* budget = nullptr;
  const QElapsedTimer* spent = nullptr;  // with maxNs above 0: nothing more is made past it
  std::int64_t maxNs = 0;
  mutable bool missing = false;
  mutable int made = 0;  // pictures made by this refining step
  // Drawing only part of the view: the world near that part, culled by as well, so that the part
  // holds what a paint of the whole view draws there.
  std::optional<QRectF> partView;

  bool draws() const { return budget == nullptr; }
  // Whether a picture that is not kept yet may be made now.
  bool makes() const {
    if (!budget) return true;
    // One picture a step at least, however long the walk to it took.
    if (*budget <= 0 || (maxNs > 0 && made > 0 && spent->nsecsElapsed() >= maxNs)) {
      missing = true;
      return false;
    }
    --*budget;
    ++made;
    return true;
  }

  const CompInstance* comp(std::string_view id) const {
    const auto it = byId->find(id);
    return it == byId->end() ? nullptr : it->second;
  }
  const TermDef* term(const WireEnd& end) const {
    const CompInstance* c = comp(end.id);
    return c ? c->terminal(end.tid) : nullptr;
  }
  std::optional<QPointF> point(const WireEnd& end) const {
    const CompInstance* c = comp(end.id);
    const TermDef* t = c ? c->terminal(end.tid) : nullptr;
    if (!t) return std::nullopt;
    const Point pt = c->terminalPosition(*t);
    return QPointF(pt.x, pt.y);
  }
  // The visible world and a stroke of `width` units past it, with a pixel to spare: what a
  // wire's curve is cut to before it is drawn.
  QRectF strokeArea(double width) const {
    const double reach = width / 2 + 2 / std::max(pixelsPerUnit, 1e-9);
    return worldView.adjusted(-reach, -reach, reach, reach);
  }
  // A world point in device pixels, held near the view before it becomes whole pixels.
  QPointF devicePoint(QPointF world) const { return heldNear(toDevice.map(world), deviceView); }
  bool visible(const QRectF& world) const {
    return worldView.intersects(world) && (!partView || partView->intersects(world));
  }
  bool visible(const CompInstance& c) const {
    return visible(turnedBox(c).adjusted(-kBodyReach, -kBodyReach, kBodyReach, kBodyReach));
  }

  // The wire's flattened curve, from the cache when its ends and the zoom are unchanged.
  const ContourMeasure& polyline(const std::string& id, QPointF a, QPointF b) const {
    if (!cache) return scratch = wirePolyline(a, b, pixelsPerUnit);
    auto& entry = cache->polylines[WireKey(id, a, b)];
    if (entry.used == 0 || entry.pixelsPerUnit != pixelsPerUnit) {
      entry.pixelsPerUnit = pixelsPerUnit;
      entry.measure = wirePolyline(a, b, pixelsPerUnit);
    }
    entry.used = cache->generation;
    return entry.measure;
  }
};

struct CircuitPainter::DrawnWire {
  const WireData* wire;
  QPointF a, b;
  WireStyle style;
};

CircuitPainter::CircuitPainter(const SimNotifier& sim, double clock,
                               const ViewportNotifier& viewport, const PendingWireNotifier& pending,
                               const HoverNotifier& hover, double growth, bool showLabels,
                               CircuitPaintCache* cache)
    : keep_(sim.sharedScene()), cache_(cache) {
  inputs_.scene = keep_.get();
  inputs_.viewport = viewport.state();
  inputs_.pending = pending.state() ? &*pending.state() : nullptr;
  inputs_.hover = hover.value().terminal;
  inputs_.clock = clock;
  inputs_.growth = growth;
  inputs_.showLabels = showLabels;
}

CircuitPainter::CircuitPainter(CircuitPaintInputs inputs, CircuitPaintCache* cache)
    : inputs_(inputs), cache_(cache) {}

CircuitPainter::Frame CircuitPainter::frameFor(QPainter& p, QSizeF size) const {
  const Scene& scene = *inputs_.scene;
  const QRectF view(QPointF(0, 0), size);
  const QRect deviceView = p.deviceTransform().mapRect(view).toAlignedRect();
  const ViewportState& v = inputs_.viewport;
  p.translate(v.offsetX, v.offsetY);
  p.scale(v.scale, v.scale);
  p.setRenderHint(QPainter::Antialiasing);

  Frame f{
      scene, {}, {}, deviceView, p.deviceTransform(), 1, cache_ ? cache_->impl_.get() : nullptr};
  f.pixelsPerUnit = std::sqrt(std::abs(f.toDevice.determinant()));
  f.worldView = QRectF(-v.offsetX / v.scale, -v.offsetY / v.scale, size.width() / v.scale,
                       size.height() / v.scale);
  auto index = [&] {
    auto byId = std::make_shared<ComponentsById>();
    byId->reserve(scene.components.size());
    for (const CompInstance& c : scene.components) byId->emplace(c.id, &c);
    return byId;
  };
  if (f.cache && keep_) {
    // Held weakly: the index serves the very scene it was made of, never another at its address.
    if (!f.cache->index || f.cache->indexed.lock() != keep_) {
      f.cache->index = index();
      f.cache->indexed = keep_;
    }
    f.byId = f.cache->index;
  } else {
    f.byId = index();
  }
  return f;
}

void CircuitPainter::paint(QPainter& p, QSizeF size) const {
  if (!inputs_.scene) return;
  p.save();
  const Frame f = frameFor(p, size);
  if (f.cache) {
    ++f.cache->generation;
  }

  if (running(f)) {
    f.cache->running.paint(p, runningFrame(f), drawingFor(f));
    p.restore();
    return;
  }
  // Drawn whole: nothing waits for refine() (the run may have stopped while it made a zoom's).
  if (f.cache) f.cache->running.stop();
  if (inputs_.background) drawDeviceImage(p, *inputs_.background, f.deviceView.topLeft());
  if (inputs_.showLabels) paintLabels(p, f);
  paintBodies(p, f);
  paintWires(p, f, WirePass::all);
  paintPendingWire(p, f);
  paintSelectedWire(p, f);
  paintBorders(p, f);
  paintTerminalDots(p, f);
  paintMarks(p, f);
  sweepCache(f);
  p.restore();
}

bool CircuitPainter::refine(const QTransform& toDevice, QSizeF size, int budget,
                            std::int64_t maxNs) const {
  if (!inputs_.scene || !cache_) return true;
  QImage target(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&target);
  p.setTransform(toDevice);
  Frame f = frameFor(p, size);
  QElapsedTimer spent;
  spent.start();
  f.spent = &spent;
  f.maxNs = maxNs;
  bool done = false;
  if (running(f)) {
    done = f.cache->running.makeNext(runningFrame(f), drawingFor(f), budget, spent, maxNs);
  } else {
    done = !missingPictures(f, budget);
  }
  // A paint at this zoom that the pictures made do not fit draws it whole rather than waiting.
  if (done) f.cache->running.markRefined(f.pixelsPerUnit);
  return done;
}

bool CircuitPainter::missingPictures(const Frame& f, int& budget) const {
  QImage target(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&target);
  p.setRenderHint(QPainter::Antialiasing);
  p.setWorldTransform(f.toDevice);
  Frame g = f;
  g.budget = &budget;
  // Once a step may make no more, the walks left would only find more missing: they wait for the
  // next step.
  if (inputs_.showLabels) paintLabels(p, g);
  if (!g.missing) paintBodies(p, g);
  if (!g.missing) paintBorders(p, g);
  if (!g.missing) paintTerminalDots(p, g);
  if (!g.missing) paintWires(p, g, WirePass::moving);
  return g.missing;
}

void CircuitPainter::sweepCache(const Frame& f) const {
  if (f.cache) {
    f.cache->sweep(f.cache->polylines);
    f.cache->sweep(f.cache->panels);
    f.cache->dashTracks.sweep(f.cache->generation);
    f.cache->sweepBodies();
    if (f.cache->labels.size() > 4096) f.cache->labels.clear();
  }
}

bool CircuitPainter::running(const Frame& f) const {
  if (!f.cache || !keep_ || inputs_.pending || !f.scene.running) return false;
  const QTransform& m = f.toDevice;
  if (m.type() > QTransform::TxScale || m.m11() != m.m22() || !(m.m11() > 0)) return false;
  // Bodies that move with the clock are drawn in their turn among the others.
  return !someBodyMoves(keep_);
}

RunningFrame CircuitPainter::runningFrame(const Frame& f) const {
  return {keep_,
          {inputs_.viewport, inputs_.hover, inputs_.growth, inputs_.showLabels, f.toDevice,
           f.deviceView, inputs_.background ? inputs_.background->cacheKey() : 0},
          inputs_.background,
          f.pixelsPerUnit};
}

FrameDrawing CircuitPainter::drawingFor(const Frame& f) const {
  FrameDrawing d;
  d.still = [this, &f](QPainter& p, StillLayer layer, QRect part) {
    // Drawn as the view would be, shifted to the pictures' own origin; a part holds what the
    // whole view draws there.
    Frame g = f;
    g.deviceView = part;
    g.toDevice = f.toDevice * QTransform::fromTranslate(-f.deviceView.x(), -f.deviceView.y());
    if (part != QRect(QPoint(0, 0), f.deviceView.size())) {
      g.partView = g.toDevice.inverted().mapRect(QRectF(
          part.adjusted(-kStillPartReach, -kStillPartReach, kStillPartReach, kStillPartReach)));
    }
    if (layer == StillLayer::under) {
      if (inputs_.showLabels) paintLabels(p, g);
      paintBodies(p, g);
      paintWires(p, g, WirePass::still);
    } else {
      paintSelectedWire(p, g);
      paintBorders(p, g);
      paintTerminalDots(p, g);
      paintMarks(p, g);
    }
  };
  d.dashes = [this, &f](const StillSetting* at) {
    if (!at) {
      if (auto remembered = rememberedDashes(f)) return std::move(*remembered);
      return movingDashes(f, drawnWires(f), true);
    }
    Frame g = f;
    g.deviceView = at->deviceView;
    g.toDevice = at->toDevice;
    g.pixelsPerUnit = std::sqrt(std::abs(g.toDevice.determinant()));
    g.worldView = g.toDevice.inverted().mapRect(QRectF(g.deviceView));
    // A zoom's preview asks for the same pictures' dashes every frame until the new ones are made.
    if (auto remembered = rememberedDashes(g)) return std::move(*remembered);
    return movingDashes(g, drawnWires(g), true);
  };
  d.stamped = [this, &f](int& budget) { return !missingPictures(f, budget); };
  d.sweep = [this, &f] { sweepCache(f); };
  return d;
}

void CircuitPainter::paintLabels(QPainter& p, const Frame& f) const {
  std::optional<SvgTextFace> ownFace;
  std::optional<SvgTextFace>& face = f.cache ? f.cache->labelFace : ownFace;
  if (!face) face = svgTextFace(kLabelSize, 400, true);
  QHash<QString, LabelLayout> ownLabels;
  QHash<QString, LabelLayout>& labels = f.cache ? f.cache->labels : ownLabels;
  const QFontMetricsF metrics(face->font);

  auto drawChip = [&](QPainter& to, const QRectF& chip, const QString& text,
                      const LabelLayout& layout) {
    to.setPen(QPen(argb(kChipOutline), 1));
    to.setBrush(argb(kChipFill));
    to.drawRoundedRect(chip, 3, 3);
    to.save();
    to.translate(chip.left() + 5, chip.top() + 1 + layout.ascent);
    to.scale(face->scale, face->scale);
    to.setPen(argb(kChipText));
    to.drawText(QPointF(0, 0), text);
    to.restore();
  };
  const bool stamp = f.cache && f.toDevice.type() <= QTransform::TxScale;
  const double ppu = f.pixelsPerUnit;
  constexpr int kChipPad = 2;  // pixels around a stamped chip for its outline's antialiasing
  if (stamp && (f.cache->chipsPixelsPerUnit != ppu || f.cache->chips.size() > 4096)) {
    f.cache->chips.clear();
    f.cache->chipsPixelsPerUnit = ppu;
  }
  p.save();
  p.setFont(face->font);
  if (stamp) p.setWorldTransform(deviceMatrix(p).inverted());
  for (const CompInstance& c : f.scene.components) {
    if (c.name.empty()) continue;
    const QString text = QString::fromStdString(c.name);
    auto it = labels.find(text);
    if (it == labels.end()) {
      it = labels.insert(text, {metrics.horizontalAdvance(text) * face->scale,
                                metrics.height() * face->scale, metrics.ascent() * face->scale});
    }
    const QRectF chip = labelChipRect(c, it->width, it->height);
    if (!f.visible(chip)) continue;
    if (!stamp) {
      if (f.draws()) drawChip(p, chip, text, *it);
      continue;
    }
    // Stamped from a picture per text and quarter-pixel phase, like the terminal dots: shaping
    // and drawing hundreds of texts a frame costs more than the moving dashes.
    const auto [at, qx, qy] = quarterPixel(f.devicePoint(chip.topLeft()));
    const CircuitPaintCache::Impl::ChipKey key{text, qx, qy};
    auto sprite = f.cache->chips.find(key);
    if (sprite == f.cache->chips.end()) {
      if (!f.makes()) continue;
      QImage image = transparentImage(QSize(static_cast<int>(std::ceil(chip.width() * ppu)) + 5,
                                            static_cast<int>(std::ceil(chip.height() * ppu)) + 5));
      QPainter sp(&image);
      sp.setRenderHint(QPainter::Antialiasing);
      sp.setFont(face->font);
      sp.translate(kChipPad + qx / 4.0, kChipPad + qy / 4.0);
      sp.scale(ppu, ppu);
      sp.translate(-chip.topLeft());
      drawChip(sp, chip, text, *it);
      sp.end();
      sprite = f.cache->chips.emplace(key, std::move(image)).first;
    }
    if (f.draws()) p.drawImage(at - QPoint(kChipPad, kChipPad), sprite->second);
  }
  p.restore();
}

void CircuitPainter::paintBodies(QPainter& p, const Frame& f) const {
  const double t = inputs_.clock;
  for (const CompInstance& c : f.scene.components) {
    if (c.defId == "panel_empty" && f.draws() && f.visible(c)) paintPanelLayer(p, f, c);
  }
  // Bodies that only change with what their component holds are stamped from kept pictures
  // where pixels are square with the world (anything else is drawn directly).
  const QTransform& m = f.toDevice;
  const bool stamp =
      f.cache && m.type() <= QTransform::TxScale && m.m11() == m.m22() && m.m11() > 0;
  if (stamp && f.cache->bodiesPixelsPerUnit != f.pixelsPerUnit) {
    f.cache->bodies.clear();
    f.cache->bodyBytes = 0;
    f.cache->bodiesPixelsPerUnit = f.pixelsPerUnit;
  }
  const QTransform world = p.worldTransform();
  const QTransform device = deviceMatrix(p).inverted();
  bool inDevice = false;
  auto body = [&](const CompInstance& c) {
    const bool still = stamp && bodyTime(c.defId) != BodyTime::canvasClock;
    if (still != inDevice) {
      p.setWorldTransform(still ? device : world);
      inDevice = still;
    }
    if (still) {
      stampBody(p, f, c);
    } else if (f.draws()) {
      inComponentFrame(p, c, [&] { paintComponentBody(p, c, t); });
    }
  };
  for (const CompInstance& c : f.scene.components) {
    if (c.defId == "rosette" && f.visible(c)) body(c);
  }
  for (const CompInstance& c : f.scene.components) {
    if (c.defId == "panel_empty" || c.defId == "rosette" || !f.visible(c)) continue;
    body(c);
  }
  if (inDevice) p.setWorldTransform(world);
}

namespace {

// The smallest rectangle holding every pixel of the image that is not transparent.
QRect paintedRect(const QImage& image) {
  int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int first = 0;
    while (first < image.width() && row[first] == 0) ++first;
    if (first == image.width()) continue;
    int last = image.width() - 1;
    while (row[last] == 0) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

}  // namespace

// Called with the painter in device pixels.
void CircuitPainter::stampBody(QPainter& p, const Frame& f, const CompInstance& c) const {
  auto& cache = *f.cache;
  auto& look = cache.bodyLooks[c.id];
  if (look.key.empty() || look.defId != c.defId || look.state != c.state ||
      look.energized != c.energized || look.w != c.w || look.h != c.h || look.props != c.props) {
    look.defId = c.defId;
    look.state = c.state;
    look.energized = c.energized;
    look.w = c.w;
    look.h = c.h;
    look.props = c.props;
    look.key = c.defId + '\n' + c.state + '\n' + (c.energized ? '1' : '0') + '\n' +
               std::to_string(c.w) + 'x' + std::to_string(c.h) + '\n' + c.props.dump();
  }
  look.used = cache.generation;
  const QRectF box = turnedBox(c);
  const auto [at, qx, qy] = subPixel(f.devicePoint(box.center()), kBodySteps);
  const int minute = bodyTime(c.defId) == BodyTime::minuteOfDay ? bodyMinuteOfDay() : -1;
  const CircuitPaintCache::Impl::BodyKey key{look.key, c.rot, qx, qy, minute};
  auto it = cache.bodies.find(key);
  if (it == cache.bodies.end()) {
    if (!f.makes()) return;
    // Drawn with room for what reaches past the box (as culling allows), then cut to its pixels.
    const double ppu = f.pixelsPerUnit;
    const QPoint half(static_cast<int>(std::ceil((box.width() / 2 + kBodyReach) * ppu)) + 1,
                      static_cast<int>(std::ceil((box.height() / 2 + kBodyReach) * ppu)) + 1);
    QImage image = transparentImage(QSize(2 * half.x() + 1, 2 * half.y() + 1));
    QPainter sp(&image);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.translate(half.x() + qx / double(kBodySteps), half.y() + qy / double(kBodySteps));
    sp.scale(ppu, ppu);
    if (c.rot != 0) sp.rotate(c.rot);
    sp.translate(-c.w / 2, -c.h / 2);
    paintComponentBody(sp, c, inputs_.clock);
    sp.end();
    const QRect painted = paintedRect(image);
    CircuitPaintCache::Impl::BodySprite sprite;
    if (!painted.isEmpty()) {
      sprite.image = image.copy(painted);
      sprite.topLeft = painted.topLeft() - half;
      cache.bodyBytes += static_cast<std::size_t>(sprite.image.sizeInBytes());
    }
    it = cache.bodies.emplace(key, std::move(sprite)).first;
    ++cache.tally.bodyRenders;
  }
  it->second.used = cache.generation;
  if (f.draws() && !it->second.image.isNull())
    p.drawImage(at + it->second.topLeft, it->second.image);
}

// The panel drawn whole into its own picture, then laid down at 85 %: one alpha for the whole
// panel, not per primitive, so its overlapping parts do not show through each other.
void CircuitPainter::paintPanelLayer(QPainter& p, const Frame& f, const CompInstance& c) const {
  inComponentFrame(p, c, [&] {
    const QTransform frame = p.deviceTransform();
    const QRect rect =
        wholePixels(frame.mapRect(QRectF(0, 0, c.w, c.h)), f.deviceView) & f.deviceView;
    if (rect.isEmpty()) return;
    CircuitPaintCache::Impl::Layer fresh;
    CircuitPaintCache::Impl::Layer& layer = f.cache ? f.cache->panels[c.id] : fresh;
    std::string content = c.defId + '\n' + c.state + '\n' + c.name + '\n' + c.props.dump() + '\n' +
                          std::to_string(c.w) + 'x' + std::to_string(c.h);
    if (layer.image.isNull() || layer.content != content || layer.frame != frame ||
        layer.rect != rect) {
      layer.image = transparentImage(rect.size());
      QPainter lp(&layer.image);
      lp.setRenderHint(QPainter::Antialiasing);
      lp.setTransform(frame * QTransform::fromTranslate(-rect.x(), -rect.y()));
      lp.setClipRect(QRectF(0, 0, c.w, c.h));
      paintComponentBody(lp, c, inputs_.clock);
      lp.end();
      layer.content = std::move(content);
      layer.frame = frame;
      layer.rect = rect;
      if (f.cache) ++f.cache->tally.panelRenders;
    }
    if (f.cache) layer.used = f.cache->generation;
    p.save();
    p.setOpacity(kPanelLayerAlpha / 255.0);
    drawDeviceImage(p, layer.image, rect.topLeft());
    p.restore();
  });
}

std::vector<CircuitPainter::DrawnWire> CircuitPainter::drawnWires(const Frame& f) const {
  const auto& energy = f.scene.result.wireEnergy();
  std::vector<DrawnWire> wires;
  wires.reserve(f.scene.wires.size());
  for (const WireData& w : f.scene.wires) {
    const auto a = f.point(w.from);
    const auto b = f.point(w.to);
    if (!a || !b) continue;
    const QRectF bounds = wireBounds(*a, *b).adjusted(-2, -2, 2, 2);
    if (!f.visible(bounds)) continue;
    wires.push_back({&w, *a, *b, wireStyleFor(energy.find(w.id), w.color, f.scene.running)});
  }
  return wires;
}

void CircuitPainter::paintWires(QPainter& p, const Frame& f, WirePass pass) const {
  using Drawn = DrawnWire;
  const std::vector<Drawn> wires = drawnWires(f);
  // Each wire is stroked on its own: Qt's rasterizer slows down sharply on one long path.
  auto stroke = [&](QPainter& to, const Drawn& d) {
    const QPainterPath piece = wireStrokePath(f.polyline(d.wire->id, d.a, d.b), d.style,
                                              inputs_.clock, f.strokeArea(d.style.width));
    if (!piece.isEmpty()) to.strokePath(piece, wirePen(d.style));
  };
  if (!f.cache) {
    for (const Drawn& d : wires) stroke(p, d);
    return;
  }
  // With a cache, the wires that do not move (all of them while stopped) are drawn once into a
  // picture that is kept while their ends, looks and the view stay the same; the moving dashes
  // go over it every frame.
  if (pass != WirePass::moving) {
    auto& layer = f.cache->wireLayer;
    std::vector<CircuitPaintCache::Impl::StaticWire> key;
    QRectF reach;
    for (const Drawn& d : wires) {
      if (d.style.dash) continue;
      key.push_back({d.a, d.b, d.style.color, d.style.width});
      reach |= wireBounds(d.a, d.b).adjusted(-2, -2, 2, 2);
    }
    const QRect rect =
        key.empty() ? QRect() : wholePixels(f.toDevice.mapRect(reach), f.deviceView) & f.deviceView;
    if (layer.wires != key || layer.toDevice != f.toDevice || layer.rect != rect) {
      layer.wires = std::move(key);
      layer.toDevice = f.toDevice;
      layer.rect = rect;
      layer.image = QImage();
      if (!rect.isEmpty()) {
        layer.image = transparentImage(rect.size());
        QPainter lp(&layer.image);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setTransform(f.toDevice * QTransform::fromTranslate(-rect.x(), -rect.y()));
        for (const Drawn& d : wires) {
          if (!d.style.dash) stroke(lp, d);
        }
      }
      ++f.cache->tally.wireLayerRenders;
    }
    if (!layer.image.isNull()) drawDeviceImage(p, layer.image, rect.topLeft());
  }
  if (pass == WirePass::still) return;
  // Our own dash raster needs pixels square with the world; anything else goes through Qt.
  const QTransform& m = f.toDevice;
  if (m.type() > QTransform::TxScale || m.m11() != m.m22() || !(m.m11() > 0)) {
    for (const Drawn& d : wires) {
      if (d.style.dash) stroke(p, d);
    }
    return;
  }
  const MovingDashes dashes = movingDashes(f, wires);
  if (!f.draws()) return;
  p.save();
  p.setWorldTransform(deviceMatrix(p).inverted());
  blendDashTiles(
      dashes.strokes, dashes.clip,
      [&](const QImage& tile, QPoint at) { p.drawImage(dashes.origin + at, tile); }, dashes.seen);
  p.restore();
}

DashTracks::View CircuitPainter::dashView(const Frame& f) const {
  return {f.toDevice,
          f.deviceView,
          f.worldView,
          f.cache->generation,
          inputs_.clock,
          [&f] { return f.makes(); },
          [&f](const DashTracks::Wire& w) -> const std::vector<QPointF>& {
            return f.polyline(*w.id, w.a, w.b).points();
          }};
}

MovingDashes CircuitPainter::movingDashes(const Frame& f, const std::vector<DrawnWire>& wires,
                                          bool memoize) const {
  std::vector<DashTracks::Wire> flowing;
  flowing.reserve(wires.size());
  for (const DrawnWire& d : wires) {
    if (d.style.dash) flowing.push_back({&d.wire->id, d.a, d.b, &d.style});
  }
  // Remembered only for a whole view of the shown scene with every track made.
  const bool memo = memoize && keep_ && f.draws() && !f.partView;
  return f.cache->dashTracks.dashes(dashView(f), flowing, memo ? keep_ : nullptr);
}

std::optional<MovingDashes> CircuitPainter::rememberedDashes(const Frame& f) const {
  if (!f.cache || !keep_ || !f.draws() || f.partView) return std::nullopt;
  return f.cache->dashTracks.remembered(dashView(f), keep_);
}

void CircuitPainter::paintPendingWire(QPainter& p, const Frame& f) const {
  if (!inputs_.pending) return;
  const auto from = f.point(inputs_.pending->from);
  if (!from) return;
  const QPointF cursor(inputs_.pending->cursor.x, inputs_.pending->cursor.y);
  WireStyle style;
  style.color =
      render::withOpacity(wireStrokeColor(inputs_.pending->colorName), kPendingOpacity).rgba();
  style.width = kPendingWidth;
  style.dash = kPendingDash;
  // From the start terminal, however far off, cut to the view.
  const QPainterPath dashes = wireStrokePath(wirePolyline(*from, cursor, f.pixelsPerUnit), style, 0,
                                             f.strokeArea(kPendingWidth));
  if (!dashes.isEmpty()) p.strokePath(dashes, wirePen(style));
}

void CircuitPainter::paintSelectedWire(QPainter& p, const Frame& f) const {
  if (!f.scene.selectedWireId) return;
  const auto it = std::find_if(f.scene.wires.begin(), f.scene.wires.end(),
                               [&](const WireData& w) { return w.id == *f.scene.selectedWireId; });
  if (it == f.scene.wires.end()) return;
  const auto a = f.point(it->from);
  const auto b = f.point(it->to);
  if (!a || !b) return;
  const ContourMeasure& line = f.polyline(it->id, *a, *b);
  paintGlow(p, f, line, *a, *b);
  p.strokePath(wireStrokePath(line, {}, 0, f.strokeArea(kSelectedWireWidth)),
               curvePen(kSelection, kSelectedWireWidth));
}

// The glow is a blurred picture of the stroke, made once per wire position, zoom and
// quarter-pixel phase of the view; a whole-pixel pan moves it. It covers the part of the wire
// near the view only: a long wire's whole box would be blurred for nothing.
void CircuitPainter::paintGlow(QPainter& p, const Frame& f, const ContourMeasure& line, QPointF a,
                               QPointF b) const {
  const double sigmaPx = kGlowSigma * f.pixelsPerUnit;
  const int reach = static_cast<int>(std::ceil(3 * sigmaPx));
  const double half = kGlowWidth / 2;
  const PanFrame pan = panFrame(f.toDevice, kGlowSteps);
  const QRect seen = f.deviceView.translated(-pan.shift).adjusted(-reach, -reach, reach, reach);
  // With a cache, a margin past the view, so that a pan finds the picture whole.
  const int margin = f.cache ? kPanMargin : 0;
  const QRect made = seen.adjusted(-margin, -margin, margin, margin);
  // The curve where its stroke, blurred, reaches what is made.
  const double past = half + reach / std::max(f.pixelsPerUnit, 1e-9);
  const QPainterPath curve = wireStrokePath(
      line, {}, 0, pan.local.inverted().mapRect(QRectF(made)).adjusted(-past, -past, past, past));
  if (curve.isEmpty()) return;
  const QRect whole =
      wholePixels(pan.local.mapRect(curve.controlPointRect().adjusted(-half, -half, half, half)),
                  seen)
          .adjusted(-reach, -reach, reach, reach);
  if ((whole & seen).isEmpty()) return;
  CircuitPaintCache::Impl::Glow fresh;
  CircuitPaintCache::Impl::Glow* glow = &fresh;
  if (f.cache) {
    if (!f.cache->glow || f.cache->glow->a != a || f.cache->glow->b != b ||
        f.cache->glow->local != pan.local || !f.cache->glow->rect.contains(whole & seen)) {
      f.cache->glow.reset();
    }
    if (!f.cache->glow) f.cache->glow.emplace();
    glow = &*f.cache->glow;
  }
  if (glow->image.isNull()) {
    const QRect rect = whole & made;
    glow->a = a;
    glow->b = b;
    glow->local = pan.local;
    glow->rect = rect;
    glow->image = transparentImage(rect.size());
    QPainter gp(&glow->image);
    gp.setRenderHint(QPainter::Antialiasing);
    gp.setTransform(pan.local * QTransform::fromTranslate(-rect.x(), -rect.y()));
    gp.strokePath(curve, curvePen(kGlow, kGlowWidth));
    gp.end();
    boxBlur(glow->image, sigmaPx);
    if (f.cache) ++f.cache->tally.glowRenders;
  }
  drawDeviceImage(p, glow->image, glow->rect.topLeft() + pan.shift);
}

void CircuitPainter::paintBorders(QPainter& p, const Frame& f) const {
  const BorderRules rules(f.scene);
  // In the component's frame.
  auto border = [](QPainter& to, const CompInstance& c, QRgb color, bool selected) {
    to.setBrush(Qt::NoBrush);
    to.setPen(QPen(argb(color), kBorderWidth));
    to.drawRoundedRect(QRectF(0, 0, c.w, c.h), 5, 5);
    if (selected) {
      to.setPen(QPen(argb(kSelectionRing), 1));
      to.drawRoundedRect(QRectF(1, 1, c.w - 2, c.h - 2), 4, 4);
    }
  };
  auto isSelected = [&](const CompInstance& c) {
    return f.scene.selectedId && *f.scene.selectedId == c.id;
  };
  if (!f.cache || f.toDevice.type() > QTransform::TxScale) {
    p.save();
    for (const CompInstance& c : f.scene.components) {
      const auto color = rules.colorFor(c);
      if (!color || !f.visible(c)) continue;
      inComponentFrame(p, c, [&] { border(p, c, *color, isSelected(c)); });
    }
    p.restore();
    return;
  }
  // Like the terminal dots, each border is stamped from a picture made once per size, turn,
  // look and quarter-pixel phase of its centre: hundreds of antialiased rounded outlines a
  // frame cost more than the moving dashes.
  auto& sprites = f.cache->borders;
  if (f.cache->bordersPixelsPerUnit != f.pixelsPerUnit || sprites.size() > 4096) {
    sprites.clear();
    f.cache->bordersPixelsPerUnit = f.pixelsPerUnit;
  }
  p.save();
  p.setWorldTransform(deviceMatrix(p).inverted());
  for (const CompInstance& c : f.scene.components) {
    const auto color = rules.colorFor(c);
    if (!color || !f.visible(c)) continue;
    const QRectF box = turnedBox(c);
    const auto [at, qx, qy] = quarterPixel(f.devicePoint(box.center()));
    const bool selected = isSelected(c);
    const CircuitPaintCache::Impl::BorderKey key{c.w, c.h, c.rot, *color, selected, qx, qy};
    auto it = sprites.find(key);
    if (it == sprites.end()) {
      if (!f.makes()) continue;
      // Half the turned box and the outline's reach beyond it, in whole pixels.
      const QPoint half(static_cast<int>(std::ceil(box.width() / 2 * f.pixelsPerUnit)) + 3,
                        static_cast<int>(std::ceil(box.height() / 2 * f.pixelsPerUnit)) + 3);
      QImage sprite = transparentImage(QSize(2 * half.x() + 2, 2 * half.y() + 2));
      QPainter sp(&sprite);
      sp.setRenderHint(QPainter::Antialiasing);
      sp.translate(half.x() + qx / 4.0, half.y() + qy / 4.0);
      sp.scale(f.pixelsPerUnit, f.pixelsPerUnit);
      sp.rotate(c.rot);
      sp.translate(-c.w / 2, -c.h / 2);
      border(sp, c, *color, selected);
      sp.end();
      it = sprites.emplace(key, CircuitPaintCache::Impl::BorderSprite{std::move(sprite), half})
               .first;
    }
    if (f.draws()) p.drawImage(at - it->second.centre, it->second.image);
  }
  p.restore();
}

void CircuitPainter::paintTerminalDots(QPainter& p, const Frame& f) const {
  if (!f.cache || f.toDevice.type() > QTransform::TxScale) {
    for (const CompInstance& c : f.scene.components) {
      if (!c.terminals || c.terms().empty() || !f.visible(c)) continue;
      inComponentFrame(p, c, [&] { paintTerminals(p, c); });
    }
    return;
  }
  // A dot is a circle whatever the component's turn, so each is stamped from a small picture
  // made once per colour and quarter-pixel phase: a thousand antialiased circles a frame cost
  // more than the rest of the bodies.
  auto& dots = f.cache->dots;
  if (f.cache->dotsPixelsPerUnit != f.pixelsPerUnit) {
    dots.clear();
    f.cache->dotsPixelsPerUnit = f.pixelsPerUnit;
  }
  const int reach = static_cast<int>(std::ceil(7 * f.pixelsPerUnit)) + 1;
  p.save();
  p.setWorldTransform(deviceMatrix(p).inverted());
  for (const CompInstance& c : f.scene.components) {
    if (!c.terminals || c.terms().empty() || !f.visible(c)) continue;
    for (const TermDef& t : c.terms()) {
      const Point w = c.terminalPosition(t);
      const auto [at, qx, qy] = quarterPixel(f.devicePoint(QPointF(w.x, w.y)));
      const QRgb color = terminalDotColor(t.color);
      const std::uint64_t key = (std::uint64_t{color} << 8) | (qx << 4) | qy;
      auto it = dots.find(key);
      if (it == dots.end()) {
        if (!f.makes()) continue;
        QImage sprite = transparentImage(QSize(2 * reach + 2, 2 * reach + 2));
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.translate(reach + qx / 4.0, reach + qy / 4.0);
        sp.scale(f.pixelsPerUnit, f.pixelsPerUnit);
        paintTerminalDot(sp, QPointF(0, 0), color);
        sp.end();
        it = dots.emplace(key, std::move(sprite)).first;
      }
      if (f.draws()) p.drawImage(at - QPoint(reach, reach), it->second);
    }
  }
  p.restore();
}

namespace {

// A terminal mark: a dot in the terminal's colour with a white edge, then a ring around it.
void terminalMark(QPainter& p, QPointF at, QRgb dot, double radius, double ringRadius,
                  double ringWidth, QRgb ring) {
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(argb(dot));
  p.drawEllipse(at, radius, radius);
  p.setPen(QPen(argb(ring), ringWidth));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(at, ringRadius, ringRadius);
}

}  // namespace

void CircuitPainter::paintMarks(QPainter& p, const Frame& f) const {
  p.save();
  const PendingWireState* pending = inputs_.pending;
  if (pending && pending->snapTarget) {
    const TermDef* t = f.term(*pending->snapTarget);
    if (const auto at = f.point(*pending->snapTarget); t && at) {
      terminalMark(p, *at, terminalDotColor(t->color), 11, 13, 2.5, kLive);
    }
  }
  if (pending && inputs_.growth > 0) {
    const TermDef* t = f.term(pending->from);
    if (const auto at = f.point(pending->from); t && at) {
      const double r = 6 + 4.8 * inputs_.growth;
      terminalMark(p, *at, terminalDotColor(t->color), r, r + 2, 2.5, kPulseRing);
    }
  }
  if (inputs_.hover) {
    const bool isSnap = pending && pending->snapTarget && *pending->snapTarget == *inputs_.hover;
    const TermDef* t = f.term(*inputs_.hover);
    if (const auto at = f.point(*inputs_.hover); !isSnap && t && at) {
      terminalMark(p, *at, terminalDotColor(t->color), 9, 11, 3, kHoverRing);
    }
  }
  p.restore();
}

}  // namespace korvane
