#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quillmoor with its default data.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build/run
exec ./quillmoor
