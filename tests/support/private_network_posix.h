// Puts the test process (and the programs it starts) in a network namespace of its own
// with only the addresses the test gives: what the program sees of "this computer's
// addresses" is then the same on every machine, and its ports are free.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

namespace private_network_detail {

inline bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

}  // namespace private_network_detail

// A namespace with loopback and one interface (a veth pair's end, as the kernel may lack
// the dummy type) holding `addresses` (IPv4, "/24" added) in that order. As root it is
// made directly; otherwise inside a user namespace of its own, where the test is root.
// Call while the process has one thread. An empty result is success; else what failed.
inline std::string EnterPrivateNetwork(const std::vector<std::string>& addresses) {
  if (unshare(CLONE_NEWNET) != 0) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
      return "no network namespace could be made (unshare failed)";
    }
    using private_network_detail::WriteProcFile;
    // "deny" first: an unprivileged process may map its group only then.
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return "the user namespace's ids could not be mapped";
    }
  }
  std::string script =
      "ip link set lo up && ip link add qm0 type veth peer name qm1 && ip link set qm1 up";
  for (const std::string& address : addresses)
    script += " && ip addr add " + address + "/24 dev qm0";
  script += " && ip link set qm0 up";
  if (std::system(("(" + script + ") >/dev/null 2>&1").c_str()) != 0) {
    return "the private network's interface could not be set up: " + script;
  }
  return {};
}

}  // namespace testing_support
