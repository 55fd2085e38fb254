#!/usr/bin/env bash
# Sets up, builds and runs the main job: the print command prints the sample document through the
# driver loaded from the build into out/sample.prn.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
mkdir -p out
./build/tools/qelprint/qelprint --sandbox out/sandbox --output out/sample.prn data/documents/sample.qdoc
