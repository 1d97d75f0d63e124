// The loopback fake backend on its own, to try the program against it by hand:
//   KORVANE_BACKEND_URL=<printed address> KORVANE_BACKEND_KEY=test-publishable-key korvane
// It prints its address, gives the first user that signs in the "projects" rows named in its
// arguments (each a project of one bulb per row number, so that rows of one name differ), and
// prints every delete and upload of "projects" it receives with the rows left, and every body it
// sends. An argument "<id>=<name>" seeds that row under the given id (as an older version may
// have written it) instead of a new one. Runs until killed.
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>

#include "core/timer_source.h"
#include "core/uuid.h"
#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "engine/clock.h"
#include "support/qt/fake_backend.h"

using namespace korvane;
using testing::FakeBackend;
using testing::FakeJson;

namespace {

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// "Bearer access-token-<n>-<user id>": the fake names the user in the tokens it issues.
QString userOf(const QByteArray& authorization) {
  const QString token = QString::fromUtf8(authorization).section(u' ', 1);
  if (!token.startsWith(u"access-token-")) return {};
  return token.section(u'-', 3);
}

QString rowsLeft(const FakeBackend& fake) {
  QStringList rows;
  for (const auto& row : fake.rows("projects")) {
    rows << QString::fromStdString(row["id"].get<std::string>()) + " " +
                QString::fromStdString(row["name"].is_string() ? row["name"].get<std::string>()
                                                               : std::string("?"));
  }
  return rows.join(", ");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList names = app.arguments().mid(1);
  if (names.isEmpty()) names = {"Report", "Report", "Report", "Report"};

  const SystemClock clock;
  FakeBackend fake(clock, TimerSource::system());
  if (!fake.start()) {
    say("cannot listen on loopback");
    return 1;
  }
  say("url " + fake.url());

  bool seeded = false;
  fake.onRequest([&](int number) {
    const auto& request = fake.requests()[number - 1];
    if (!request.path.endsWith(u"/projects")) return;
    const QString user = userOf(request.header("authorization"));
    if (!seeded && !user.isEmpty()) {
      seeded = true;
      for (int k = 0; k < names.size(); ++k) {
        std::vector<CompInstance> bulbs;
        for (int i = 0; i <= k; ++i) bulbs.push_back(createComponent("bulb", 100 * i, 100));
        const qsizetype given = names[k].indexOf(u'=');
        const QString id = given > 0 ? names[k].left(given) : newUuidV4();
        const QString name = given > 0 ? names[k].mid(given + 1) : names[k];
        const std::string text = ProjectSerializer::encode(
            bulbs, {}, name.toStdString(), id.toStdString(),
            std::chrono::microseconds(clock.nowUs() - (names.size() - k) * 60'000'000LL));
        fake.putProject(user, id, FakeJson::parse(text));
        say(QString("seeded %1 \"%2\" with %3 bulbs for %4").arg(id, name).arg(k + 1).arg(user));
      }
    }
    if (request.method == "GET" && request.param("select").contains(u"body")) {
      say("GET body " + request.param("id"));
    } else if (request.method == "DELETE") {
      say("DELETE " + request.param("id") + " (rows before it: " + rowsLeft(fake) + ")");
    } else if (request.method == "POST" || request.method == "PATCH") {
      say(QString::fromLatin1(request.method) + " " + request.param("id") + " " +
          QString::fromUtf8(request.body.left(120)));
    }
  });
  return app.exec();
}
