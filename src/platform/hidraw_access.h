// HidAccess over Linux hidraw nodes.
//
// One hidraw node covers a whole HID interface, which can carry several of
// the top-level collections that the drivers open one by one (the mouse's
// command, data and notification collections may share a node). A handle is
// therefore a (node, collection) pair: the node's descriptor is opened once
// and shared, and it is closed when the last handle on it goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "devices/hid/hid_access.h"
#include "platform/hidraw_enumerate.h"

namespace nimbrel {

// The system calls made on a node, so that tests can stand in for the
// feature-report ioctls, which no plain file or socket answers. Results are
// byte counts or descriptors, or -errno.
class HidrawNodeOps {
 public:
  virtual ~HidrawNodeOps() = default;
  virtual int Open(const std::string& devnode);
  virtual void Close(int fd);
  virtual int SetFeature(int fd, std::span<const std::uint8_t> report);  // HIDIOCSFEATURE
  virtual int GetFeature(int fd, std::span<std::uint8_t> report);        // HIDIOCGFEATURE
  virtual ssize_t Read(int fd, std::span<std::uint8_t> buffer);
};

class HidrawAccess final : public HidAccess {
 public:
  explicit HidrawAccess(HidrawPaths paths = {}, std::shared_ptr<HidrawNodeOps> ops = nullptr);
  ~HidrawAccess() override;

  std::unique_ptr<HidDevice> Open(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                                  const HidFilter& filter, std::string_view role) override;
  bool IsPresent(std::uint16_t usage_page, std::uint16_t usage, std::string_view match_text,
                 const HidFilter& filter) override;
  bool Refused(std::string_view match_text) const override;

  // Every collection of every node (for listings and diagnostics).
  std::vector<HidCollectionInfo> Collections() const;
  // Opens and closes the node: 0 when it can be opened, else the errno
  // (EACCES without the udev rule).
  int ProbeAccess(const std::string& devnode) const;
  const HidrawPaths& paths() const { return paths_; }

  struct SharedNode;  // one open descriptor of a node, shared by its handles

 private:
  HidrawPaths paths_;
  std::shared_ptr<HidrawNodeOps> ops_;
  mutable std::mutex mutex_;
  std::map<std::string, std::weak_ptr<SharedNode>> open_nodes_;  // by node identity
  std::map<std::pair<std::uint16_t, std::uint16_t>, bool> refused_;
};

}  // namespace nimbrel
