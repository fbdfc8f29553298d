#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds the Debian packages of the game and of the
# server from an optimised (release) build:
#   build/release/packages/quillreels_<version>_<arch>.deb         the game, slotsim, menu entry
#   build/release/packages/quillreels-server_<version>_<arch>.deb  the server and its systemd unit
# Install one with: sudo apt install ./build/release/packages/quillreels_*.deb
# QUILL_JOBS sets the number of build jobs (default: every core).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
cmake --preset release >/dev/null
# Only what the packages hold: the programs and the generated resources, content and icons.
cmake --build --preset release -j"${QUILL_JOBS:-$(nproc)}" --target quillreels quillreels-server slotsim resources
out="$PWD/build/release/packages"
rm -rf "$out"
(cd build/release && cpack -G DEB -B "$out")
rm -rf "$out/_CPack_Packages"
for deb in "$out"/*.deb; do
  echo "package: $deb"
  dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'
done
