// The settings file as the preferences store reads it: whatever the file holds, every key reads
// as each kind (or its fallback) without failing, and a text written back reads back.
#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>

#include "core/log.h"
#include "fuzz_support.h"
#include "platform/ini_key_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  static QTemporaryDir folder;
  // One name for every input: each input's end drops Qt's cached copy of the file (below),
  // so nothing of a path outlives its input and no per-path state piles up.
  static const QString path = folder.filePath(QStringLiteral("settings.ini"));
  // Qt warns on stderr about odd keys; at thousands of inputs a second that is only noise.
  static const auto quietQt = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                        const QString&) {});
  (void)quietQt;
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
