// The single-instance lock on Linux: a lock file named like the instance
// (e.g. MUTEX_QX_COMBOVesk.lock) held with flock(), and beside it a local
// socket (mode 0600, in a private folder) on which the holder answers the
// instance messages of app/instance_message.h: a second start asks a window
// to show itself, `nimbrelctl` asks it who it is, for its state, or to carry
// out a command. Each connection is served on a thread of its own, and only
// for a peer of the same user; a command's output goes back while it runs,
// written by a second thread of the connection (QueuedReplies).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

#include "app/single_instance.h"

namespace nimbrel {

class FileInstanceLock final : public InstanceLock {
 public:
  // How long a window start waits while a command of `nimbrelctl` holds the
  // lock (it holds it for the length of one command).
  static constexpr std::chrono::milliseconds kCommandWait{15000};
  // Connections served at once; more are closed at once.
  static constexpr std::size_t kMaxConnections = 8;

  // runtime_dir: where the lock and the socket live; empty: DefaultRuntimeDir().
  // role and what: who this process is for a peer that asks ("window", or
  // "command" and its words).
  explicit FileInstanceLock(std::filesystem::path runtime_dir = {}, std::string role = "window",
                            std::string what = "nimbrel");
  ~FileInstanceLock() override;
  FileInstanceLock(const FileInstanceLock&) = delete;
  FileInstanceLock& operator=(const FileInstanceLock&) = delete;

  // Takes the lock; when a window holds it, asks it to show itself
  // (kAlreadyRunning); when a command holds it, waits up to command_wait
  // for it to end, then kBusy.
  Result Acquire(const std::string& name) override;
  // Takes the lock when it is free, and asks nobody anything.
  Result TryAcquire(const std::string& name);
  long OtherInstance() const override { return other_pid_; }
  std::string Holder() const override { return holder_; }
  bool Held() const override { return lock_fd_ >= 0; }
  void Release() override;
  void SetShowRequestHandler(std::function<void()> handler) override;
  void SetRequestHandler(RequestHandler handler) override;
  void SetCommandWait(std::chrono::milliseconds wait) { command_wait_ = wait; }

  // Why Ask has no reply.
  struct AskFailure {
    std::string text;
    // The holder speaks another protocol version: it is of another build,
    // and asking again will not help.
    bool other_build = false;
  };
  // Called with each kChunk that comes ahead of the reply, as it arrives;
  // false when it is not a chunk it can take (the answer is then broken
  // off as malformed).
  using ChunkHandler = std::function<bool(const InstanceMessage&)>;
  // Sends one request to the holder of the lock `name` and returns its
  // reply; none (with the reason in *why) when nobody answered in time.
  // timeout_ms bounds each message: a command that keeps sending its
  // output in chunks (to on_chunk; without one a chunk is out of turn) may
  // run for longer.
  std::optional<InstanceMessage> Ask(const std::string& name, const InstanceMessage& request, int timeout_ms,
                                     AskFailure* why = nullptr, const ChunkHandler& on_chunk = {}) const;

  std::filesystem::path SocketPath(const std::string& name) const { return dir_ / (name + ".sock"); }

  // $XDG_RUNTIME_DIR when it is set, else /tmp/nimbrel-<uid> (created with
  // mode 0700 and used only when it belongs to this user).
  static std::filesystem::path DefaultRuntimeDir();

 private:
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  bool StartListening(const std::filesystem::path& socket_path);
  void Listen();
  void Serve(int client_fd);
  InstanceMessage Answer(const InstanceMessage& request, const ReplySink& send);
  void ReapConnections(bool all);

  std::filesystem::path dir_;
  std::string role_;
  std::string what_;
  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
  long other_pid_ = 0;
  std::string holder_;
  std::chrono::milliseconds command_wait_ = kCommandWait;
  std::thread listener_;
  std::list<Connection> connections_;  // the listener's only
  std::mutex show_mutex_;
  std::function<void()> show_handler_;
  // Calls of the request handler hold it shared; replacing it takes it.
  std::shared_mutex request_mutex_;
  RequestHandler request_handler_;
};

}  // namespace nimbrel
