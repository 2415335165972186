#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a few seconds from its seed corpus.
# Exit 77 (skipped) when there is no clang or no libFuzzer runtime.
#   smoke.sh <source folder> <build folder> <clang++>
set -euo pipefail
source_dir=$1
build_dir=$2
clangxx=${3:-}
seconds=${FUZZ_SECONDS:-5}

if [[ -z $clangxx ]] || ! command -v "$clangxx" >/dev/null; then
  echo "no clang++: fuzz targets not built"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "clang++ has no libFuzzer runtime (Debian: libclang-rt-14-dev): fuzz targets not built"
  exit 77
fi

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON >"$build_dir.configure.log" 2>&1 \
  || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$(nproc)" --target fuzz_pictures fuzz_portsettings fuzz_streamdecoder fuzz_layout \
  fuzz_handover fuzz_httphead fuzz_portserver fuzz_mqtt

for name in pictures portsettings streamdecoder layout handover httphead portserver mqtt; do
  work=$(mktemp -d)
  echo "== fuzz_$name for ${seconds} s"
  # New inputs go to a scratch folder; the seeds in the repository stay as they are.
  (cd "$work" && "$build_dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=4096 \
    "$work" "$source_dir/tests/fuzz/corpus/$name")
  rm -rf "$work"
done
