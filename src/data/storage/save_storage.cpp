/*
 * Supplies the answers of a store that keeps no account, backups or moves: false, none, empty
 * lists and counters resting at 0. Beside these stand the shared name rules.
 * computeDuplicateName() uses numberSuffixStart() twice, to strip a number from the given name and
 * to recognise numbered siblings. The two look-ups by name trim and lower-case both sides, while
 * duplicate numbering compares exactly. moveOfReference() finds the move that makes a reference
 * stale, and movedWhileDecidingMessage() words the refusal.
 */
#include "data/storage/save_storage.h"

#include <limits>

#include "data/storage/internal/digit_text.h"
#include "engine/errors.h"

namespace korvane {
namespace {

using storage_text::isAsciiDigit;
using storage_text::readDigitRun;

// Where a trailing "<white space>(<digits>)" begins in text, or -1 when text has none.
qsizetype numberSuffixStart(QStringView text) {
  if (!text.endsWith(u')')) return -1;
  // In "Panel (12)" i walks from 9 back to 7, the first digit; "(" sits at 6 and the white space
  // at 5, so 5 is returned.
  qsizetype i = text.size() - 1;
  while (i > 0 && isAsciiDigit(text[i - 1])) --i;
  const qsizetype firstDigit = i;
  if (firstDigit == text.size() - 1) return -1;  // no digits
  // The range test must stay first: it guards the two reads before firstDigit.
  if (firstDigit < 2 || text[firstDigit - 1] != u'(' || !text[firstDigit - 2].isSpace()) {
    return -1;
  }
  return firstDigit - 2;
}

}  // namespace

QCoro::Task<ProjectListing> SaveStorage::listWithNotes(DeviceRows) {
  auto listing = list();
  ProjectListing found;
  found.rows = co_await std::move(listing);
  co_return found;
}

QCoro::Task<bool> SaveStorage::removeFromAccount(ProjectRef) { co_return false; }

QCoro::Task<std::optional<BackupFound>> SaveStorage::findNewestBackup(QString) {
  co_return std::nullopt;
}

QCoro::Task<bool> SaveStorage::hasBackupFor(QString) { co_return false; }

QCoro::Task<void> SaveStorage::deleteBackupsFor(QString) { co_return; }

QCoro::Task<QString> SaveStorage::restoreBackup(ProjectRef project, QString) {
  throw ArgumentError(
      (QStringLiteral("No backup of \"") + project.name + QStringLiteral("\" is kept here"))
          .toStdString());
  // Unreachable, but it makes the function a coroutine: the error reaches the caller when the task
  // is awaited, not at the call itself.
  co_return QString();
}

ValueNotifier<std::uint64_t>& SaveStorage::moveCountNotifier() {
  // Never set: a store without moves shares one that stays at 0.
  static ValueNotifier<std::uint64_t> none{0};
  return none;
}

// A store that overrides moveCountNotifier() must override this too, or its count would rise with
// no move to explain it.
QList<ProjectMove> SaveStorage::movesSince(std::uint64_t) const { return {}; }

ValueNotifier<std::uint64_t>& SaveStorage::replacedCountNotifier() {
  // Never set: a store without a backend shares one that stays at 0.
  static ValueNotifier<std::uint64_t> none{0};
  return none;
}

QList<ProjectReplaced> SaveStorage::replacedSince(std::uint64_t) const { return {}; }

QCoro::Task<void> SaveStorage::discardBackup(ProjectRef, QString) { co_return; }

QString movedWhileDecidingMessage(const QString& name, MovedAct act) {
  QString notDone;
  // There is no default case: an act added to MovedAct without a line here leaves notDone empty,
  // and the message ends in "; .".
  switch (act) {
    case MovedAct::remove:
      notDone = QStringLiteral("nothing was deleted");
      break;
    case MovedAct::rename:
      notDone = QStringLiteral("nothing was renamed");
      break;
    case MovedAct::duplicate:
      notDone = QStringLiteral("no copy was made");
      break;
    case MovedAct::save:
      notDone = QStringLiteral("nothing was saved");
      break;
    case MovedAct::restore:
      notDone = QStringLiteral("nothing was restored");
      break;
    case MovedAct::discard:
      notDone = QStringLiteral("nothing was discarded");
      break;
  }
  return QStringLiteral("'%1' moved while you were deciding; %2.").arg(name, notDone);
}

std::optional<ProjectMove> moveOfReference(const QList<ProjectMove>& moves,
                                           const ProjectRef& project) {
  if (!project.movesSeen || !project.projectId) return std::nullopt;
  for (const ProjectMove& move : moves) {
    // A move's count includes the move itself, so a reference read at count 3 already knows move
    // 3, and only move 4 or later can make it stale.
    if (move.count > *project.movesSeen && move.oldId == *project.projectId &&
        move.newId != move.oldId) {
      return move;
    }
  }
  return std::nullopt;
}

QString computeDuplicateName(const QString& name, const QStringList& existingNames) {
  // The number in name itself is not counted: "Panel (7)" beside just "Panel" gives "Panel (2)".
  // existingNames must hold name too if the result is to differ from it.
  const qsizetype suffix = numberSuffixStart(name);
  const QString base = suffix < 0 ? name : name.left(suffix);

  std::int64_t highest = 1;  // the base itself counts as 1
  for (const QString& existing : existingNames) {
    if (existing.size() <= base.size() || !existing.startsWith(base)) continue;
    const QStringView rest = QStringView(existing).mid(base.size());
    if (numberSuffixStart(rest) != 0) continue;  // exactly one white space, "(", digits, ")"
    // For "Panel (12)" rest is " (12)", five characters, and the two from index 2 are the digits.
    const auto n = readDigitRun(rest.mid(2, rest.size() - 3));
    if (n && *n > highest) highest = *n;
  }
  // One past the largest 64-bit count still has a name.
  return QStringLiteral("%1 (%2)").arg(base).arg(static_cast<quint64>(highest) + 1);
}

std::optional<QString> findExistingNameCaseInsensitive(const QString& name,
                                                       const QStringList& names) {
  const QString wanted = name.trimmed().toLower();
  for (const QString& candidate : names) {
    if (candidate.trimmed().toLower() == wanted) return candidate;
  }
  return std::nullopt;
}

QString severalNamedMessage(const QString& name) {
  return QStringLiteral("Several projects are named \"") + name +
         QStringLiteral("\": choose another name.");
}

QList<ProjectMeta> rowsNamedCaseInsensitive(const QString& name, const QList<ProjectMeta>& rows) {
  const QString wanted = name.trimmed().toLower();
  QList<ProjectMeta> named;
  for (const ProjectMeta& row : rows) {
    if (row.name.trimmed().toLower() == wanted) named.append(row);
  }
  return named;
}

int compareProjectsByActivity(const ProjectMeta& a, const ProjectMeta& b) {
  if (a.savedAt != b.savedAt) return a.savedAt > b.savedAt ? -1 : 1;
  // Names that differ only in case tie at 0, so only a stable sort keeps their given order.
  const int byName = QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
  return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

}  // namespace korvane
