#!/usr/bin/env bash
# Header-only libraries that Debian 12 lacks, taken from Debian 13's packages without touching the
# machine's apt sources, and unpacked into a cache outside the repository, keyed by version. The build
# only reads that cache. Safe to run again: unpacked packages are skipped.
set -euo pipefail

cache=${KVR_ASSET_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kvr-assets}

# package, version
packages=(
  "libnanosvg-dev 0.0~git20241219.ea6a6ac-1"
)

todo=()
for entry in "${packages[@]}"; do
  read -r name version <<<"$entry"
  [ -f "$cache/deb/$name@$version/.complete" ] || todo+=("$entry")
done
((${#todo[@]})) || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The machine's own mirror: the first URI of a deb822 or one-line source that is not the security one.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
         sed -nE 's/^(URIs:[[:space:]]*|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)([^[:space:]]+).*/\3/p' |
         grep -v security | head -n1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" >"$work/sources.list"
mkdir -p "$work/parts" "$work/lists/partial" "$work/archives/partial"
apt_options=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts="$work/parts"
             -o Dir::State::Lists="$work/lists" -o Dir::Cache::pkgcache="$work/p.bin"
             -o Dir::Cache::srcpkgcache="$work/s.bin" -o Debug::NoLocking=1)
apt-get "${apt_options[@]}" update -qq
for entry in "${todo[@]}"; do
  read -r name version <<<"$entry"
  echo "fetching $name=$version"
  (cd "$work" && apt-get "${apt_options[@]}" download -qq "$name=$version")
  dir="$cache/deb/$name@$version"
  rm -rf "$dir" "$dir.partial"
  mkdir -p "$dir.partial"
  dpkg-deb -x "$work/${name}_"*.deb "$dir.partial"
  touch "$dir.partial/.complete"
  mv "$dir.partial" "$dir"
done
