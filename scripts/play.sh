#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the optimised game and its resources and
# starts it in a window. Arguments go to quillreels (for example --screen FULLSCREEN);
# without a display: scripts/play.sh --headless --seconds 2 --screenshot out.png
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
cmake --preset release
targets=(quillreels)
# The generated pictures, sheets, fonts and sounds, once the asset pipeline is in the tree.
if cmake --build --preset release --target help | grep -q '^resources:'; then targets+=(resources); fi
cmake --build --preset release -j"$(nproc)" --target "${targets[@]}"
exec build/release/bin/quillreels "$@"
