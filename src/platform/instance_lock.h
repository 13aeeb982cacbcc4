// The single-instance lock on Linux: a lock file named like the instance
// (e.g. MUTEX_QX_COMBOVesk.lock) held with flock(), and beside it a local
// socket on which the running instance listens, so that a second start can
// ask it to show its window.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/single_instance.h"

namespace nimbrel {

class FileInstanceLock final : public InstanceLock {
 public:
  // runtime_dir: where the lock and the socket live; empty: DefaultRuntimeDir().
  explicit FileInstanceLock(std::filesystem::path runtime_dir = {});
  ~FileInstanceLock() override;
  FileInstanceLock(const FileInstanceLock&) = delete;
  FileInstanceLock& operator=(const FileInstanceLock&) = delete;

  Result Acquire(const std::string& name) override;
  long OtherInstance() const override { return other_pid_; }
  bool Held() const override { return lock_fd_ >= 0; }
  void Release() override;
  void SetShowRequestHandler(std::function<void()> handler) override;

  // $XDG_RUNTIME_DIR when it is set, else /tmp/nimbrel-<uid> (created with
  // mode 0700 and used only when it belongs to this user).
  static std::filesystem::path DefaultRuntimeDir();

 private:
  long AskToShow(const std::filesystem::path& socket_path);
  bool StartListening(const std::filesystem::path& socket_path);
  void Listen();
  void Serve(int client_fd);

  std::filesystem::path dir_;
  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
  long other_pid_ = 0;
  std::thread listener_;
  std::mutex handler_mutex_;
  std::function<void()> handler_;
};

}  // namespace nimbrel
