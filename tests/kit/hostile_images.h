// Picture files that cost a careless loader dearly, made by the tests themselves, and
// the means to measure what loading them costs: bytes read and peak memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// --- Files -----------------------------------------------------------------------------

inline void PutBe32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

inline std::uint32_t Crc32(const unsigned char* data, std::size_t n) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline void PutPngChunk(std::vector<unsigned char>& out, const char* type,
                        const std::vector<unsigned char>& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(&out[typeAt], out.size() - typeAt));
}

// A zlib stream of `count` zero bytes, small however large `count` is: one literal zero,
// then copies of 258 bytes at distance 1, in a block with the fixed Huffman codes
// (13 bits per copy, about 0.05 bits per byte).
inline std::vector<unsigned char> ZlibZeros(std::uint64_t count) {
  std::vector<unsigned char> out = {0x78, 0x01};
  std::uint64_t bits = 0;
  int used = 0;
  auto put = [&](std::uint32_t value, int n) {  // least significant bit first
    bits |= static_cast<std::uint64_t>(value) << used;
    used += n;
    while (used >= 8) {
      out.push_back(static_cast<unsigned char>(bits));
      bits >>= 8;
      used -= 8;
    }
  };
  auto putCode = [&](std::uint32_t code, int n) {  // Huffman codes go most significant first
    std::uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1) << (n - 1 - i);
    put(reversed, n);
  };
  put(1, 1);  // the final block
  put(1, 2);  // fixed Huffman codes
  std::uint64_t left = count;
  if (left > 0) {
    putCode(0x30, 8);  // literal 0
    --left;
  }
  for (; left >= 258; left -= 258) {
    putCode(0xC5, 8);  // length 258 (symbol 285)
    putCode(0, 5);     // distance 1
  }
  for (; left > 0; --left) putCode(0x30, 8);
  putCode(0, 7);  // end of block
  if (used > 0) put(0, 8 - used);
  const std::uint32_t adler = static_cast<std::uint32_t>(count % 65521) << 16 | 1;
  PutBe32(out, adler);
  return out;
}

// A black 8-bit grey PNG of the given size. Its compressed pixels inflate to
// `inflatedBytes`; by default exactly the picture's rows (a valid file), more for a file
// that inflates to far more than its picture.
inline std::vector<unsigned char> BlackPng(std::uint32_t width, std::uint32_t height,
                                           std::uint64_t inflatedBytes = 0) {
  if (inflatedBytes == 0) inflatedBytes = static_cast<std::uint64_t>(width + 1) * height;
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // depth 8, grey, deflate, filters, not interlaced
  PutPngChunk(png, "IHDR", ihdr);
  PutPngChunk(png, "IDAT", ZlibZeros(inflatedBytes));
  PutPngChunk(png, "IEND", {});
  return png;
}

// The 54-byte headers of a bottom-up BMP whose pixel rows start at `offset`.
inline std::vector<unsigned char> BmpHeaders(int width, int height, int bitsPerPixel,
                                             std::uint32_t offset) {
  std::vector<unsigned char> b(54, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<unsigned char>(bitsPerPixel);
  return b;
}

// Bytes of the pixel rows of such a BMP.
inline long long BmpRowBytes(long long width, long long height, int bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4 * height;
}

// Writes `head` and makes the file `size` bytes long; the rest is a hole that reads as
// zeros and takes no disk space. False if the file could not be made.
inline bool WriteSparseFile(const std::string& path, const std::vector<unsigned char>& head,
                            long long size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  return ::close(fd) == 0 && ok;
}

inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// --- Costs -----------------------------------------------------------------------------

// Bytes this process has read through read() and its kin so far.
inline long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Resident memory of this process now, in KiB.
inline long long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

// What a piece of work did in a child process: the numbers it reported, and how far its
// resident memory rose above the parent's at the fork (KiB).
struct ChildReport {
  bool exitedNormally = false;
  std::vector<long long> values;
  long long peakGrowthKiB = -1;
};

// Runs `work` in a forked child, so that its peak memory is its own; `work` returns the
// numbers to report.
inline ChildReport RunInChild(const std::function<std::vector<long long>()>& work) {
  ChildReport report;
  int fds[2];
  if (::pipe(fds) != 0) return report;
  std::fflush(nullptr);
  const long long parentKiB = ResidentKiB();
  const pid_t pid = ::fork();
  if (pid < 0) return report;
  if (pid == 0) {
    ::close(fds[0]);
    const std::vector<long long> values = work();
    const auto bytes = static_cast<ssize_t>(values.size() * sizeof(long long));
    const bool sent = ::write(fds[1], values.data(), static_cast<std::size_t>(bytes)) == bytes;
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  long long v = 0;
  while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) report.values.push_back(v);
  ::close(fds[0]);
  int status = 0;
  struct rusage usage = {};
  if (::wait4(pid, &status, 0, &usage) == pid) {
    report.exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    report.peakGrowthKiB = usage.ru_maxrss - parentKiB;
  }
  return report;
}

}  // namespace testing_support
