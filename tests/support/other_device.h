// Another device of the same user: it uploads a project's text to the loopback backend, as that
// device's store would, with a session of its own.
#pragma once

#include <QString>

#include "core/utc_time.h"
#include "data/storage/supabase_cloud_storage.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane::testing {

// The row's time on the backend once the upload landed.
inline UtcTime otherDeviceUploads(LoopbackAuth& backend, const QString& userId,
                                  const QString& projectId, const QString& text) {
  FakeSessionSource sessions;
  sessions.signIn(backend.fake.mintSession(userId));
  BackendClient client(backend.fake.config(), sessions, backend.timers);
  SupabaseCloudStorage other(client);
  return runSync(other.upsert(projectId, text));
}

}  // namespace korvane::testing
