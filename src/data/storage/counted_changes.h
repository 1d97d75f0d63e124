// A store's published changes of one kind (its moves of a project's text to another id, its
// replacements of a project's text by another device's): each entry stamped with the count it
// brought the store to. Holders remember a count and ask for what came after it.
#pragma once

#include <QList>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/notifier.h"

namespace korvane {

// Entry: a value with a "count" member of type std::uint64_t.
template <typename Entry>
class CountedChanges {
 public:
  // Only grows; notified right after each entry is recorded, so listeners find it.
  ValueNotifier<std::uint64_t>& countNotifier() { return count_; }

  // Stamps the entry with the next count and records it, then tells the count's listeners.
  void publish(Entry entry) {
    const std::uint64_t count = count_.value() + 1;
    entry.count = count;
    entries_.append(std::move(entry));
    count_.setValue(count);
  }

  // Every entry, oldest first.
  const QList<Entry>& all() const { return entries_; }

  // The entries made after count, oldest first.
  QList<Entry> since(std::uint64_t count) const {
    QList<Entry> after;
    for (const Entry& entry : entries_) {
      if (entry.count > count) after.append(entry);
    }
    return after;
  }

  // Whether an entry made after count matches.
  template <typename Match>
  bool anyAfter(std::uint64_t count, Match match) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.count > count && match(entry); });
  }

 private:
  ValueNotifier<std::uint64_t> count_{0};
  QList<Entry> entries_;
};

}  // namespace korvane
