#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are skipped, so a warm run costs seconds.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev zlib1g-dev
  # the audio ring benchmark's reference (JACK's ring buffer)
  libjack-jackd2-dev
  # the tempo stage benchmark's reference (Rubber Band)
  librubberband-dev
  # desktop services: D-Bus, dialogs, clipboard, secrets
  libglib2.0-dev libgtk-3-dev libsdl2-dev libsecret-1-dev libicu-dev libx11-dev libxrandr-dev
  # fonts and text
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core
  # headless services the tests start
  xvfb xauth dbus dbus-x11 gnome-keyring xdg-utils unzip
  # sound: the client library, and a server with its tools for the device tests
  libpulse-dev pulseaudio pulseaudio-utils
  # checking the family names of the carried fonts
  fontconfig
  # GPU: Vulkan, the software device, run-time shader compiles, the validation layer for the GPU tests
  libvulkan-dev mesa-vulkan-drivers libshaderc-dev glslang-dev spirv-tools glslang-tools
  vulkan-validationlayers vulkan-tools
  # media: FFmpeg libraries, and the CLI that makes the test fixtures
  libavformat-dev libavcodec-dev libavutil-dev libavfilter-dev libswresample-dev libswscale-dev ffmpeg
  # SVG: the XML parser (nanosvg's header comes from Debian 13, below)
  libpugixml-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# npm fetches the carried assets; a Node.js that already brings its own npm is kept as it is.
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The fonts and other third-party files the program carries, into a cache outside the repository.
bash "$(dirname "$0")/fetch-assets.sh"
# Header-only libraries Debian 12 lacks, into the same cache.
bash "$(dirname "$0")/fetch-trixie-headers.sh"
