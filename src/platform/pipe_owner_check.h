// The two Windows checks that keep the single-instance pipe this user's own: named pipes are one
// namespace for every user of the machine, so another user could create this session's
// predictable name first and receive the links. Plain Win32 (no Qt), so the Windows suite tests
// it under wine; on other systems there is nothing to check.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // the including file's std::min and std::max stay usable
#endif
#include <windows.h>

#include <string>

namespace korvane::win {

// The first instance of the named pipe ("\\.\pipe\..."), created with FILE_FLAG_FIRST_PIPE_INSTANCE
// and the instance settings the local server uses for its own, so that they can follow it: a
// descriptor that lets only this user in, and no remote clients. While it is held nobody else can
// create the name. Invalid when the name exists already: then another process, maybe of another
// user, serves it and this one must not.
class FirstPipeInstance {
 public:
  explicit FirstPipeInstance(const std::wstring& pipeName);
  ~FirstPipeInstance();
  FirstPipeInstance(const FirstPipeInstance&) = delete;
  FirstPipeInstance& operator=(const FirstPipeInstance&) = delete;

  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  // The instance's handle (INVALID_HANDLE_VALUE when not held), for tests of its settings.
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Whether the process serving the pipe at the other end of a connected client handle runs as
// this process's user (its token's user SID equals ours). False when the system does not say.
bool pipeServerIsThisUser(HANDLE clientPipe);

}  // namespace korvane::win
#endif
