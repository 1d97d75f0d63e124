// The files of a store's partition as the store property test compares them, and the text in a
// document that a user would miss, whatever id or number the store gave it.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <string>

namespace korvane::testing {

// Every file under the partition (the trash included) by its path relative to it; the odd files
// are left out by kind and size.
std::map<QString, QByteArray> snapshotOf(const QString& folder);

// A name without the number a store gives it apart from another project's (" (2)").
QString nameBase(const QString& name);

// A document's content without its id (which the listing may give it afresh), and with its name
// as given before the store numbered it apart from a backend row's (" (2)"): the text a user
// would miss.
std::optional<std::string> contentKey(const QByteArray& bytes);

}  // namespace korvane::testing
