#include "platform/pipe_owner_check.h"

#ifdef _WIN32
#include <memory>
#include <vector>

namespace korvane::win {

namespace {

// As the local server creates its instances: every instance of a name must agree on these.
constexpr DWORD kPipeMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
constexpr DWORD kBufferBytes = 0;

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle) CloseHandle(handle);
  }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The user SID of a process's token, as bytes; empty when it cannot be read.
std::vector<BYTE> tokenUserOf(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  const OwnedHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const auto* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

}  // namespace

FirstPipeInstance::FirstPipeInstance(const std::wstring& pipeName) {
  handle_ = CreateNamedPipeW(
      pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      kPipeMode, PIPE_UNLIMITED_INSTANCES, kBufferBytes, kBufferBytes, 0, nullptr);
}

FirstPipeInstance::~FirstPipeInstance() {
  if (held()) CloseHandle(handle_);
}

bool pipeServerIsThisUser(HANDLE clientPipe) {
  ULONG serverId = 0;
  if (!GetNamedPipeServerProcessId(clientPipe, &serverId)) return false;
  const OwnedHandle server(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId));
  if (!server) return false;
  const std::vector<BYTE> theirs = tokenUserOf(server.get());
  const std::vector<BYTE> ours = tokenUserOf(GetCurrentProcess());
  return !ours.empty() && theirs == ours;
}

}  // namespace korvane::win
#endif
