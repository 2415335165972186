#!/usr/bin/env bash
# Installs the Debian packages that Morvane needs, but only those that are missing, so a
# set-up machine is left untouched. "run": building and running the program; "test": also
# the tests, benchmarks and their tools; "package": also what builds and checks the .deb.
set -euo pipefail
mode=${1:-test}

packages=(
  cmake ninja-build make g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins
  # serve's HTTP door; Debian's Qt HTTP Server finds its CMake files only with those of
  # Qt WebSockets.
  qt6-httpserver-dev qt6-websockets-dev
  libturbojpeg0-dev libjpeg62-turbo-dev zlib1g-dev libqrencode-dev
  # SVG pictures drawn by Qt SVG; WebP pictures read by Qt's image format plugins.
  qt6-svg-dev qt6-image-formats-plugins
  libmosquitto-dev # serve's MQTT door
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  fonts-arphic-uming
  xfonts-wqy fonts-dejavu-core fonts-noto-cjk
)
if [[ $mode == test ]]; then
  packages+=(
    libgtest-dev libbenchmark-dev
    xvfb xdotool x11-utils x11-apps python3
    clang clang-format libclang-rt-14-dev time
    man-db groff-base desktop-file-utils appstream file libxml2-utils zsh
    zbar-tools
    inotify-tools # bench/watch_latency.py's inotifywait loop
    tesseract-ocr tesseract-ocr-eng tesseract-ocr-chi-sim xfonts-terminus fonts-unifont
    chromium
    systemd # systemd-analyze verify on the service's units
    ser2net # a serial port on another machine, bridged to a pseudo-terminal
    mosquitto mosquitto-clients # the MQTT door's tests and the fleet benchmark
    strace python3-pil # the send test sees which files a send opens; bench/send_speed.py, bench/pil_frames.py
  )
fi
if [[ $mode == package ]]; then
  packages+=(dpkg-dev lintian)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these packages are missing, and I am not root and there is no sudo to install them:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}), then run make again." >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get update -q \
  || ! "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "error: installing ${missing[*]} failed; see the messages above." >&2
  exit 1
fi
