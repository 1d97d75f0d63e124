/*
 * Keeps content keys of newest texts by id and holder, each stamped with the counts of moves,
 * starts and replacements at that moment. The stamps let later calls replay just the moves
 * published since, so an act on a project's present id finds a text remembered under an older one.
 * What is left at the end is compared with the keys found on disk and at the backend.
 */
#include "newest_text_oracle.h"

#include <algorithm>

#include "data/storage/composite_save_storage.h"
#include "partition_texts.h"
#include "support/qt/fake_backend.h"

namespace korvane::testing {

// A text without a content key changes nothing: the entry remembered before it stays.
void NewestTextOracle::remember(const QString& id, Holder holder, const QByteArray& text) {
  if (const auto key = contentKey(text)) {
    newest_[{id, holder}] = {*key, allMoves().size(), starts_,
                             store_ ? store_->replacedCount() : 0};
  }
}

void NewestTextOracle::supersede(const std::string& key) {
  for (auto it = newest_.begin(); it != newest_.end();) {
    it = it->second.key == key ? newest_.erase(it) : std::next(it);
  }
}

// One pass is enough because moves are in order: A to B, then B to C, gives A, B, C. Moves before
// movesSeen are skipped, and only the last id is followed, since a later move away from A concerns
// another project.
QList<QString> NewestTextOracle::idsOf(const QString& id, const Newest& newest,
                                       const QList<ProjectMove>& moves) const {
  QList<QString> ids{id};
  for (qsizetype i = newest.movesSeen; i < moves.size(); ++i) {
    if (moves[i].oldId == ids.back()) ids.append(moves[i].newId);
  }
  return ids;
}

void NewestTextOracle::forget(const std::set<QString>& ids) {
  const QList<ProjectMove> moves = allMoves();
  for (auto it = newest_.begin(); it != newest_.end();) {
    const QList<QString> went = idsOf(it->first.first, it->second, moves);
    const bool named =
        std::any_of(went.begin(), went.end(), [&](const QString& id) { return ids.count(id); });
    it = named ? newest_.erase(it) : std::next(it);
  }
}

// Without a count or a store nothing tells what the row could have shown, so the project's texts
// are all forgotten.
void NewestTextOracle::overwrittenThroughRow(const QString& id,
                                             const std::optional<std::uint64_t>& listedAt) {
  if (!listedAt || !store_) {
    forget({id});
    return;
  }
  const QList<ProjectMove> moves = allMoves();
  // A listing's rows are of the store of this start: whatever an earlier start kept was there
  // to see.
  const QList<ProjectReplaced> since = store_->replacedSince(*listedAt);
  for (auto it = newest_.begin(); it != newest_.end();) {
    const QList<QString> went = idsOf(it->first.first, it->second, moves);
    if (!went.contains(id)) {
      ++it;
      continue;
    }
    // Remembered once a replacement after the listing took the project: the other device's text,
    // or one saved over it since.
    const Newest& newest = it->second;
    // Replaced counts compare only within one start. With a replacement of this project counted 3
    // in since, a text remembered at 3 stays and one remembered at 2 goes.
    const bool cameAfter =
        newest.start == starts_ &&
        std::any_of(since.begin(), since.end(), [&](const ProjectReplaced& replaced) {
          return replaced.count <= newest.replacedSeen && went.contains(replaced.projectId);
        });
    it = cameAfter ? std::next(it) : newest_.erase(it);
  }
}

// Call once per start, while store_ still holds the old store: a second call would append its
// moves twice and shift the positions movesSeen refers to.
void NewestTextOracle::keepMovesOfThisStart() {
  if (store_) movesOfEarlierStarts_.append(store_->movesSince(0));
  ++starts_;
}

QList<ProjectMove> NewestTextOracle::allMoves() const {
  QList<ProjectMove> moves = movesOfEarlierStarts_;
  if (store_) moves.append(store_->movesSince(0));
  return moves;
}

std::optional<std::string> NewestTextOracle::missing(const QString& folder,
                                                     const FakeBackend& backend) const {
  if (newest_.empty()) return std::nullopt;
  std::set<std::string> present;
  for (const auto& [path, bytes] : snapshotOf(folder)) {
    if (const auto key = contentKey(bytes)) present.insert(*key);
  }
  for (const auto& row : backend.rows("projects")) {
    if (const auto key = contentKey(QByteArray::fromStdString(row["body"].dump()))) {
      present.insert(*key);
    }
  }
  for (const auto& [owner, newest] : newest_) {
    if (!present.count(newest.key)) {
      // Indexed by Holder, so the order must match the enum's.
      static const char* kWhose[] = {"this device's", "the other device's", "a kept backup's"};
      return std::string("the newest text of ") + kWhose[owner.second] + " " +
             owner.first.toStdString() +
             " is in no file, backup, trash entry or row: " + newest.key;
    }
  }
  return std::nullopt;
}

}  // namespace korvane::testing
