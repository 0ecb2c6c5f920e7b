# Sourced by run.sh and test.sh: installs what building and running need, when it is missing.
# Debian packages come from apt-get, the Flash emulator from npm (during the build).

zandari_packages=(
  build-essential cmake pkg-config zlib1g-dev
  qt6-base-dev qt6-webengine-dev
  fonts-noto-cjk fonts-arphic-gbsn00lp fonts-arphic-gkai00mp xdg-utils
  clang libclang-rt-14-dev
)
# What the tests on a real display need: Xvfb, a window manager, a session bus and the
# accessibility bus, an accessibility client, input and screen capture.
zandari_test_packages=(
  xvfb xauth openbox dbus dbus-x11 at-spi2-core python3-pyatspi xdotool x11-utils imagemagick
)
# npm may come with a Node.js of its own (not from Debian); only install Debian's when it is missing.
command -v npm >/dev/null 2>&1 || zandari_packages+=(nodejs npm)

zandari_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  printf '%s\n' "${missing[@]}"
}

zandari_install() {
  local missing
  mapfile -t missing < <(zandari_missing_packages "$@")
  [ "${#missing[@]}" -eq 0 ] || [ -z "${missing[0]}" ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

zandari_build() {
  local build_dir=$1; shift
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
}

# The web engine refuses to run its sandbox as root; it then runs without one.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
