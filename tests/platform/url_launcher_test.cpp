/*
 * Checks that the desktop launcher opens only http and https links with a host, and logs a refusal
 * for the others. The fixture registers a recording handler with QDesktopServices for the schemes
 * used here, so a link that passes the launcher ends up in a list. The fake launcher is then held
 * to the same answers.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>

#include "core/log.h"
#include "platform/desktop_url_launcher.h"
#include "support/qt/fake_url_launcher.h"

namespace korvane {
namespace {

// Stands in for the browser: QDesktopServices hands it every link of a scheme it is registered
// for, so nothing is opened for real even when the launcher lets a wrong link through.
class RecordingUrlHandler : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;

 public slots:
  void openLink(const QUrl& url) { opened.append(url); }
};

class DesktopUrlLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : kSchemes)
      QDesktopServices::setUrlHandler(scheme, &handler_, "openLink");
  }
  // QDesktopServices keeps a plain pointer to the handler for the whole process, so it is
  // unregistered before the fixture and its handler_ are destroyed.
  void TearDown() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  // The refused schemes are listed too, and the empty one covers example.org/x, which has no
  // scheme.
  static constexpr const char* kSchemes[] = {"https",  "http",   "file", "javascript",
                                             "korvan", "mailto", ""};
  RecordingUrlHandler handler_;
  DesktopUrlLauncher launcher_;
};

TEST_F(DesktopUrlLauncherTest, OpensWebPages) {
  EXPECT_TRUE(launcher_.open(QUrl("https://example.org/x")));
  EXPECT_TRUE(launcher_.open(QUrl("HTTP://Example.org/download?v=2")));
  ASSERT_EQ(handler_.opened.size(), 2);
  EXPECT_EQ(handler_.opened[0], QUrl("https://example.org/x"));
}

TEST_F(DesktopUrlLauncherTest, RefusesAndLogsAnythingElse) {
  LogCapture log;
  for (const char* text : {"", "file:///etc/passwd", "javascript:alert(1)", "korvan://x",
                           "mailto:a@example.org", "https://", "example.org/x"}) {
    SCOPED_TRACE(text);
    // Cleared for each link, so the refusal logged for an earlier one cannot satisfy the check
    // below.
    log.clear();
    EXPECT_FALSE(launcher_.open(QUrl(text)));
    EXPECT_TRUE(log.contains("[url-launcher] Refused to open"));
  }
  EXPECT_TRUE(handler_.opened.isEmpty());
}

TEST(FakeUrlLauncherTest, RecordsRequestsAndAnswersLikeTheLauncher) {
  testing::FakeUrlLauncher launcher;
  EXPECT_TRUE(launcher.open(QUrl("https://example.org")));
  EXPECT_FALSE(launcher.open(QUrl("file:///etc/passwd")));
  launcher.result = false;
  EXPECT_FALSE(launcher.open(QUrl("https://example.org")));
  // The count includes the refused file link and the open that failed through result.
  EXPECT_EQ(launcher.requested.size(), 3);
}

}  // namespace
}  // namespace korvane

#include "url_launcher_test.moc"
