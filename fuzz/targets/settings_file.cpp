// The settings file as the preferences store reads it: whatever the file holds, every key reads
// as each kind (or its fallback) without failing, and a text written back reads back.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>

#include "core/log.h"
#include "fuzz_support.h"
#include "platform/ini_key_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  static QTemporaryDir folder;
  static std::uint64_t count = 0;
  // A new name each time: the settings cache of a path could otherwise outlive its file.
  const QString path = folder.filePath(QStringLiteral("s%1.ini").arg(++count));
  {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  LogCapture quiet;
  {
    IniKeyValueStore store(path);
    const QStringList keys = QSettings(path, QSettings::IniFormat).allKeys();
    for (const QString& key : keys) {
      store.contains(key);
      store.readText(key);
      store.readBool(key, false);
      store.readInt(key, 0);
      store.readDouble(key, 0);
      store.readTextList(key);
    }
    if (!keys.isEmpty() && !keys.first().isEmpty()) {
      const QString& key = keys.first();
      const QString text = store.readText(key, QStringLiteral("fallback"));
      auto writing = store.writeText(key, text);
      FUZZ_CHECK(writing.isReady());
      FUZZ_CHECK(IniKeyValueStore(path).readText(key, QStringLiteral("fallback")) == text);
    }
  }
  QFile::remove(path);
  // Qt keeps the parsed file of a closed QSettings in a process-wide cache unless it was
  // empty; syncing once after the removal empties it, so each input frees what it made and
  // the leak check runs only when something really stays behind.
  QSettings(path, QSettings::IniFormat).sync();
  return 0;
}
