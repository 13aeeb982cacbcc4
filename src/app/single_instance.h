// The single-instance seam: a named lock that one process per device
// combination holds, and the way a later start asks the running one to show
// its window, or `nimbrelctl` asks it to carry out a command. The platform
// layer implements it (a lock file and a local socket on Linux); tests use
// fakes.
#pragma once

#include <functional>
#include <string>

#include "app/instance_message.h"

namespace nimbrel {

class InstanceLock {
 public:
  enum class Result {
    kAcquired,        // this process is the only instance; the lock is held
    kAlreadyRunning,  // another process holds it and was asked to show its window
    kBusy,            // a command of `nimbrelctl` held it for longer than a start waits (Holder says which)
    kOtherBuild,      // a program of another build holds it and cannot be asked anything (Holder says how it answered)
    kFailed,          // the lock could not be created; the caller runs unguarded
  };

  virtual ~InstanceLock() = default;

  virtual Result Acquire(const std::string& name) = 0;
  // The process id of the instance that answered the show request after
  // kAlreadyRunning; 0 when none answered.
  virtual long OtherInstance() const = 0;
  // After kBusy: who holds the lock, in words ("nimbrelctl dpi set (pid 123)").
  virtual std::string Holder() const { return {}; }
  virtual bool Held() const = 0;
  // Gives the lock up; nothing when it is not held.
  virtual void Release() = 0;
  // Called (on a connection's thread) whenever a later start asks this
  // instance to show its window. The GUI posts itself the tray click from here.
  virtual void SetShowRequestHandler(std::function<void()> handler) = 0;
  // Sends a message to the peer ahead of the reply (a running command's
  // output, kChunk), in order and without waiting for the peer; what is
  // sent after the peer went away is dropped.
  using ReplySink = std::function<void(InstanceMessage)>;
  // The requests a later start does not make (kStatus, kRun), on the
  // connection's thread; the handler returns the reply, and may send
  // messages ahead of it through the sink while it works. Without one they
  // are answered kBusy (the window is still starting). Replacing the
  // handler waits for calls of the old one to return.
  using RequestHandler = std::function<InstanceMessage(const InstanceMessage&, const ReplySink&)>;
  virtual void SetRequestHandler(RequestHandler) {}
};

}  // namespace nimbrel
