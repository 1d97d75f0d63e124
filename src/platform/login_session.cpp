/*
 * The Windows branch returns only when the lookup succeeds; its failure and other systems share
 * the empty result.
 */
#include "platform/login_session.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace korvane {

QString loginSessionId() {
#ifdef Q_OS_WIN
  DWORD session = 0;
  if (ProcessIdToSessionId(GetCurrentProcessId(), &session)) return QString::number(session);
#endif
  return {};
}

}  // namespace korvane
