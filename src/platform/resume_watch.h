// Wake-ups from sleep on Linux: logind announces PrepareForSleep(true) on
// the system bus before the system sleeps and PrepareForSleep(false) after
// it resumed. The watch listens on a private connection of its own, on a
// thread with its own main context, and calls back on that thread after
// each resume (the hub posts itself a message from there).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devices/hid/device_change.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GVariant GVariant;

namespace nimbrel {

class ResumeWatch final : public HotPlugSource {
 public:
  // Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set) and
  // starts listening. Nothing, with the reason in *why_not and a log line,
  // when there is no bus to connect to: re-apply after resume is then off
  // and everything else works.
  static std::unique_ptr<ResumeWatch> Start(std::function<void()> on_resume, std::string* why_not = nullptr);
  ~ResumeWatch() override;
  ResumeWatch(const ResumeWatch&) = delete;
  ResumeWatch& operator=(const ResumeWatch&) = delete;

  // Ends the thread and closes the connection; no call back after it
  // returns. Idempotent.
  void Stop() override;

 private:
  ResumeWatch() = default;
  static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                       void* self);

  std::function<void()> on_resume_;
  GDBusConnection* bus_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  unsigned subscription_ = 0;
  std::thread thread_;
};

}  // namespace nimbrel
