// The two modes of the sign-in and sign-up page.
#pragma once

#include <QString>

namespace korvane {

enum class AuthMode { signIn, signUp };
// "AuthMode.signIn" or "AuthMode.signUp".
QString toString(AuthMode mode);

}  // namespace korvane
