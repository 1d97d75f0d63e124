/*
 * Names the mode; any value other than signIn comes out as signUp.
 */
#include "screens/account/auth_mode.h"

namespace korvane {

QString toString(AuthMode mode) {
  return mode == AuthMode::signIn ? QStringLiteral("AuthMode.signIn")
                                  : QStringLiteral("AuthMode.signUp");
}

}  // namespace korvane
