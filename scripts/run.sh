#!/usr/bin/env bash
# Sets up, builds and runs the main job: the print command prints the sample document through the
# driver loaded from the build into out/sample.prn. Only the print command and what it loads (the
# ten libraries and their data files) are built, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target qelprint
mkdir -p out
./build/tools/qelprint/qelprint --sandbox out/sandbox --output out/sample.prn data/documents/sample.qdoc
# The same document in the layouts the driver places itself: four pages per sheet, a poster over
# 2 x 2 sheets, and under an overlay form recorded from its own first page.
./build/tools/qelprint/qelprint --sandbox out/sandbox --nup 4 --output out/sample-4up.prn data/documents/sample.qdoc
./build/tools/qelprint/qelprint --sandbox out/sandbox --poster 2 --output out/sample-poster.prn data/documents/sample.qdoc
mkdir -p out/sandbox/drive_c/Forms
./build/tools/qelprint/qelprint --sandbox out/sandbox --create-form 'C:\Forms\sample.zlf' --output out/sample-form.prn data/documents/sample.qdoc
./build/tools/qelprint/qelprint --sandbox out/sandbox --form 1 --output out/sample-overlay.prn data/documents/sample.qdoc
