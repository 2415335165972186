#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a few seconds from its seed corpus.
# Exit 77 (skipped) when there is no clang or no libFuzzer runtime.
#   smoke.sh <source folder> <build folder> <clang++>
set -euo pipefail
source_dir=$1
build_dir=$2
clangxx=${3:-}
seconds=${FUZZ_SECONDS:-5}
names=(pictures portsettings streamdecoder layout handover httphead portserver mqtt)

if [[ -z $clangxx ]] || ! command -v "$clangxx" >/dev/null; then
  echo "no clang++: fuzz targets not built"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
  > "$scratch/probe.cpp"
if ! "$clangxx" -fsanitize=fuzzer "$scratch/probe.cpp" -o "$scratch/probe" 2>/dev/null; then
  echo "clang++ has no libFuzzer runtime (Debian: libclang-rt-14-dev): fuzz targets not built"
  exit 77
fi

# Ninja where there is one: it keeps both cores busy across the libraries' boundaries. Unity
# files: this build only instruments code that the project's own build has compiled file by
# file already, and clang, without the precompiled header, reads the Qt headers once a unity
# file rather than once a source (about 0.6 of the CPU time).
generator=()
if [[ ! -e $build_dir/CMakeCache.txt ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" -DCMAKE_CXX_COMPILER="$clangxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON \
  -DMORVANE_UNITY=ON >"$build_dir.configure.log" 2>&1 || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j "$(nproc)" --target "${names[@]/#/fuzz_}"

# fuzz NAME: one target for its seconds. New inputs go to a scratch folder; the seeds in the
# repository stay as they are. What it prints is kept and shown whole once it ends. A finding
# is status 1: libFuzzer's own is 77, which ctest would take for "skipped".
fuzz() {
  local work=$scratch/$1 status=0
  mkdir "$work"
  (cd "$work" && "$build_dir/tests/fuzz/fuzz_$1" -max_total_time="$seconds" -rss_limit_mb=4096 \
    "$work" "$source_dir/tests/fuzz/corpus/$1") >"$work.log" 2>&1 || status=$?
  if [[ $status == 0 ]]; then
    echo "== fuzz_$1 for ${seconds} s: passed"
  else
    echo "== fuzz_$1 for ${seconds} s: FAILED (status $status)"
  fi
  cat "$work.log"
  [[ $status == 0 ]]
}

# Each target runs on a core of its own while the others wait their turn; every one runs its
# full time, and any that fails fails the test.
export -f fuzz
export scratch build_dir source_dir seconds
printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz {}' \
  || { echo "a fuzz target failed"; exit 1; }
