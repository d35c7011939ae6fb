// The fonts Windows has installed: the files its font lists in the registry name (the
// machine's and the user's own), read once for their family names in every language,
// so that a Japanese name finds its face on a Windows of any system language.
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "core/wide_text_windows.h"
#include "text/default_face.h"
#include "text/font_faces.h"
#include "text/system_fonts.h"

namespace kit::detail {
namespace {

constexpr wchar_t kFontListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::wstring FontsFolder() {
  std::array<wchar_t, MAX_PATH> windows{};
  const UINT length = GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
  if (length == 0 || length >= windows.size()) return L"C:\\Windows\\Fonts\\";
  return std::wstring(windows.data(), length) + L"\\Fonts\\";
}

bool IsFullPath(const std::wstring& path) {
  return (path.size() > 2 && path[1] == L':') || (path.size() > 1 && path[0] == L'\\');
}

// Only outline fonts: the old bitmap (.fon) and vector fonts hold no Japanese.
bool IsOutlineFontFile(const std::wstring& path) {
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c + 32 : c);
  return ext == L"ttf" || ext == L"ttc" || ext == L"otf" || ext == L"otc";
}

// The file names a font list holds: bare names live in %WINDIR%\Fonts, fonts a user
// installed for themselves are listed with their full path.
void AddFontFiles(HKEY root, const std::wstring& fontsFolder, std::vector<std::wstring>& files) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kFontListKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  std::array<wchar_t, 16384> name{};
  std::array<wchar_t, 4096> data{};
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataBytes = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    DWORD type = 0;
    const LONG status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    std::wstring file(data.data(), dataBytes / sizeof(wchar_t));
    while (!file.empty() && file.back() == L'\0') file.pop_back();
    if (file.empty()) continue;
    if (type == REG_EXPAND_SZ) {
      std::array<wchar_t, 4096> expanded{};
      const DWORD length = ExpandEnvironmentStringsW(file.c_str(), expanded.data(),
                                                     static_cast<DWORD>(expanded.size()));
      if (length == 0 || length > expanded.size()) continue;
      file.assign(expanded.data());
    }
    if (!IsFullPath(file)) file = fontsFolder + file;
    if (IsOutlineFontFile(file)) files.push_back(std::move(file));
  }
  RegCloseKey(key);
}

// Read on the first look-up that reaches the system and kept: fonts installed while the
// program runs are not seen until it starts again.
const std::vector<FaceCandidate>& InstalledFaces() {
  static const std::vector<FaceCandidate> faces = [] {
    std::vector<std::wstring> files;
    const std::wstring fontsFolder = FontsFolder();
    AddFontFiles(HKEY_LOCAL_MACHINE, fontsFolder, files);
    AddFontFiles(HKEY_CURRENT_USER, fontsFolder, files);
    std::vector<FaceCandidate> all;
    for (const std::wstring& file : files) AddFileFaces(WideToUtf8(file), all);
    return all;
  }();
  return faces;
}

bool HasFamily(const FontFileFace& face, const std::string& utf8Family) {
  for (const std::string& name : face.families) {
    if (SameFaceName(name, utf8Family)) return true;
  }
  return false;
}

}  // namespace

std::optional<FaceLocation> FindSystemFace(const std::string& utf8Family) {
  // The regular face of a family before its bold or italic ones.
  std::optional<FaceLocation> found;
  for (const FaceCandidate& installed : InstalledFaces()) {
    if (!HasFamily(installed.face, utf8Family)) continue;
    if (installed.face.regular) return installed.location;
    if (!found) found = installed.location;
  }
  return found;
}

std::optional<FaceLocation> FindSystemGothic() {
  return FindFirstFamily(InstalledFaces(), kJapaneseGothicFamilies);
}

std::vector<FaceCandidate> ListSystemFaces() { return InstalledFaces(); }

}  // namespace kit::detail
