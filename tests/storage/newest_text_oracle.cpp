#include "newest_text_oracle.h"

#include "data/storage/composite_save_storage.h"
#include "partition_texts.h"
#include "support/qt/fake_backend.h"

namespace korvane::testing {

void NewestTextOracle::remember(const QString& id, Holder holder, const QByteArray& text) {
  if (const auto key = contentKey(text)) newest_[{id, holder}] = {*key, allMoves().size()};
}

void NewestTextOracle::supersede(const std::string& key) {
  for (auto it = newest_.begin(); it != newest_.end();) {
    it = it->second.key == key ? newest_.erase(it) : std::next(it);
  }
}

void NewestTextOracle::forget(const std::set<QString>& ids) {
  const QList<ProjectMove> moves = allMoves();
  for (auto it = newest_.begin(); it != newest_.end();) {
    QString id = it->first.first;
    bool named = ids.count(id) > 0;
    for (qsizetype i = it->second.movesSeen; i < moves.size(); ++i) {
      if (moves[i].oldId == id) id = moves[i].newId, named = named || ids.count(id) > 0;
    }
    it = named ? newest_.erase(it) : std::next(it);
  }
}

void NewestTextOracle::keepMovesOfThisStart() {
  if (store_) movesOfEarlierStarts_.append(store_->movesSince(0));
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
      static const char* kWhose[] = {"this device's", "the other device's", "a kept backup's"};
      return std::string("the newest text of ") + kWhose[owner.second] + " " +
             owner.first.toStdString() +
             " is in no file, backup, trash entry or row: " + newest.key;
    }
  }
  return std::nullopt;
}

}  // namespace korvane::testing
