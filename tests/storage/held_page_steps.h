// The store property test's steps of a page holding a project across another device's text
// settled here, and of its answer to the offer of a kept backup.
#pragma once

#include <QByteArray>
#include <QList>

#include "data/storage/save_storage.h"
#include "store_sequence_world.h"

namespace korvane::testing {

class HeldPageSteps : public StoreSequenceWorld {
 public:
  using StoreSequenceWorld::StoreSequenceWorld;

 protected:
  // The page opens a listed project; another device writes it, and this device takes that text
  // by a pull, by the drain (the page's save having been queued offline) or at a start (the page
  // opened before activation). The page then saves its edit through what it read, and now and
  // then answers the offer of the kept text, Restore or Discard, after a newer backup was kept;
  // now and then a Save As question open since the listing overwrites the project through its row.
  // Both devices' newest texts must stay: in a file, a backup, the trash or a row.
  void heldPageStep(const QList<ProjectMeta>& rows);

 private:
  // The page's offer of the project's newest backup, answered after a newer one was kept: the
  // offered one and older ones go, the newer stays and is offered next; a restore keeps the text
  // it replaces.
  void answerOfferStep(const ProjectRef& page);
  // A Save As question, open since the listing before the other device's text came, overwrites the
  // project through its row: what came since is no text the user chose to drop.
  void overwriteThroughRowStep(const ProjectMeta& row);

  // The other device's last text of the project a page holds.
  QByteArray theirs_;
};

}  // namespace korvane::testing
