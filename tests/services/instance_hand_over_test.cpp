#include "services/instance_hand_over.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "core/log.h"
#include "platform/login_session.h"
#include "services/windows_single_instance.h"
#include "support/qt/fake_deep_link_source.h"
#include "support/qt/fake_timer_source.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;
using Outcome = InstanceClaim::Outcome;

constexpr int kWaitMs = 5000;

TEST(JoinCommandLineTest, QuotesArgumentsHoldingWhiteSpace) {
  EXPECT_EQ(joinCommandLine({}), "");
  EXPECT_EQ(joinCommandLine({"korvan://a?x=1", "--flag"}), "korvan://a?x=1 --flag");
  EXPECT_EQ(joinCommandLine({"/home/me/My Projects", "tab\there", "korvan://a"}),
            "\"/home/me/My Projects\" \"tab\there\" korvan://a");
}

// Two launches in one process: each endpoint is what one host program sets up.
class InstanceHandOverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
  void TearDown() override { WindowsSingleInstance::instance().resetForTesting(); }

  QString socketPath() const {
    return channelSocketPath(folder_.path(), WindowsSingleInstance::kChannelName);
  }

  // The first launch, wired as the host program wires it.
  InstanceClaim givenFirstInstanceRunning() {
    auto claim = claimSingleInstance(folder_.path(), "");
    EXPECT_EQ(claim.outcome, Outcome::Serving);
    if (claim.channel) {
      forwardHandedOverLinks(WindowsSingleInstance::instance(), *claim.channel, links_);
    }
    return claim;
  }

  // Sends raw bytes as a client would and collects whatever comes back until the server closes.
  QByteArray exchange(const QByteArray& bytes) {
    QLocalSocket socket;
    QByteArray reply;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { reply += socket.readAll(); });
    socket.connectToServer(socketPath());
    EXPECT_TRUE(socket.waitForConnected(kWaitMs));
    socket.write(bytes);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, kWaitMs));
    return reply;
  }

  QTemporaryDir folder_;
  testing::FakeDeepLinkSource links_;
};

TEST_F(InstanceHandOverTest, SecondLaunchHandsItsLinkToTheFirst) {
  LogCapture log;
  auto first = givenFirstInstanceRunning();
  QList<QUrl> emitted;
  auto sub = links_.onLink([&](const QUrl& link) { emitted.append(link); });

  const QString commandLine =
      joinCommandLine({"app.korvan.simulator://login-callback?code=one%20time"});
  const auto second = claimSingleInstance(folder_.path(), commandLine);

  EXPECT_EQ(second.outcome, Outcome::HandedOver);
  EXPECT_EQ(second.channel, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !emitted.isEmpty(); }, kWaitMs));
  EXPECT_EQ(emitted, (QList<QUrl>{QUrl("app.korvan.simulator://login-callback?code=one%20time")}));
  EXPECT_TRUE(log.contains(
      "[deep-link] Handed over by another launch: app.korvan.simulator://login-callback"));
  EXPECT_FALSE(log.contains("one"));  // the query stays out of the log
}

TEST_F(InstanceHandOverTest, LaunchWithoutLinkStillHandsOverAndNothingIsEmitted) {
  auto first = givenFirstInstanceRunning();
  int emitted = 0;
  auto sub = links_.onLink([&](const QUrl&) { ++emitted; });

  EXPECT_EQ(claimSingleInstance(folder_.path(), "--minimized").outcome, Outcome::HandedOver);
  // The server answers after handling, so a reply to a later call means the first was handled.
  EXPECT_EQ(exchange(LocalMethodChannel::encodeMessage({{"method", "ping"}})),
            LocalMethodChannel::encodeMessage(nullptr));
  EXPECT_EQ(emitted, 0);
}

TEST_F(InstanceHandOverTest, StaleSocketLeftByACrashDoesNotStopANewServer) {
  // A socket file nobody listens on, as a crashed instance leaves it.
  const QByteArray path = QFile::encodeName(socketPath());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, path.constData(), path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(socketPath()));

  auto first = givenFirstInstanceRunning();
  ASSERT_TRUE(first.channel);
  EXPECT_TRUE(first.channel->isListening());
  EXPECT_EQ(claimSingleInstance(folder_.path(), "korvan://x").outcome, Outcome::HandedOver);
}

