#include "core/uuid.h"

#include <QUuid>

namespace korvane {

QString newUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace korvane
