#!/usr/bin/env bash
# Fetches the pinned npm packages whose files the program carries (see the asset notes) and unpacks
# them into a cache outside the repository, keyed by version. The build only reads that cache; it
# never downloads. Safe to run again: unpacked packages are skipped.
set -euo pipefail

cache=${KVR_ASSET_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kvr-assets}

# name, version, sha256 of the package tarball
packages=(
  "@expo-google-fonts/urbanist 0.4.2 7d6779adc850f2c22163069f0017c4e034d44efd8d5442321c13e83d138ef1a0"
  "@expo-google-fonts/silkscreen 0.4.2 2c41576c0199f7b8e4545c455736fd507de08c11c4efb7c4ab55cc6f3269c6ae"
  "@expo-google-fonts/jetbrains-mono 0.4.1 aead50085a2d56fffdac882c5945f9fc4e4785ccb5c8d6f1988f21faa1737c9a"
  "@techandsoftware/teletext-fonts 1.0.0 8a64ef4e5bb369ef2eb2a097639e79744d51d227c645bea34f5fd85b00d571e9"
)

mkdir -p "$cache/npm"
for entry in "${packages[@]}"; do
  read -r name version sha <<<"$entry"
  dir="$cache/npm/${name//\//+}@$version"
  [ -f "$dir/.complete" ] && continue
  echo "fetching $name@$version"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent "$name@$version" >/dev/null)
  tarball=$(ls "$work"/*.tgz)
  actual=$(sha256sum "$tarball" | cut -d' ' -f1)
  if [ "$actual" != "$sha" ]; then
    echo "checksum mismatch for $name@$version: expected $sha, got $actual" >&2
    exit 1
  fi
  rm -rf "$dir" "$dir.partial"
  mkdir -p "$dir.partial"
  tar xzf "$tarball" -C "$dir.partial" --strip-components=1 --no-same-owner
  touch "$dir.partial/.complete"
  mv "$dir.partial" "$dir"
  rm -rf "$work"
  trap - EXIT
done
echo "assets ready in $cache"
