// Writes the seed corpora of fuzz/corpus with the program's own encoders:
//   fuzz_seed_writer <fuzz/corpus folder>
// Inputs the fuzzers found are kept beside these seeds under their own names.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/sync_sidecar.h"
#include "platform/backend/auth_client.h"
#include "platform/crash_report_client.h"
#include "services/announcements.h"
#include "services/local_method_channel.h"
#include "support/bench_circuits.h"
#include "support/circuit_builder.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;

// Set once by main before writeAll runs; seed builds each path from it, so no seed can be written
// earlier.
QString root;

// Writes bytes to root/target/seed-name, making the folder first. A second run truncates and
// replaces the seed of the same name, while files without the "seed-" prefix stay untouched. A
// file that cannot be opened aborts the whole run.
void seed(const char* target, const char* name, const QByteArray& bytes) {
  QDir().mkpath(root + u'/' + QLatin1String(target));
  QFile file(root + u'/' + QLatin1String(target) + u'/' + QLatin1String("seed-") +
             QLatin1String(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(bytes);
}

// Puts the selector byte that the answer targets read from data[0] in front of the body. The byte
// is built by count, because mode 0 would end a C string and be lost.
QByteArray prefixed(char mode, const std::string& body) {
  return QByteArray(1, mode) + QByteArray::fromStdString(body);
}

// Ids are the one-based positions in types, so the wires below depend on that order: "1" is
// pwr3ph, "5" is mot3ph and "9" is rosette. Inserting or moving a type means renumbering the wires
// and the two property lines.
std::string projectDocument() {
  testing::CircuitBuilder b;
  const char* types[] = {"pwr3ph",   "mcb3p",      "cont_std", "olr",  "mot3ph", "pb_grn",
                         "timer_on", "thermostat", "rosette",  "bulb", "tb2x4"};
  int n = 0;
  for (const char* type : types) {
    ++n;
    b.add(type, std::to_string(n), n * 40.5, n * 7);
  }
  b.comp("5").props["loadPct"] = 120;
  b.comp("9").props["outs"] = "3";
  b.wire("1:L1", "2:L1");
  b.wire("2:T1", "3:L1").color = "r";
  b.wire("3:T1", "4:L1").style = "straight";
  b.wire("4:T1", "5:U");
  // Both ends lie on component 9, so the seed also holds a wire from a component to itself.
  b.wire("9:IN", "9:O3");
  // Id and time are constants, not taken from a clock or generator, so they do not change from one
  // run to the next.
  return ProjectSerializer::encode(b.comps, b.wires, "Seed", "0b7e4c1a-project",
                                   std::chrono::microseconds{1'700'000'000'123'456});
}

// One component of every catalogue type in a grid, the terminals of each wired on to the next's.
std::string everyTypeDocument() {
  testing::CircuitBuilder b;
  int n = 0;
  for (const auto& def : kCatalog) {
    ++n;
    // Twelve columns per row, counted from n = 1: the first part lands at (130, 0), n = 12 starts
    // the second row at (0, 140) and n = 13 follows at (130, 140).
    b.add(def.id, std::to_string(n), (n % 12) * 130.0, (n / 12) * 140.0);
    // The first part has no predecessor, and size() - 2 would wrap around below.
    if (n == 1) continue;
    // Both references are taken after add, since growing comps can move its elements and leave
    // earlier references dangling.
    const CompInstance& last = b.comps[b.comps.size() - 2];
    const CompInstance& c = b.comps.back();
    // front() and back() need a non-empty list. A type without terminals therefore gets no wire on
    // either side, and the chain starts again after it.
    if (!last.terms().empty() && !c.terms().empty()) {
      b.wire(last.id + ":" + last.terms().back().id, c.id + ":" + c.terms().front().id);
    }
  }
  return ProjectSerializer::encode(b.comps, b.wires, "Every type", "5d2a9c3e-project",
                                   std::chrono::microseconds{1'700'000'000'000'000});
}

// One account shared by the token, user and kept-session seeds. It fills the optional fields as
// well, so the targets' comparisons after re-encoding have real values to compare.
AuthUser user() {
  AuthUser u;
  u.id = QStringLiteral("6f1c2e0a-user");
  u.email = QStringLiteral("ada@example.com");
  u.newEmail = QStringLiteral("ada@example.org");
  u.emailConfirmedAt = UtcTime::parse(u"2024-05-01T10:20:30.123Z");
  u.identities = {{QStringLiteral("i1"), QStringLiteral("email")}};
  u.userMetadata = {{"display_name", "Ada"}};
  return u;
}

// Each first argument names a target's corpus folder, and the bytes must follow the layout that
// target splits its input by: a leading mode byte, a first line, or NUL separators. A change to a
// target's layout has to be made here too.
void writeAll() {
  const std::string document = projectDocument();
  seed("project_document", "circuit", QByteArray::fromStdString(document));
  seed("project_document", "empty",
       QByteArray::fromStdString(ProjectSerializer::encode({}, {}, "", "p", {})));

  seed("painted_document", "circuit", QByteArray::fromStdString(document));
  seed("painted_document", "empty",
       QByteArray::fromStdString(ProjectSerializer::encode({}, {}, "", "p", {})));
  // A board of a few dozen parts, as the board tool writes it.
  const testing::CircuitBuilder board = testing::fuseLampBoard(6, 2, 3);
  seed("painted_document", "board",
       QByteArray::fromStdString(
           ProjectSerializer::encode(board.comps, board.wires, "Board", "7a41c0de-project",
                                     std::chrono::microseconds{1'700'000'000'000'000})));
  seed("painted_document", "every-type", QByteArray::fromStdString(everyTypeDocument()));

  // The parse result is dereferenced unchecked, so the literal must stay a valid time. Its six
  // decimals exercise microseconds, unlike the millisecond seed below.
  const UtcTime time = *UtcTime::parse(u"2024-05-01T10:20:30.123456Z");
  seed("sync_sidecar", "micros", encodeSidecar(QStringLiteral("0b7e4c1a-project"), time));
  seed("sync_sidecar", "millis",
       encodeSidecar(QStringLiteral("p"), *UtcTime::parse(u"1999-12-31T23:59:59.000Z")));
  // The digest is a fixed text, not computed from a document. It must be present, because the
  // earlier-continuation seed dereferences it.
  const SyncSidecar digested{
      QStringLiteral("0b7e4c1a-project"), time,
      QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08")};
  seed("sync_sidecar", "digests", encodeSidecar(digested));
  // A re-id's record as this build writes it, and as an earlier build wrote it (the old id's
  // sidecar, with its content digest, inside it).
  const QString oldId = QStringLiteral("Legacy-Panel");
  const QString newId = derivedProjectId(oldId).value_or(QString());
  seed("sync_sidecar", "continuation", encodeReIdRecord(newId, oldId));
  seed("sync_sidecar", "earlier-continuation",
       QByteArray::fromStdString(
           Json({{"projectId", newId.toStdString()},
                 {"continues",
                  {{"projectId", oldId.toStdString()},
                   {"serverUpdatedAt", "2024-05-01T10:20:30.123456Z"},
                   {"documentSha256", digested.documentSha256->toStdString()},
                   {"contentSha256",
                    "2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae"}}}})
               .dump()));

  // The target cuts at the first line feed only, so line feeds inside the document stay in the
  // body. The name's part before the first dot is taken as the project id.
  seed("conflict_backup", "document",
       "0b7e4c1a-project.local-backup-1700000000123.json\n" + QByteArray::fromStdString(document));
  // Twenty nines exceed the largest unsigned 64-bit value, about 1.8e19, so this name's time does
  // not fit an integer of that size.
  seed("conflict_backup", "other-project", "p.local-backup-99999999999999999999.json\n{}");

  Json rows = Json::array({{{"id", "p1"}, {"name", "One"}, {"updated_at", "2024-05-01T10:20:30Z"}},
                           {{"id", "p2"}, {"name", "Two"}, {"data", Json::parse(document)}}});
  // The target casts mode % 5 to RestRequest::Expect, so these numbers must follow that enum's
  // order. At-most-one still wraps its row in an array, while exactly-one sends the bare object.
  seed("backend_answer", "rows", prefixed(0, rows.dump()));
  seed("backend_answer", "at-most-one", prefixed(1, Json::array({rows[0]}).dump()));
  seed("backend_answer", "exactly-one", prefixed(2, rows[0].dump()));
  seed("backend_answer", "rpc-value", prefixed(3, "true"));
  // The high bit selects the error path and the low seven bits give the status: 0x86 means 400 + 6
  // = 406. Bit 0 is clear, so the target passes "Bad Request" as the reason.
  seed("backend_answer", "error",
       prefixed(char(0x80 | 6), Json({{"code", "PGRST116"},
                                      {"message", "JSON object requested"},
                                      {"details", "The result contains 2 rows"},
                                      {"hint", nullptr}})
                                    .dump()));

  const AuthUser u = user();
  // expires_at is the target's fixed present, 1700000000 seconds, plus the 3600 of expires_in. The
  // kept session below holds the same moment in milliseconds.
  Json token = {{"access_token", "a.b.c"},  {"token_type", "bearer"}, {"expires_in", 3600},
                {"expires_at", 1700003600}, {"refresh_token", "r1"},  {"user", u.toJson()}};
  seed("auth_answer", "token", prefixed(0, token.dump()));
  seed("auth_answer", "user", prefixed(1, u.toJson().dump()));
  // Here data[0] is 2, so the target takes the error branch with status 400 + 2 / 4 = 400. This
  // seed and the next cover two different layouts of an error body.
  seed(
      "auth_answer", "error-code",
      prefixed(
          2, Json({{"code", 400}, {"error_code", "otp_expired"}, {"msg", "Link expired"}}).dump()));
  seed("auth_answer", "error-oauth",
       prefixed(2, Json({{"error", "invalid_grant"}, {"error_description", "Bad code"}}).dump()));
  AuthSession session;
  session.accessToken = QStringLiteral("a.b.c");
  session.refreshToken = QStringLiteral("r1");
  session.expiresInSecs = 3600;
  session.expiresAtMs = 1'700'003'600'000;
  session.user = u;
  seed("auth_answer", "kept-session", prefixed(3, persistedForm(session).toStdString()));

  seed("sign_in_link", "code", "korvan://auth-callback?code=9a1b2c3d");
  seed("sign_in_link", "fragment-error",
       "korvan://auth-callback#error=access_denied&error_code=otp_expired&error_description="
       "Email+link+is+invalid");
  seed("sign_in_link", "query-error", "app.korvan.simulator://login?error=server_error");

  // Written in the INI form of QSettings: the quotes keep "c,d" as one entry, so dismissed has
  // three, and @Invalid() stands for an invalid QVariant.
  seed("settings_file", "prefs",
       "[General]\nthemeMode=dark\nzoom=1.25\nnotifications=true\ncount=42\n"
       "dismissed=a, b, \"c,d\"\n[cached]\nannouncements=@Invalid()\n");

  AnnouncementList list;
  Announcement a;
  a.id = QStringLiteral("welcome-1");
  a.title = QStringLiteral("Welcome");
  a.body = QStringLiteral("Hello");
  a.publishedAt = time;
  a.isWelcome = true;
  list.append(a);
  // The list holds its own copy, so the same object is reused: body and publishedAt carry over,
  // and whatever must differ is set again, isWelcome included.
  a.id = QStringLiteral("n2");
  a.title = QStringLiteral("1.2.0");
  a.minAppVersion = QStringLiteral("1.0.0");
  a.maxAppVersion = QStringLiteral("2.1");
  a.isWelcome = false;
  list.append(a);
  QByteArray cache;
  for (const Announcement& item : list) {
    // The separator goes between entries, not after the last. The target parses each piece of the
    // split, and an empty final piece would fail and end the run before its checks.
    if (!cache.isEmpty()) cache += '\n';
    cache += QByteArray::fromStdString(item.toJson().dump());
  }
  seed("announcements_cache", "two", cache);

  // The first line, 0.1.0, lies between minVersion 0.0.9 and version 0.2.0. In the mandatory seed
  // minVersion is 0.5, above it.
  seed("update_manifest", "available",
       "0.1.0\n" + QByteArray::fromStdString(Json({{"windows",
                                                    {{"version", "0.2.0"},
                                                     {"minVersion", "0.0.9"},
                                                     {"url", "https://example.com/korvane.msix"}}}})
                                                 .dump()));
  seed("update_manifest", "mandatory",
       "0.1.0\n{\"windows\":{\"version\":\"1.0\",\"minVersion\":\"0.5\",\"url\":\"u\"}}");

  CrashEvent event;
  event.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
  event.level = QStringLiteral("fatal");
  event.exceptionType = QStringLiteral("FormatError");
  event.message = QStringLiteral("Update manifest is not JSON");
  event.stack = QStringLiteral("#0 main");
  event.release = QStringLiteral("0.1.0");
  // The name has the 52 characters the target expects: ten digits, a dash, 32 hex digits and
  // ".envelope". The fields follow in the order the target reads them, with the user id seventh.
  seed("crash_event", "fields",
       "0000000007-0123456789abcdef0123456789abcdef.envelope\n" +
           (QStringList{event.eventId, event.level, event.exceptionType, event.message, event.stack,
                        event.release, QStringLiteral("user-1")}
                .join(QChar(0))
                .toUtf8()));
  // An envelope contains no NUL, so the target reads all of it as the event id and leaves the
  // other texts empty.
  seed("crash_event", "envelope",
       "0000000001-0123456789abcdef0123456789abcdef.envelope\n" + event.toEnvelope());

  // Drops the four bytes that come before the message text in the channel's encoding.
  auto call = [](const char* method, const Json& arguments) {
    return LocalMethodChannel::encodeMessage({{"method", method}, {"arguments", arguments}}).mid(4);
  };
  seed("launch_link", "sign-in",
       call("onUri",
            "\"C:\\Program Files\\Korvane\\korvane.exe\" "
            "\"korvan://auth-callback?code=9a1b2c3d\""));
  seed("launch_link", "error-link",
       call("onUri", "korvane.exe app.korvan.simulator://login#error=access_denied"));
  seed("launch_link", "other-call", call("focus", Json::object()));
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer <fuzz/corpus folder>\n");
    return 2;
  }
  // argv is in the system's local encoding, so a folder name outside ASCII needs this conversion.
  korvane::root = QString::fromLocal8Bit(argv[1]);
  korvane::writeAll();
  return 0;
}
