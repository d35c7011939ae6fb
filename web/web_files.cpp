/*
 * Reads small regular files into a map and hands them out from memory. LoadFolder keeps each file
 * under its own name, LoadAs under the name its caller gives; both use the same size-checked read
 * and take the content type from that name's ending. Find looks in the map alone, so a file has to
 * be loaded before it is asked for. A file that cannot be read is left out without a report.
 */
#include "web/web_files.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace web {

namespace {

bool ReadSmall(const std::filesystem::path& path, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const auto size = std::filesystem::file_size(path, error);
  // A failed file_size leaves no usable size, so the error is tested first. Exactly 8388608 bytes
  // pass, one more does not.
  if (error || size > WebFiles::kMaxFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool WebFiles::SafeName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string WebFiles::ContentTypeFor(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& [ending, type] : kTypes) {
    // The case counts: "a.html" gets text/html, while "A.HTML" falls through to
    // application/octet-stream.
    if (name.ends_with(ending)) return std::string(type);
  }
  return "application/octet-stream";
}

void WebFiles::LoadFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(std::filesystem::path(folder), error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (!SafeName(name)) continue;
    WebFile file;
    if (!ReadSmall(entry.path(), file.bytes)) continue;
    file.contentType = ContentTypeFor(name);
    files_[name] = std::move(file);
  }
}

void WebFiles::LoadAs(const std::string& path, const std::string& name) {
  WebFile file;
  if (!ReadSmall(std::filesystem::path(path), file.bytes)) return;
  file.contentType = ContentTypeFor(name);
  files_[name] = std::move(file);
}

const WebFile* WebFiles::Find(std::string_view name) const {
  // The map's std::less<> lets a string_view be looked up without building a string first.
  const auto found = files_.find(name);
  return found == files_.end() ? nullptr : &found->second;
}

}  // namespace web
