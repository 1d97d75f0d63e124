#include "platform/pipe_owner_check.h"

#ifdef _WIN32
#include <memory>
#include <vector>

namespace korvane::win {

namespace {

// As the local server creates its instances: every instance of a name must agree on these. The
// links come from this machine only.
constexpr DWORD kPipeMode =
    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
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

// A security descriptor whose only entry gives this user full access, as the local server gives
// its own instances: the first instance's descriptor becomes the pipe's, so without it the
// default one would let other users of the machine open it. The buffers own what it points at.
class OwnerOnlySecurity {
 public:
  OwnerOnlySecurity() {
    user_ = tokenUserOf(GetCurrentProcess());
    if (user_.empty()) return;
    const PSID sid = user_.data();
    const DWORD aclBytes =
        sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    acl_.resize(aclBytes);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    ok_ = InitializeAcl(acl, aclBytes, ACL_REVISION) &&
          AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
          InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
          SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
    attributes_ = {sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
  }
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  // Null when it could not be built: then no pipe is created at all.
  SECURITY_ATTRIBUTES* attributes() { return ok_ ? &attributes_ : nullptr; }

 private:
  std::vector<BYTE> user_;
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

}  // namespace

FirstPipeInstance::FirstPipeInstance(const std::wstring& pipeName) {
  OwnerOnlySecurity security;
  if (!security.attributes()) return;  // never a pipe that other users could open
  handle_ = CreateNamedPipeW(
      pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      kPipeMode, PIPE_UNLIMITED_INSTANCES, kBufferBytes, kBufferBytes, 0, security.attributes());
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
