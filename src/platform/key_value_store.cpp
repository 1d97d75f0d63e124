/*
 * Stores each value in text form and turns it back on reading. The write methods convert to a
 * string or string list and pass that to the subclass's save; the read methods call load and
 * accept only a stored type and spelling that fit, else return the fallback. Key and value move
 * into save, whose task is returned directly, so its failure reaches whoever awaits the write.
 */
#include "platform/key_value_store.h"

#include <QLocale>

namespace korvane {
namespace {

// A list or an invalid variant yields nullopt here, so scalar reads treat it like an absent key.
std::optional<QString> scalarText(const std::optional<QVariant>& stored) {
  if (!stored || stored->typeId() != QMetaType::QString) return std::nullopt;
  return stored->toString();
}

}  // namespace

QString KeyValueStore::readText(const QString& key, const QString& fallback) const {
  return scalarText(load(key)).value_or(fallback);
}

bool KeyValueStore::readBool(const QString& key, bool fallback) const {
  const auto text = scalarText(load(key));
  // An empty optional equals neither literal. The match is exact: "True" or "1" gives the
  // fallback.
  if (text == QStringLiteral("true")) return true;
  if (text == QStringLiteral("false")) return false;
  return fallback;
}

qint64 KeyValueStore::readInt(const QString& key, qint64 fallback) const {
  const auto text = scalarText(load(key));
  bool ok = false;
  // The whole text must parse and fit: "42" gives 42, while "42x" or an overflowing number leaves
  // ok false.
  const qint64 value = text ? text->toLongLong(&ok) : 0;
  return ok ? value : fallback;
}

double KeyValueStore::readDouble(const QString& key, double fallback) const {
  const auto text = scalarText(load(key));
  bool ok = false;
  const double value = text ? text->toDouble(&ok) : 0.0;
  return ok ? value : fallback;
}

QStringList KeyValueStore::readTextList(const QString& key, const QStringList& fallback) const {
  const auto stored = load(key);
  if (!stored) return fallback;
  // A stored empty list comes back invalid; it must stay empty, not become the fallback.
  if (!stored->isValid()) return {};
  switch (stored->typeId()) {
    case QMetaType::QStringList:
      return stored->toStringList();
    case QMetaType::QString:
      return {stored->toString()};
    default:
      return fallback;
  }
}

QCoro::Task<void> KeyValueStore::writeText(QString key, QString value) {
  return save(std::move(key), QVariant(std::move(value)));
}

QCoro::Task<void> KeyValueStore::writeBool(QString key, bool value) {
  return save(std::move(key), QVariant(value ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<void> KeyValueStore::writeInt(QString key, qint64 value) {
  return save(std::move(key), QVariant(QString::number(value)));
}

QCoro::Task<void> KeyValueStore::writeDouble(QString key, double value) {
  // Shortest text that reads back as the same double.
  return save(std::move(key),
              QVariant(QString::number(value, 'g', QLocale::FloatingPointShortest)));
}

QCoro::Task<void> KeyValueStore::writeTextList(QString key, QStringList value) {
  return save(std::move(key), QVariant(std::move(value)));
}

}  // namespace korvane
