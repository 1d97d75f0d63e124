/*
 * Runs every keyring operation as a qtkeychain job raced against a timer, and reduces the result
 * to a SecretStatus. Each public method builds its job, awaits runJob and adjusts the status to
 * what its caller needs. The isAvailable probe keeps its verdict for the life of the store; once
 * that is false, the other methods answer Unavailable without starting a job.
 */
#include "platform/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <QPointer>
#include <memory>

#include "core/completion.h"
#include "core/log.h"
#include "core/timer_source.h"

namespace korvane {

namespace {

const QString kLogTag = QStringLiteral("secrets");
const QString kSentinelKey = QStringLiteral("korvane-availability-probe");

// The defaults double as the time-out result: Failed with no text.
struct JobOutcome {
  SecretStatus status = SecretStatus::Failed;
  QString text;
};

SecretStatus statusOf(QKeychain::Error error) {
  switch (error) {
    case QKeychain::NoError:
      return SecretStatus::Ok;
    case QKeychain::EntryNotFound:
      return SecretStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      return SecretStatus::Unavailable;
    default:
      return SecretStatus::Failed;
  }
}

// Starts the job and waits for its end or the time limit. The job deletes itself once finished,
// also when nobody waits for it any more.
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job, TimerSource* timers, int limitMs) {
  // Shared by the coroutine and both callbacks, so a job that finishes after the time limit still
  // has a live object to complete.
  auto done = std::make_shared<Completion<JobOutcome>>();
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  // Connected before start so that the end of the job cannot be missed.
  QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
    JobOutcome outcome{statusOf(finished->error()), {}};
    if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) {
      outcome.text = reading->textData();
    }
    done->complete(std::move(outcome));
  });
  // Running out of time ends only the wait, not the job: a write reported as Failed may still
  // reach the keyring later.
  TimerHandle deadline = timers->singleShot(limitMs, [done] { done->complete(JobOutcome{}); });
  job->start();
  auto waiting = done->wait();
  JobOutcome outcome = co_await std::move(waiting);
  deadline.cancel();
  co_return outcome;
}

}  // namespace

QString secretStatusName(SecretStatus status) {
  switch (status) {
    case SecretStatus::Ok:
      return QStringLiteral("Ok");
    case SecretStatus::NotFound:
      return QStringLiteral("NotFound");
    case SecretStatus::Unavailable:
      return QStringLiteral("Unavailable");
    case SecretStatus::Failed:
      return QStringLiteral("Failed");
  }
  return {};
}

KeychainSecretStore::KeychainSecretStore(QString service, TimerSource& timers, int limitMs)
    : service_(std::move(service)), timers_(timers), limitMs_(limitMs) {}

// Writes the sentinel, then deletes it, each under its own limit: with 10000 ms the two can take
// about 20 seconds together. A time-out counts as unavailable too, and that answer is kept.
QCoro::Task<bool> KeychainSecretStore::isAvailable() {
  if (available_) co_return *available_;
  auto* writing = new QKeychain::WritePasswordJob(service_);
  writing->setKey(kSentinelKey);
  writing->setTextData(QStringLiteral("probe"));
  const JobOutcome written = co_await runJob(writing, &timers_, limitMs_);
  bool available = written.status == SecretStatus::Ok;
  if (available) {
    auto* deleting = new QKeychain::DeletePasswordJob(service_);
    deleting->setKey(kSentinelKey);
    const JobOutcome deleted = co_await runJob(deleting, &timers_, limitMs_);
    available = deleted.status == SecretStatus::Ok;
  }
  if (!available) {
    logLine(kLogTag,
            QStringLiteral("No usable keyring (%1)").arg(secretStatusName(written.status)));
  }
  available_ = available;
  co_return available;
}

QCoro::Task<SecretRead> KeychainSecretStore::read(QString key) {
  // Before any probe available_ is empty, which does not equal false, so the keyring is still
  // tried.
  if (available_ == false) co_return SecretRead{SecretStatus::Unavailable, {}};
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  JobOutcome outcome = co_await runJob(job, &timers_, limitMs_);
  if (outcome.status != SecretStatus::Ok) outcome.text.clear();
  co_return SecretRead{outcome.status, std::move(outcome.text)};
}

QCoro::Task<SecretStatus> KeychainSecretStore::write(QString key, QString value) {
  if (available_ == false) co_return SecretStatus::Unavailable;
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(key);
  job->setTextData(value);
  const JobOutcome outcome = co_await runJob(job, &timers_, limitMs_);
  // NotFound makes no sense as the result of a write, so callers see Failed instead.
  co_return outcome.status == SecretStatus::NotFound ? SecretStatus::Failed : outcome.status;
}

QCoro::Task<SecretStatus> KeychainSecretStore::remove(QString key) {
  if (available_ == false) co_return SecretStatus::Unavailable;
  auto* job = new QKeychain::DeletePasswordJob(service_);
  job->setKey(key);
  const JobOutcome outcome = co_await runJob(job, &timers_, limitMs_);
  // An entry that is already absent is what the caller wanted, so removing twice gives Ok both
  // times.
  co_return outcome.status == SecretStatus::NotFound ? SecretStatus::Ok : outcome.status;
}

}  // namespace korvane
