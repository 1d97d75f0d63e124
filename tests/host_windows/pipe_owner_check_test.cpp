// The single-instance pipe's two checks on a real named pipe. Under wine every process runs as
// the same user, so a server of another user cannot be made here: the check is tested for the
// answer it gives this user's server and for a handle that is no pipe.
#include "platform/pipe_owner_check.h"

#include <aclapi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::win {
namespace {

std::wstring UniquePipeName(const wchar_t* what) {
  return L"\\\\.\\pipe\\korvan-test-" + std::wstring(what) + L"-" +
         std::to_wstring(GetCurrentProcessId());
}

// An instance as the local server adds its own: same access, type and instance count.
HANDLE LaterInstance(const std::wstring& name) {
  return CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                          0, 0, 0, nullptr);
}

// Wine accepts FILE_FLAG_FIRST_PIPE_INSTANCE but does not refuse a name that exists.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST(PipeOwnerCheck, TheFirstCreatorHoldsTheNameAndTheServersInstancesFollowIt) {
  const std::wstring name = UniquePipeName(L"first");
  {
    const FirstPipeInstance first(name);
    ASSERT_TRUE(first.held()) << GetLastError();
    // the server's own instances, created as the local server creates them, follow the first
    const HANDLE server = LaterInstance(name);
    EXPECT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    if (server != INVALID_HANDLE_VALUE) CloseHandle(server);
  }
  // once every instance is closed, the name is free again
  const FirstPipeInstance again(name);
  EXPECT_TRUE(again.held());
}

// This process's user SID, as bytes.
std::vector<BYTE> ThisUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool read = size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// The first instance's descriptor becomes the pipe's: one entry, for this user, and this user can
// still connect through it.
TEST(PipeOwnerCheck, TheFirstInstanceLetsOnlyThisUserIn) {
  const std::wstring name = UniquePipeName(L"owner");
  const FirstPipeInstance first(name);
  ASSERT_TRUE(first.held()) << GetLastError();

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(first.handle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_NE(dacl, nullptr) << "a null DACL lets everybody in";
  ASSERT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  const auto* sid = reinterpret_cast<const BYTE*>(&allowed->SidStart);
  const std::vector<BYTE> user = ThisUser();
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(std::vector<BYTE>(sid, sid + GetLengthSid(const_cast<BYTE*>(sid))), user);
  LocalFree(descriptor);

  const HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
  if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
}

TEST(PipeOwnerCheck, ANameSomeoneElseCreatedFirstIsRefused) {
  if (UnderWine()) GTEST_SKIP() << "wine does not refuse a first instance of an existing name";
  const std::wstring name = UniquePipeName(L"taken");
  const HANDLE squatter = LaterInstance(name);
  ASSERT_NE(squatter, INVALID_HANDLE_VALUE) << GetLastError();
  const FirstPipeInstance claim(name);
  EXPECT_FALSE(claim.held());
  CloseHandle(squatter);
}

TEST(PipeOwnerCheck, AServerOfThisUserIsAcceptedAndNoPipeIsNot) {
  const std::wstring name = UniquePipeName(L"user");
  const HANDLE server = LaterInstance(name);
  ASSERT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
  const HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();

  EXPECT_TRUE(pipeServerIsThisUser(client));
  EXPECT_FALSE(pipeServerIsThisUser(GetCurrentProcess())) << "a process handle is no pipe";

  CloseHandle(client);
  CloseHandle(server);
}

}  // namespace
}  // namespace korvane::win