TEST_F(InstanceHandOverTest, OnlyTheUserMayOpenTheSocket) {
  auto first = givenFirstInstanceRunning();
  const auto permissions = QFileInfo(socketPath()).permissions();
  EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

TEST_F(InstanceHandOverTest, EveryCallIsAnsweredWithNullAndBadMessagesAreDropped) {
  LogCapture log;
  auto first = givenFirstInstanceRunning();
  QList<QUrl> emitted;
  auto sub = links_.onLink([&](const QUrl& link) { emitted.append(link); });
  const QByteArray null = LocalMethodChannel::encodeMessage(nullptr);

  EXPECT_EQ(exchange(LocalMethodChannel::encodeMessage({{"method", "onUri"}, {"arguments", 7}})),
            null);
  EXPECT_EQ(exchange(LocalMethodChannel::encodeMessage({{"method", "other"}})), null);
  QByteArray notJson("\0\0\0\x05{oops", 9);
  EXPECT_EQ(exchange(notJson), null);
  EXPECT_TRUE(log.contains("ignored a malformed message"));

  // Over the limit: refused before a byte of it is read, without an answer.
  Json large = {
      {"method", "onUri"},
      {"arguments", "korvan://big " + std::string(LocalMethodChannel::kMaxMessageBytes, 'x')}};
  EXPECT_EQ(exchange(LocalMethodChannel::encodeMessage(large)), QByteArray());
  EXPECT_TRUE(log.contains("refused a message"));
  QByteArray header(4, '\0');
  qToBigEndian<quint32>(0xFFFFFFFFu, header.data());
  EXPECT_EQ(exchange(header), QByteArray());
  EXPECT_TRUE(emitted.isEmpty());

  // A message of exactly the limit is still taken.
  const std::string prefix = R"({"method":"onUri","arguments":"korvan://edge )";
  const std::string padded =
      prefix + std::string(LocalMethodChannel::kMaxMessageBytes - prefix.size() - 2, 'y') + "\"}";
  ASSERT_EQ(padded.size(), LocalMethodChannel::kMaxMessageBytes);
  QByteArray atLimit(4, '\0');
  qToBigEndian<quint32>(quint32(padded.size()), atLimit.data());
  atLimit.append(padded.data(), qsizetype(padded.size()));
  EXPECT_EQ(exchange(atLimit), null);
  EXPECT_EQ(emitted, (QList<QUrl>{QUrl("korvan://edge")}));
}

TEST(ChannelSocketPathTest, ASessionIdBecomesPartOfTheName) {
  EXPECT_EQ(channelSocketPath("/run/user/1000", "korvan/single_instance"),
            "/run/user/1000/korvan-single_instance");
  EXPECT_EQ(channelSocketPath("C:/Users/ada", "korvan/single_instance", "3"),
            "C:/Users/ada/korvan-single_instance-session-3");
  // Another session never meets this one's name.
  EXPECT_NE(channelSocketPath("C:/Users/ada", "korvan/single_instance", "3"),
            channelSocketPath("C:/Users/ada", "korvan/single_instance", "4"));
#ifndef Q_OS_WIN
  EXPECT_TRUE(loginSessionId().isEmpty()) << "a private folder needs no session in the name";
#endif
}

// Lowers this process's descriptor limit to a few above those open, and restores it.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur =
        rlim_t(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()) + spare;
    ok_ = setrlimit(RLIMIT_NOFILE, &low) == 0;
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

// A same-user process holding idle connections until no descriptor is left must not leave the
// running instance deaf, or the next launch would start a second one.
TEST(LocalMethodChannelTest, IdleConnectionsCannotStarveALaterLink) {
  QTemporaryDir folder;
  testing::FakeTimerSource timers;
  LocalMethodChannel channel("channel", &timers);
  QStringList received;
  channel.setMethodCallHandler([&](const MethodCall& call) {
    received.append(QString::fromStdString(call.arguments.get<std::string>()));
    return nlohmann::ordered_json();
  });
  const QString path = folder.filePath("channel");
  ASSERT_TRUE(channel.listen(path));
  LogCapture log;

  std::vector<std::unique_ptr<QLocalSocket>> idle;
  const auto connectIdle = [&] {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(kWaitMs)) return false;
    idle.push_back(std::move(socket));
    QCoreApplication::processEvents();
    return true;
  };
  {
    DescriptorLimit limit(64);
    ASSERT_TRUE(limit.ok());
    // given idle connections, more than the limit allows both ends of
    for (int i = 0; i < 40 && connectIdle(); ++i) {
    }
    // and then every descriptor but one taken, which the next connection uses: the server
    // cannot accept it and stops
    std::vector<int> taken;
    for (int fd = ::dup(STDIN_FILENO); fd >= 0; fd = ::dup(STDIN_FILENO)) taken.push_back(fd);
    ASSERT_FALSE(taken.empty());
    ::close(taken.back());
    taken.pop_back();
    connectIdle();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    for (const int fd : taken) ::close(fd);

    // when the connections stay silent past the limit, and a launch then hands over its link
    timers.advance(LocalMethodChannel::kMessageLimitMs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(channel.isListening());
    EXPECT_TRUE(LocalMethodChannel::send(path, MethodCall{"onUri", "korvan://later"}));

    // then the link arrives
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, kWaitMs));
  }
  EXPECT_TRUE(log.contains("the server had stopped; listening again"));
  EXPECT_TRUE(log.contains("dropped a connection that sent no whole message in time"));
  EXPECT_EQ(received, QStringList{"korvan://later"});
}

TEST_F(InstanceHandOverTest, WithoutAPrivateFolderTheLaunchRunsAlone) {
  LogCapture log;
  const auto claim = claimSingleInstance("", "korvan://x");
  EXPECT_EQ(claim.outcome, Outcome::Alone);
  EXPECT_EQ(claim.channel, nullptr);
  EXPECT_TRUE(log.contains("[single-instance] No private runtime folder"));
}

}  // namespace
}  // namespace korvane
