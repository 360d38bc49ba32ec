#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, and
# Node.js with npm when the machine has none. Only what is missing is
# installed, without recommended extras and without upgrading anything that
# the new packages do not require; a second run does nothing. Needs root or
# sudo when something is missing. apt's output goes to build/install-deps.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  g++ cmake ninja-build pkg-config ccache
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libsqlite3-dev libpq-dev postgresql libcpp-httplib-dev libboost1.81-dev libjemalloc-dev zlib1g-dev
  libglfw3-dev libgl-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libstb-dev libpng-dev libturbojpeg0-dev fonts-dejavu-core
  libcairo2-dev libpango1.0-dev poppler-utils libtinygltf-dev
  libopencv-dev libopencv-contrib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  wrk nginx-light xvfb xdotool imagemagick
  clang libclang-rt-14-dev
  emscripten chromium brotli
)
# Debian's npm conflicts with a Node.js installed outside Debian: only when
# there is no npm at all do both come from Debian.
command -v npm > /dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! grep -q '^12\.' /etc/debian_version 2>/dev/null; then
    echo "install-deps: these package names are Debian 12's; this machine is $(cat /etc/debian_version 2>/dev/null || echo 'not Debian')." >&2
  fi
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null || { echo "install-deps: ${#missing[@]} packages are missing and installing them needs root or sudo: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
  mkdir -p "$root/build"
  log="$root/build/install-deps.log"
  apt_install=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q
    --no-install-recommends --no-upgrade -o Dpkg::Use-Pty=0 "${missing[@]}")
  # The package lists already on the machine are tried first: a fresh update
  # would pull newer versions whose dependencies upgrade half the system.
  if ! "${apt_install[@]}" > "$log" 2>&1; then
    "${sudo_cmd[@]}" apt-get update -qq >> "$log" 2>&1
    "${apt_install[@]}" >> "$log" 2>&1 || { tail -20 "$log" >&2; echo "install-deps: apt-get failed; see $log" >&2; exit 1; }
  fi
  summary=$(grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$log" | tail -1)
  echo "install-deps: installed ${missing[*]} (${summary:-see $log})"
fi

# The web build's page digests and the browser tests' driver come from npm
# (package-lock.json). Chromium is Debian's: no tool downloads a browser of
# its own.
if [ ! -f "$root/node_modules/.package-lock.json" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
