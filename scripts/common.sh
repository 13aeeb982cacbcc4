# Shared by scripts/run and scripts/test: install what is missing, build.
set -euo pipefail

NIMBREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${NIMBREL_BUILD_DIR:-$NIMBREL_ROOT/build}"

# Debian 12 packages the build and the tests need.
NIMBREL_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libpugixml-dev libudev-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libxkbcommon-dev libasound2-dev libglib2.0-dev gsettings-desktop-schemas
  clang libclang-rt-14-dev
  qemu-system-x86 busybox-static cpio kmod
  xvfb xauth xdotool x11-utils trayer zlib1g-dev
  desktop-file-utils appstream dbus-daemon
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  local pkg
  for pkg in "${NIMBREL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$NIMBREL_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}
