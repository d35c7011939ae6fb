// Which Host headers the server answers: its own names and addresses only.
#include "web/host_check.h"

#include <gtest/gtest.h>

namespace {

TEST(HostCheck, OwnNamesAndAddressesPassOthersDoNot) {
  // HostAllowed lowers only the header, not this list, so the entries are written in lower case:
  // "FieldPC:8470" becomes "fieldpc" and is then found here.
  const std::vector<std::string> own = {"192.168.1.20", "fieldpc", "fieldpc.local"};
  struct Case {
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1:8470", true},
      {"localhost:8470", true},
      {"LOCALHOST", true},
      {"localhost.", true},
      {"[::1]:8470", true},
      {"192.168.1.20:8470", true},
      {"192.168.1.20", true},
      {"FieldPC:8470", true},
      {"fieldpc.local:80", true},
      // A name of someone else's, rebound onto this computer's address.
      {"attacker.example:8470", false},
      {"192.168.1.21:8470", false},
      {"localhost.attacker.example", false},
      {"127.0.0.1.nip.io", false},
      {"", false},
      {"localhost:", false},
      {"localhost:84x0", false},
      {"localhost:123456", false},
      {"local host", false},
      {"localhost/x", false},
      {"[::1", false},
      {"[::1]x", false},
      {"[fe80::1%eth0]", false},
      {"user@localhost", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // A colon must be followed by one to five digits, which is why "localhost:" and
    // "localhost:123456" fail while the bare name passes.
    EXPECT_EQ(web::HostAllowed(c.header, own), c.allowed);
  }
}

TEST(HostCheck, HostNameIsLowerCaseWithoutPortOrBrackets) {
  EXPECT_EQ(web::HostNameOf("Example.ORG:8080"), "example.org");
  EXPECT_EQ(web::HostNameOf("[FE80::1]:1"), "fe80::1");
  // Without an opening bracket the first colon starts the port. Here that would be "b:c", which is
  // not all digits, so the result is empty.
  EXPECT_EQ(web::HostNameOf("a:b:c"), "");
}

}  // namespace
