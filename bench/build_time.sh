#!/usr/bin/env bash
# How long a first build takes, before the build was made quicker (BASE, 325c8af) and now:
#   bench/build_time.sh [REPEATS]
# Each tree is a fresh clone, built from scratch in a fresh build folder, each build with an
# empty ccache of its own, so that no build starts ahead. Two builds are timed:
#   program  -DBUILD_TESTING=OFF, --target morvane   (what `make run` builds)
#   tests    -DBUILD_TESTING=ON, every target        (what `make test` builds)
# Old and new take turns, the first of each pair changing every round, so that the load of a
# busy machine falls on both alike. Prints each build's time, then per build the median of the
# new times over the median of the old. BASE=<commit>, NEW=<commit> (default HEAD; NEW=worktree
# takes the working tree as it is, uncommitted changes included), JOBS (default nproc) and
# KINDS (default "program tests") can be set. The time is that of `cmake --build`, on the clock and in CPU time (user + system, of
# every compiler and linker it ran: steadier than the clock where other work shares the
# machine); configuring is timed apart and shown. The builds go without ccache, as on a fresh
# machine, where the set-up does not install it (on an empty cache it only costs time);
# CCACHE=1 times them with it. Each tree is configured as its own Makefile does it, generator
# included (Unix Makefiles at 325c8af, Ninja now).
set -euo pipefail
[[ ${CCACHE:-0} == 1 ]] || export CCACHE_DISABLE=1
repeats=${1:-1}
base=${BASE:-325c8af}
new=${NEW:-HEAD}
jobs=${JOBS:-$(nproc)}
read -r -a kinds <<<"${KINDS:-program tests}"
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-build-time.XXXXXX")
trap 'rm -rf "$work"' EXIT

git clone --quiet --no-checkout "$repo" "$work/old"
git -C "$work/old" checkout --quiet "$(git -C "$repo" rev-parse "$base")"
if [[ $new == worktree ]]; then
  mkdir "$work/new"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard \
    | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$work/new"
else
  git clone --quiet --no-checkout "$repo" "$work/new"
  git -C "$work/new" checkout --quiet "$(git -C "$repo" rev-parse "$new")"
fi

# build TREE KIND: prints "configure_seconds build_seconds build_cpu_seconds"
build() {
  local tree=$1 kind=$2 args target=()
  if [[ $kind == program ]]; then
    args=(-DBUILD_TESTING=OFF)
    target=(--target morvane)
  else
    args=(-DBUILD_TESTING=ON)
  fi
  # Each tree with the generator its own Makefile gives `make run` (CMake's default if none).
  local generator
  generator=$(sed -n 's/^GENERATOR *?= *//p' "$work/$tree/Makefile")
  [[ -z $generator ]] || args+=(-G "$generator")
  local dir=$work/build-$tree-$kind
  rm -rf "$dir" "$work/ccache"
  mkdir -p "$work/ccache"
  local t0 t1 t2
  t0=$(date +%s.%N)
  CCACHE_DIR=$work/ccache cmake -S "$work/$tree" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${args[@]}" >"$dir.log" 2>&1 || { cat "$dir.log" >&2; return 1; }
  t1=$(date +%s.%N)
  CCACHE_DIR=$work/ccache /usr/bin/time -f '%U %S' -o "$dir.cpu" \
    cmake --build "$dir" -j "$jobs" "${target[@]}" >>"$dir.log" 2>&1 \
    || { tail -50 "$dir.log" >&2; return 1; }
  t2=$(date +%s.%N)
  rm -rf "$dir"
  awk -v t0="$t0" -v t1="$t1" -v t2="$t2" '{ print t1 - t0, t2 - t1, $1 + $2 }' "$dir.cpu"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "old: $base ($(git -C "$work/old" rev-parse --short HEAD)), new: $new, $jobs jobs, $repeats round(s)"
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A times cpus
for ((round = 1; round <= repeats; round++)); do
  for kind in "${kinds[@]}"; do
    if ((round % 2)); then order=(old new); else order=(new old); fi
    for tree in "${order[@]}"; do
      result=$(build "$tree" "$kind")
      read -r configure seconds cpu <<<"$result"
      times[$tree-$kind]+="$seconds "
      cpus[$tree-$kind]+="$cpu "
      printf '%-8s %-4s round %d: build %7.1f s, CPU %7.1f s (configure %5.1f s), load %s\n' \
        "$kind" "$tree" "$round" "$seconds" "$cpu" "$configure" "$(cut -d' ' -f1-3 /proc/loadavg)"
    done
  done
done

echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
ratio() {
  local old new
  old=$(tr ' ' '\n' <<<"$1" | grep . | median)
  new=$(tr ' ' '\n' <<<"$2" | grep . | median)
  awk -v old="$old" -v new="$new" 'BEGIN { printf "old %7.1f s  new %7.1f s  new/old %.2f", old, new, new / old }' 
}
for kind in "${kinds[@]}"; do
  echo "$kind  clock: $(ratio "${times[old-$kind]}" "${times[new-$kind]}")"
  echo "$kind  CPU:   $(ratio "${cpus[old-$kind]}" "${cpus[new-$kind]}")"
done
