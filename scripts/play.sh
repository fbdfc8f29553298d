#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the optimised game with its resources and
# starts it in a window. Arguments go to quillreels (for example --screen FULLSCREEN);
# without a display, try: scripts/play.sh --headless --seconds 2 --screenshot out.png
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
exec build/release/bin/quillreels "$@"
