// The store property test's oracle of newest texts: a text that was the newest of a project on a
// device is never dropped without a copy the user can get back. It remembers each such text, and
// follows the moves the stores published since, across starts, to the project it went to.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "data/storage/save_storage.h"

namespace korvane {
class CompositeSaveStorage;
}

namespace korvane::testing {

class FakeBackend;

class NewestTextOracle {
 public:
  // Whose newest text of a project: this device's, the other device's, or a backup kept while an
  // offer was open.
  enum Holder { kMine, kTheirs, kKeptMeanwhile };

  // Follows the moves of whichever store `store` holds, a new one at each start.
  explicit NewestTextOracle(const std::shared_ptr<CompositeSaveStorage>& store) : store_(store) {}

  void remember(const QString& id, Holder holder, const QByteArray& text);
  // An edit superseded the text of key `key`, wherever it came from.
  void supersede(const std::string& key);
  // The user acted on the projects here since: what they hold is the user's choice now.
  // A project the store moved after its text was remembered, in this start or a later one, is
  // the one its text went to.
  void forget(const std::set<QString>& ids);
  // The user saved over or deleted project `id` through a row listed when the store's replaced
  // count was `listedAt` (none: a store that never replaces a text): they chose to drop what they
  // could have seen then. A text of the project remembered after another device's text replaced it
  // since is none of that, and must stay.
  void overwrittenThroughRow(const QString& id, const std::optional<std::uint64_t>& listedAt);
  // Before the store of this start goes: a new start publishes only its own moves, and counts
  // its replaced texts afresh.
  void keepMovesOfThisStart();
  // Every move the stores published, in this start and the earlier ones, in order.
  QList<ProjectMove> allMoves() const;

  // The first remembered text in no file under `folder` (a document, a backup, the trash) nor a
  // backend row, as a failure's words; none when each is somewhere.
  std::optional<std::string> missing(const QString& folder, const FakeBackend& backend) const;

 private:
  // A newest text's key, how many moves the stores had published when it was remembered, and
  // in which start and at which replaced count of that start's store.
  struct Newest {
    std::string key;
    qsizetype movesSeen = 0;
    int start = 0;
    std::uint64_t replacedSeen = 0;
  };
  // The ids a remembered text went under since, the one it was remembered under first.
  QList<QString> idsOf(const QString& id, const Newest& newest,
                       const QList<ProjectMove>& moves) const;

  const std::shared_ptr<CompositeSaveStorage>& store_;
  // By project id and holder.
  std::map<std::pair<QString, Holder>, Newest> newest_;
  // The moves the stores of earlier starts published, in order.
  QList<ProjectMove> movesOfEarlierStarts_;
  int starts_ = 0;
};

}  // namespace korvane::testing
