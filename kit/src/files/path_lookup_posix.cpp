// Paths as Windows reads them, on a file system that knows only '/' and exact names.
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/encoding.h"
#include "files/path_lookup.h"

namespace kit::detail {
namespace {

// The names between separators. A 0x5C byte ends a name only where it is not the
// second byte of a two-byte character.
std::vector<std::string_view> SplitCp932Path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(b) && i + 1 < path.size()) {
      ++i;
    } else if (b == '/' || b == '\\') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(path.substr(start));
  return parts;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameButAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info = {};
  return ::stat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name differs from `name` only in ASCII case; of several,
// the first in byte order, so the choice does not depend on the folder's order. Empty
// when there is none.
std::string FindOtherCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (SameButAsciiCase(candidate, name) && (found.empty() || candidate < found)) {
      found = candidate;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string LocateFile(std::string_view cp932Path) {
  const std::vector<std::string_view> parts = SplitCp932Path(cp932Path);
  std::string path;
  bool searching = true;  // until a name is found in no letter case: the rest cannot be
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) path += '/';
    std::string name = Cp932ToUtf8(parts[i]);
    if (searching && !name.empty() && name != "." && name != ".." && !Exists(path + name)) {
      // The folder so far, without the separator just added.
      const std::string folder = i == 0 ? std::string() : path.substr(0, path.size() - 1);
      std::string other = FindOtherCase(folder.empty() && i > 0 ? "/" : folder, name);
      if (other.empty()) {
        searching = false;
      } else {
        name = std::move(other);
      }
    }
    path += name;
  }
  return path;
}

}  // namespace kit::detail
