#!/usr/bin/env bash
# Regenerates docs/conversions.png: a photo-like scene and an anti-aliased logo, both drawn by
# the generator itself, as the screen shows them and as the device shows them in each
# conversion. Builds the generator (bench/conversionstrip.cpp) in the build folder
# given in $BUILD (default: build) with the tests on, and runs it without a display.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
out=$root/docs/conversions.png

cmake -S "$root" -B "$build" -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target convert_strip
QT_QPA_PLATFORM=offscreen "$build/bench/convert_strip" "$out"
echo "wrote $out"
