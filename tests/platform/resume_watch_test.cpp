// The wake-up watch: logind's PrepareForSleep(false) on the system bus calls
// back once per resume, PrepareForSleep(true) not at all; without a bus the
// watch is off with a log line and nothing else breaks. The bus here is a
// private dbus-daemon on which the test itself owns logind's name.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/resume_watch.h"
#include "support/test_support.h"

namespace nimbrel {
namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ResumeWatch, WithoutASystemBusItIsOffWithALogLine) {
  test::LogCapture log;
  ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/nimbrel-test-bus");
  std::string why;
  bool called = false;
  const auto watch = ResumeWatch::Start([&] { called = true; }, &why);
  EXPECT_EQ(watch, nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(log.Contains("ResumeWatch: no system bus")) << why;
  EXPECT_TRUE(log.Contains("re-apply after resume is off"));
  EXPECT_FALSE(called);
}

// A message bus of the test's own: dbus-daemon with the session
// configuration, stopped at the end.
class PrivateBus {
 public:
  PrivateBus() {
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof line, out)) address_ = line;
    if (std::fgets(line, sizeof line, out)) pid_ = std::atol(line);
    ::pclose(out);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  }
  ~PrivateBus() {
    if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGTERM);
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  long pid_ = 0;
};

TEST(ResumeWatch, PrepareForSleepFalseCallsBackOncePerResume) {
  PrivateBus daemon;
  if (daemon.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", daemon.address());

  std::atomic<int> resumes{0};
  std::string why;
  auto watch = ResumeWatch::Start([&] { resumes.fetch_add(1); }, &why);
  ASSERT_NE(watch, nullptr) << why;

  // The test stands in for logind: it owns the name and sends the signal.
  GError* error = nullptr;
  GDBusConnection* logind = g_dbus_connection_new_for_address_sync(
      daemon.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(logind, nullptr) << (error ? error->message : "");
  GVariant* owned = g_dbus_connection_call_sync(logind, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.login1", 0u), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  ASSERT_NE(owned, nullptr) << (error ? error->message : "");
  g_variant_unref(owned);

  auto emit = [&](gboolean going_to_sleep) {
    g_dbus_connection_emit_signal(logind, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", going_to_sleep), nullptr);
    g_dbus_connection_flush_sync(logind, nullptr, nullptr);
  };
  auto wait_for = [&](int n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (resumes.load() < n && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  emit(TRUE);   // going to sleep: nothing
  emit(FALSE);  // resumed
  wait_for(1);
  emit(TRUE);
  emit(FALSE);
  wait_for(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(resumes.load(), 2);

  watch->Stop();
  emit(FALSE);  // after Stop: no call back
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(resumes.load(), 2);
  watch.reset();
  g_dbus_connection_close_sync(logind, nullptr, nullptr);
  g_object_unref(logind);
}

}  // namespace
}  // namespace nimbrel
