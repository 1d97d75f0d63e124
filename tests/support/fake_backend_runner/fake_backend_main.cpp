// The loopback fake backend on its own, to try the program against it by hand:
//   KORVANE_BACKEND_URL=<printed address> KORVANE_BACKEND_KEY=test-publishable-key korvane
// It prints its address, gives the first user that signs in the "projects" rows named in its
// arguments (each a project of one bulb per row number, so that rows of one name differ), and
// prints every delete and upload of "projects" it receives with the rows left, and every body it
// sends. An argument "<id>=<name>" seeds that row under the given id (as an older version may
// have written it) instead of a new one. Runs until killed.
//   --user=<e-mail>:<password>  a confirmed e-mail user with its "profiles" row, given the rows
//                               at once
//   --device=<folder>           writes there, for each row seeded, the document and sync record
//                               a device that last synced it holds ("<id>.korvan", and "<id>.sync"
//                               as an older version writes it: id and time)
//   --hold-lists=<n>:<s>        holds the answers of the first n project lists (GETs of the
//                               "projects" rows without an id) for s seconds each, as a slow
//                               network or a large account does; every other request is
//                               answered at once meanwhile. The rows are read when the list
//                               arrives.
// Every request to "projects" is printed, so the output is the backend's request log.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <optional>

#include "core/timer_source.h"
#include "core/uuid.h"
#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "data/storage/internal/sync_sidecar.h"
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

// "<n>:<s>", both whole numbers, n at least 1; none for anything else.
struct ListHold {
  int lists = 0;
  int seconds = 0;
};
std::optional<ListHold> parseListHold(const QString& text) {
  const QStringList parts = text.split(u':');
  if (parts.size() != 2) return std::nullopt;
  bool listsOk = false;
  bool secondsOk = false;
  const ListHold hold{parts[0].toInt(&listsOk), parts[1].toInt(&secondsOk)};
  if (!listsOk || !secondsOk || hold.lists < 1 || hold.seconds < 0 || hold.seconds > 86'400) {
    return std::nullopt;
  }
  return hold;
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

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    say("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList names;
  QString user;
  QString deviceFolder;
  std::optional<ListHold> listHold;
  int listsHeld = 0;
  const SystemClock clock;
  FakeBackend fake(clock, TimerSource::system());
  for (const QString& argument : app.arguments().mid(1)) {
    if (argument.startsWith(u"--user=")) {
      const QString account = argument.mid(7);
      user = fake.addEmailUserWithProfile(account.section(u':', 0, 0), account.section(u':', 1));
      say("user " + user + " " + account.section(u':', 0, 0));
    } else if (argument.startsWith(u"--device=")) {
      deviceFolder = argument.mid(9);
    } else if (argument.startsWith(u"--hold-lists=")) {
      listHold = parseListHold(argument.mid(13));
      if (!listHold) {
        say("--hold-lists takes <lists>:<seconds>, such as --hold-lists=2:14");
        return 2;
      }
    } else {
      names << argument;
    }
  }
  if (names.isEmpty()) names = {"Report", "Report", "Report", "Report"};

  if (!fake.start()) {
    say("cannot listen on loopback");
    return 1;
  }
  say("url " + fake.url());

  bool seeded = false;
  const auto seed = [&](const QString& owner) {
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
      const FakeJson row = fake.putProject(owner, id, FakeJson::parse(text));
      const QString time = QString::fromStdString(row["updated_at"].get<std::string>());
      say(QString("seeded %1 \"%2\" with %3 bulbs for %4 at %5")
              .arg(id, name)
              .arg(k + 1)
              .arg(owner, time));
      if (deviceFolder.isEmpty()) continue;
      const QString document = QString::fromStdString(text);
      QDir().mkpath(deviceFolder);
      writeFile(deviceFolder + "/" + id + ".korvan", document.toUtf8());
      // As an older version leaves it: the id and the row's time only.
      writeFile(deviceFolder + "/" + id + ".sync", encodeSidecar(id, *UtcTime::parse(time)));
    }
  };
  if (!user.isEmpty()) seed(user);

  fake.onRequest([&](int number) {
    const auto& request = fake.requests()[number - 1];
    if (!request.path.endsWith(u"/projects")) return;
    const QString caller = userOf(request.header("authorization"));
    if (!seeded && !caller.isEmpty()) seed(caller);
    if (request.method == "GET" && request.param("select").contains(u"body")) {
      say("GET body " + request.param("id"));
    } else if (request.method == "GET") {
      QString held;
      // Scripted on arrival, so the delay falls on this very request.
      if (listHold && request.param("id").isEmpty() && listsHeld < listHold->lists) {
        ++listsHeld;
        fake.delayNext(listHold->seconds * 1000);
        held = QString(", answered in %1 s").arg(listHold->seconds);
      }
      say("GET list (rows: " + rowsLeft(fake) + ")" + held);
    } else if (request.method == "DELETE") {
      say("DELETE " + request.param("id") + " (rows before it: " + rowsLeft(fake) + ")");
    } else {
      say(QString::fromLatin1(request.method) + " " + request.param("id") + " " +
          QString::fromUtf8(request.body.left(160)));
    }
  });
  return app.exec();
}
