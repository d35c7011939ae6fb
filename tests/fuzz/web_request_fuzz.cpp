// What a request can put before the web server's own parsing: a command's name and raw
// query, a Host header, the names the Host check allows and a file name under /web/.
// The input is those five fields, separated by newlines. Checks:
//   ParseCommand gives a command with status 200 and no error, or none with 400 or 404
//     and a reason; scores move by -5, -1, 1 or 5 only;
//   QueryValue finds a value again, whatever its bytes, once it is percent-encoded after
//     the query's other pairs;
//   HostNameOf gives lower-case name or address characters only, and HostAllowed lets a
//     header in only when its name is localhost, a loopback address or one allowed;
//   SafeName lets through only a plain name of one path part, which a folder's path
//     joined with it cannot leave.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "web/host_check.h"
#include "web/web_command.h"
#include "web/web_files.h"

namespace {

std::vector<std::string_view> Fields(std::string_view input, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t end = input.find('\n');
    if (end == std::string_view::npos) break;
    fields.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  fields.push_back(input);
  fields.resize(count);
  return fields;
}

void CheckCommand(std::string_view name, std::string_view query) {
  const web::ParsedCommand parsed = web::ParseCommand(name, query);
  if (parsed.command) {
    FUZZ_CHECK(parsed.status == 200 && parsed.error.empty());
    const web::Command& c = *parsed.command;
    if (c.kind == web::CommandKind::kScore) {
      FUZZ_CHECK(c.delta == -5 || c.delta == -1 || c.delta == 1 || c.delta == 5);
      FUZZ_CHECK(name == "score");
    } else {
      FUZZ_CHECK(c.delta == 0);
    }
    if (c.kind == web::CommandKind::kVictory) FUZZ_CHECK(name == "victory");
  } else {
    FUZZ_CHECK(parsed.status == 400 || parsed.status == 404);
    FUZZ_CHECK(!parsed.error.empty());
    FUZZ_CHECK(name != "toggle" && name != "reset");
    FUZZ_CHECK((parsed.status == 404) == (name != "score" && name != "victory"));
  }
}

void CheckQueryValue(std::string_view query, std::string_view value) {
  // Whatever the query holds, a value found is decoded: no escape is left broken in it.
  (void)web::QueryValue(query, "team");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 15];
  }
  // The key is one the query before it cannot end with: "&" starts it afresh.
  const std::string full = std::string(query) + "&zq9=" + encoded;
  const std::optional<std::string> found = web::QueryValue(full, "zq9");
  // An earlier pair of the same name wins; that name cannot be in the query by chance
  // unless the fuzzer wrote it.
  if (query.find("zq9") == std::string_view::npos) {
    FUZZ_CHECK(found.has_value() && *found == value);
  }
}

bool NameOrAddressCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == ':';
}

void CheckHost(std::string_view header, std::string_view allowedList) {
  std::vector<std::string> allowed;
  for (const std::string_view name : Fields(allowedList, 4)) {
    if (!name.empty()) allowed.emplace_back(name);
  }
  const std::string host = web::HostNameOf(header);
  for (const char c : host) FUZZ_CHECK(NameOrAddressCharacter(c));
  const bool in = web::HostAllowed(header, allowed);
  if (in) {
    FUZZ_CHECK(!host.empty());
    bool listed = host == "localhost" || host == "127.0.0.1" || host == "::1";
    for (const std::string& name : allowed) listed = listed || name == host;
    FUZZ_CHECK(listed);
  }
  if (host.empty()) FUZZ_CHECK(!in);
  // The same header in upper case names the same host.
  std::string upper(header);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  FUZZ_CHECK(web::HostNameOf(upper) == host);
}

void CheckSafeName(std::string_view name) {
  if (!web::WebFiles::SafeName(name)) return;
  FUZZ_CHECK(!name.empty() && name.size() <= 64 && name.front() != '.');
  FUZZ_CHECK(name.find('/') == std::string_view::npos);
  FUZZ_CHECK(name.find('\\') == std::string_view::npos);
  FUZZ_CHECK(name.find('\0') == std::string_view::npos);
  FUZZ_CHECK(name.find('%') == std::string_view::npos);
  const std::filesystem::path folder("/pack/web");
  const std::filesystem::path joined = (folder / std::string(name)).lexically_normal();
  FUZZ_CHECK(joined.parent_path() == folder);
  FUZZ_CHECK(joined.filename() == std::string(name));
  FUZZ_CHECK(web::WebFiles::ContentTypeFor(name).find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> f = Fields(input, 5);
  CheckCommand(f[0], f[1]);
  CheckQueryValue(f[1], f[0]);
  CheckHost(f[2], f[3]);
  CheckSafeName(f[4]);
  CheckSafeName(f[0]);
  return 0;
}
