/*
 * Decides when network traffic has come to rest by comparing the exchanges the client has under
 * way with the requests the fake holds. started() and ended() keep the sets of running numbers,
 * still() judges them against the held requests, and settle() turns the event loop until that
 * judgement lasts. release() lets one request go and settles again.
 */
#include "support/qt/held_traffic.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <tuple>

namespace korvane::testing {

namespace {

constexpr char kExchangeHeader[] = "x-test-exchange";
// Connections one network manager opens to one server; later requests wait inside the client.
constexpr int kConnectionsPerManager = 6;

// Gives -1 for a missing or malformed number, which matches no exchange, as numbering starts at 1.
std::int64_t numberIn(const QByteArray& value) {
  bool ok = false;
  const std::int64_t number = value.toLongLong(&ok);
  return ok ? number : -1;
}

bool isAuth(const QString& path) { return path.startsWith(QStringLiteral("/auth/")); }

}  // namespace

HeldTraffic::HeldTraffic(FakeBackend& fake) : fake_(fake) {
  fake_.setHolding(true);
  // The exchange number doubles as the resend key: a request sent again after a cut carries the
  // same number and so is recognised.
  fake_.setResendKey(kExchangeHeader);
  setHttpExchangeWatcher(this);
}

HeldTraffic::~HeldTraffic() {
  setHttpExchangeWatcher(nullptr);
  fake_.setHolding(false);
  fake_.setResendKey({});
}

void HeldTraffic::started(QNetworkRequest& request) {
  const std::int64_t number = ++started_;
  request.setRawHeader(kExchangeHeader, QByteArray::number(number));
  running_.insert(number);
  if (isAuth(request.url().path())) authRunning_.insert(number);
}

void HeldTraffic::ended(const QNetworkRequest& request) {
  const std::int64_t number = numberIn(request.rawHeader(kExchangeHeader));
  ++ended_;
  running_.remove(number);
  authRunning_.remove(number);
}

std::int64_t HeldTraffic::exchangeOf(const RecordedRequest& request) {
  return numberIn(request.header(kExchangeHeader));
}

// Each running exchange is held at the fake, or waits for a connection because its manager's
// connections all carry held requests.
bool HeldTraffic::still() const {
  QSet<std::int64_t> heldRunning;
  for (const auto& held : fake_.held()) {
    const std::int64_t number = exchangeOf(held.request);
    // A held request whose exchange has already ended, say by a timeout, no longer counts as
    // occupying a connection.
    if (running_.contains(number)) heldRunning.insert(number);
  }
  int heldAuth = 0;
  for (std::int64_t number : heldRunning) heldAuth += authRunning_.contains(number) ? 1 : 0;
  const int heldRest = int(heldRunning.size()) - heldAuth;
  for (std::int64_t number : running_) {
    if (heldRunning.contains(number)) continue;
    const bool auth = authRunning_.contains(number);
    // An exchange that is not held may only be waiting if its own group fills all its connections.
    // With 6 held, a seventh is queued in the client; with 5 held, a sixth must still be on its
    // way, so the traffic is not still.
    if ((auth ? heldAuth : heldRest) < kConnectionsPerManager) return false;
  }
  return true;
}

bool HeldTraffic::settle(int limitMs) {
  QElapsedTimer clock;
  clock.start();
  // Totals are compared rather than the number running, which stays the same when one exchange
  // ends and another starts.
  auto mark = [this] { return std::tuple(started_, ended_, fake_.requests().size()); };
  auto seen = mark();
  int quietRounds = 0;
  while (clock.elapsed() < limitMs) {
    if (!still()) {
      quietRounds = 0;
      // Waits for the sockets; the guard ends the wait when nothing comes.
      QTimer guard;
      guard.setSingleShot(true);
      guard.start(1);
      QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents |
                                                         QEventLoop::WaitForMoreEvents);
      continue;
    }
    // What the last end or arrival posted runs before the traffic counts as still.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const auto now = mark();
    if (now != seen) {
      seen = now;
      // Any change starts the count again; three unchanged rounds in a row are needed, and still()
      // is asked once more because the events just run may have started an exchange.
      quietRounds = 0;
    } else if (++quietRounds >= 3 && still()) {
      return true;
    }
  }
  return false;
}

std::vector<std::size_t> HeldTraffic::ready() const {
  std::vector<std::size_t> indices;
  const auto& held = fake_.held();
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (held[i].ready) indices.push_back(i);
  }
  // Arrival order depends on socket timing, while exchange numbers follow the order in which the
  // client started them.
  std::sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
    return exchangeOf(held[a].request) < exchangeOf(held[b].request);
  });
  return indices;
}

// The result tells whether the traffic settled, not whether the request was answered.
bool HeldTraffic::release(std::size_t index, const std::function<void()>& afterHandled) {
  fake_.release(index, afterHandled);
  return settle();
}

QString HeldTraffic::describe(const RecordedRequest& request, const QString& hide) {
  QString text = QString::fromLatin1(request.method) + u' ' + request.path;
  for (const auto& [key, value] : request.params) text += u' ' + key + u'=' + value;
  const QByteArray prefer = request.header("prefer");
  if (!prefer.isEmpty()) text += QStringLiteral(" (") + QString::fromLatin1(prefer) + u')';
  if (!request.body.isEmpty()) text += u' ' + QString::fromUtf8(request.body);
  // Replacing in the finished text covers the path, parameters, header and body alike.
  if (!hide.isEmpty()) text.replace(hide, QStringLiteral("<user>"));
  return text;
}

}  // namespace korvane::testing
