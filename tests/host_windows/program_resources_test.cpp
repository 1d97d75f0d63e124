// Korvane.exe's resources as Windows reads them: the icon group, the version block and the
// manifest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace korvane::host {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

#pragma pack(push, 2)
// With 2-byte packing this header is 6 bytes, as in the resource itself, so it can be copied
// straight from the raw bytes.
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// One directory line per image, 14 bytes as packed here. Default alignment would round it up to
// 16, and both the size check and the entry offsets in the icon test would then be wrong.
struct GroupIconEntry {
  BYTE width;  // 0 for 256
  BYTE height;
  BYTE colour_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  // Number of the RT_ICON resource that holds this entry's image; the group itself holds no
  // pixels.
  WORD id;
};
#pragma pack(pop)

// Swaps the running test's file name for Korvane.exe, so the program must lie in the same folder:
// C:\b\t.exe gives C:\b\Korvane.exe. The + 1 keeps the backslash.
std::wstring KorvaneExe() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Korvane.exe";
}

// Maps Korvane.exe as data for the length of one test, so its resources can be read without
// running any of its code.
class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(KorvaneExe().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A fatal failure here keeps the test body from running. With a null module FindResourceW
    // would search the test program's own resources instead.
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  // Returns a copy of the resource's bytes, which stays valid after the module is freed. A
  // resource that is not found gives an empty string, so callers check the size or let their
  // comparison fail.
  std::string Resource(const wchar_t* type, int id) {
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

// The pixel size and bits per pixel of one icon image, whether stored as a bitmap or as PNG.
struct ImageFormat {
  // Taken from the width alone; 0 means the image was too short to read.
  int size = 0;
  int bits = 0;
  friend bool operator==(const ImageFormat&, const ImageFormat&) = default;
};

// A PNG starts with an 8-byte signature and a 25-byte IHDR chunk, hence the minimum of 33. Within
// it the width is at offset 16, the bit depth at 24 and the colour type at 25. Other data is read
// as a bitmap header.
ImageFormat FormatOf(const std::string& image) {
  if (image.size() >= 33 && image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    // PNG stores numbers with the high byte first: 00 00 01 00 is 256. The casts matter because a
    // signed char of 0x80 or more would spread its sign over the higher bits.
    auto big_endian = [&](std::size_t at) {
      return (static_cast<unsigned char>(image[at]) << 24) |
             (static_cast<unsigned char>(image[at + 1]) << 16) |
             (static_cast<unsigned char>(image[at + 2]) << 8) |
             static_cast<unsigned char>(image[at + 3]);
    };
    const int depth = static_cast<unsigned char>(image[24]);
    const int colour_type = static_cast<unsigned char>(image[25]);
    // Four channels of 8 bits make 32. Another colour type gives 0, which fails the comparison
    // with the expected formats.
    return {static_cast<int>(big_endian(16)), colour_type == 6 ? depth * 4 : 0};  // RGBA
  }
  if (image.size() < sizeof(BITMAPINFOHEADER)) return {};
  // Copied out because a string's bytes need not be aligned for the struct. The height is left
  // alone: in an icon's bitmap header it counts the colour rows and the mask rows together.
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof(header));
  return {header.biWidth, header.biBitCount};
}

// Reads each image's format twice, from the group's entry and from the image itself, because the
// two are stored apart and can disagree.
TEST_F(ProgramResources, IconGroup101HoldsNineSizesAt32BitsPerPixel) {
  const std::string group = Resource(RT_GROUP_ICON, 101);
  ASSERT_GE(group.size(), sizeof(GroupIconHeader));
  GroupIconHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  ASSERT_EQ(header.type, 1);
  // Nine entries need 6 + 9 * 14 = 132 bytes. The exact match also keeps the copies in the loop
  // inside the string.
  ASSERT_EQ(group.size(), sizeof(header) + header.count * sizeof(GroupIconEntry));

  std::vector<ImageFormat> listed;
  std::vector<ImageFormat> stored;
  for (WORD i = 0; i < header.count; ++i) {
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
    // A byte ends at 255, so a width of 256 is stored as 0.
    listed.push_back({entry.width == 0 ? 256 : entry.width, entry.bit_count});
    const std::string image = Resource(RT_ICON, entry.id);
    stored.push_back(FormatOf(image));
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0,
                                          LR_DEFAULTCOLOR);
    // An expectation rather than an assertion, so one bad image does not hide the result of the
    // others.
    EXPECT_NE(icon, nullptr) << "image " << i << " does not load";
    if (icon != nullptr) DestroyIcon(icon);
  }
  // The matcher compares position by position, so the order of the images in the group counts too.
  const ImageFormat expected[] = {{16, 32}, {20, 32}, {24, 32},  {32, 32}, {40, 32},
                                  {48, 32}, {64, 32}, {128, 32}, {256, 32}};
  EXPECT_THAT(listed, ElementsAreArray(expected));
  EXPECT_THAT(stored, ElementsAreArray(expected));
}

TEST_F(ProgramResources, TheVersionBlockNamesKorvaneAt1007) {
  const std::wstring path = KorvaneExe();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  // VerQueryValueW hands back pointers into block, so the buffer has to outlive the uses of fixed,
  // translation and value.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two parts, the first in the high word: 0x00010000 is 1.0 and 0x00000007 is
  // 0.7, together 1.0.0.7.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000007u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000007u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes here: a single language and code page pair is two WORDs, so a second
  // translation would fail.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);

  const struct {
    const wchar_t* name;
    const wchar_t* value;
  } strings[] = {
      {L"CompanyName", L"Korvane"},          {L"FileDescription", L"Korvane"},
      {L"InternalName", L"Korvane"},         {L"ProductName", L"Korvane"},
      {L"OriginalFilename", L"Korvane.exe"}, {L"FileVersion", L"1.0.0+7"},
      {L"ProductVersion", L"1.0.0+7"},
  };
  for (const auto& s : strings) {
    wchar_t* value = nullptr;
    // The table's name is the translation pair in hex: 0x0409, then 1252, which is 0x04e4.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + s.name;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_EQ(std::wstring(value), s.value);
  }
}

// Compares literal text, so a manifest with the same meaning but other spacing or attribute order
// fails. A manifest that is not found reads as empty and fails all three expectations.
TEST_F(ProgramResources, TheManifestAsksForTheInvokersRightsPerMonitorDpiAndWindows10) {
  const std::string manifest = Resource(RT_MANIFEST, 1);

  EXPECT_THAT(manifest,
              HasSubstr("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"));
  EXPECT_THAT(manifest, HasSubstr(">PerMonitorV2</dpiAwareness>"));
  EXPECT_THAT(manifest, HasSubstr("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
}

}  // namespace
}  // namespace korvane::host
