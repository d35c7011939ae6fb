// The data pack's web files, read into memory once when the server starts: a request
// names one of them by a fixed route or by its plain name, and nothing a request says
// ever reaches the file system.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace web {

struct WebFile {
  std::string contentType;
  std::string bytes;
};

class WebFiles {
 public:
  // Every regular file directly in `folder` whose name is safe (letters, digits, '.',
  // '-', '_'; no leading dot), up to kMaxFileBytes each.
  void LoadFolder(const std::string& folder);
  // One file under a name of our choosing (the fonts, which live in the pack's font/).
  void LoadAs(const std::string& path, const std::string& name);

  const WebFile* Find(std::string_view name) const;
  std::size_t Count() const { return files_.size(); }

  static bool SafeName(std::string_view name);
  static std::string ContentTypeFor(std::string_view name);
  static constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

 private:
  std::map<std::string, WebFile, std::less<>> files_;
};

}  // namespace web
