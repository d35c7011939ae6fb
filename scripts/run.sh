#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quillmoor with its default data.
# Warnings stay warnings here (scripts/test.sh makes them errors), so a newer compiler's
# new warning does not stop a user's build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WERROR=OFF
cmake --build build -j"$(nproc)"
cd build/run
exec ./quillmoor
