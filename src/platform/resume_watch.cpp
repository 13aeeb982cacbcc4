#include "platform/resume_watch.h"

#include <gio/gio.h>

#include "base/log.h"

namespace nimbrel {

namespace {
constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
}  // namespace

std::unique_ptr<ResumeWatch> ResumeWatch::Start(std::function<void()> on_resume, std::string* why_not) {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  GDBusConnection* bus = nullptr;
  if (address) {
    // A private connection: closing it at Stop never disturbs another
    // user of the process's shared system-bus connection.
    bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  if (!bus) {
    const std::string reason = error ? error->message : "no system bus";
    g_pfnLog("ResumeWatch: no system bus (%s); re-apply after resume is off", reason.c_str());
    if (why_not) *why_not = reason;
    if (error) g_error_free(error);
    return nullptr;
  }

  std::unique_ptr<ResumeWatch> watch(new ResumeWatch);
  watch->on_resume_ = std::move(on_resume);
  watch->bus_ = bus;
  watch->context_ = g_main_context_new();
  watch->loop_ = g_main_loop_new(watch->context_, FALSE);
  // The signal is delivered to the main context that is the thread's
  // default while subscribing: the watch's own, which its thread runs.
  g_main_context_push_thread_default(watch->context_);
  watch->subscription_ = g_dbus_connection_signal_subscribe(bus, kLogindName, kLogindManager, "PrepareForSleep",
                                                            kLogindPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                            &ResumeWatch::OnSignal, watch.get(), nullptr);
  g_main_context_pop_thread_default(watch->context_);
  ResumeWatch* self = watch.get();
  watch->thread_ = std::thread([self] {
    g_main_context_push_thread_default(self->context_);
    g_main_loop_run(self->loop_);
    g_main_context_pop_thread_default(self->context_);
  });
  g_pfnLog("ResumeWatch: listening for PrepareForSleep");
  return watch;
}

void ResumeWatch::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                           void* self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean going_to_sleep = TRUE;
  g_variant_get(parameters, "(b)", &going_to_sleep);
  g_pfnLog("ResumeWatch: PrepareForSleep(%d)", going_to_sleep ? 1 : 0);
  if (!going_to_sleep) static_cast<ResumeWatch*>(self)->on_resume_();
}

void ResumeWatch::Stop() {
  if (thread_.joinable()) {
    // The quit runs inside the loop, so it cannot come before the loop
    // started and be lost.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }
  if (bus_) {
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    subscription_ = 0;
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
    bus_ = nullptr;
  }
  if (loop_) {
    g_main_loop_unref(loop_);
    loop_ = nullptr;
  }
  if (context_) {
    // Drains what the unsubscribe left queued, so nothing refers to us.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
    context_ = nullptr;
  }
}

ResumeWatch::~ResumeWatch() { Stop(); }

}  // namespace nimbrel
