// Making a file or folder refuse writes the way the platform does, for tests of saves
// that must fail or find another way (file_access_posix.cpp, file_access_windows.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Marks a file read-only as the platform's users do (no write permission for anyone on
// Linux, the read-only attribute on Windows), or writable again. True on success.
bool MakeReadOnly(const std::string& path);
bool MakeWritable(const std::string& path);

// Runs `body` while `folder` lets no new file be created in it but the files already
// there stay writable, and returns what `body` returned. std::nullopt, with the reason in
// `why`, when this machine cannot arrange it (a probe file could still be created): the
// caller skips then. `body` may run in another process, so it reports through its result
// only.
std::optional<int> RunWhileFolderRefusesNewFiles(const std::string& folder,
                                                 const std::function<int()>& body,
                                                 std::string& why);

// This process's id, a process id no process has now (one that ran and ended), and
// that of another process that is running.
unsigned long ThisProcessId();
unsigned long FinishedProcessId();
unsigned long OtherRunningProcessId();

}  // namespace testing_support
