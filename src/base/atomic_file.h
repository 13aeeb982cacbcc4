// A file replaced atomically, written in steps: Open makes a temporary file
// beside the target, Write appends to it, Commit flushes it and renames it
// over the target. Until Commit succeeds the target keeps its old content;
// an object dropped before that removes its temporary file. Each step
// returns 0 or an errno value, so callers can tell a file that could not be
// created from a write that failed.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <cstdint>

namespace nimbrel {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int Open(const std::filesystem::path& target);
  // Writes every byte or returns the error that stopped it.
  int Write(std::span<const std::uint8_t> data);
  int Commit();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Abandon();

  int fd_ = -1;
  std::filesystem::path target_;
  std::string temp_;
};

// Removes the temporary files that writers of target left behind when they
// were killed before Commit (".<name>.XXXXXX" beside it, plain files only).
// Only for a caller that holds the lock that every writer of the target
// takes: then no other writer is between Open and Commit. The number
// removed.
int RemoveStaleTemporaries(const std::filesystem::path& target);

}  // namespace nimbrel
