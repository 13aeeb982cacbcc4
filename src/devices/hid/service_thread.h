// The mouse's service thread: reads the 8-byte notification reports of the
// mouse driver's notification collection and posts each one to the main
// thread as a MouseNotification. It never touches the profile itself.
#pragma once
#include <atomic>
#include <thread>

namespace nimbrel {

class CDrvVesk;
class EventSink;
class Pacer;

class ServiceThread {
 public:
  ServiceThread(CDrvVesk& mouse, EventSink& sink, Pacer& pacer);
  ~ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  void Start();
  // Sets the stop flag, stops the driver (which wakes a blocked read at
  // once) and joins the thread. Safe to call twice.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();

  CDrvVesk& mouse_;
  EventSink& sink_;
  Pacer& pacer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace nimbrel
