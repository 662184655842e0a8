#!/usr/bin/env bash
# The cost of a running tavlen between the user's actions: its resident memory and the CPU
# time it takes over a minute of focusing (the timer ticking every second), beside a minute
# clocked out, under an X server and a session bus of its own.
#
#   bench/idle-cost.sh [path/to/tavlen] [seconds]
#
# Without a path it builds the Release tavlen in build/release. There is no tray host on the
# private bus, so the popup is an ordinary window and stays shown: the timer panel redraws
# every second, the most an idle minute costs. The timer is clocked in at start through
# TAVLEN_BENCH_CLOCK_IN, which only this script sets.
set -euo pipefail
cd "$(dirname "$0")/.."

tavlen=${1:-}
seconds=${2:-60}
if [[ -z "$tavlen" ]]; then
  build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLEN_TESTS=OFF -DTAVLEN_BENCH=OFF >/dev/null
  cmake --build "$build" --target tavlen >/dev/null
  tavlen=$build/tavlen
fi
[[ -x "$tavlen" ]] || { echo "idle-cost: no executable at $tavlen" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X server on the first free display, whose number it prints.
Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do [[ -s "$work/display" ]] && break; sleep 0.1; done
read -r display_number <"$work/display" || { echo "idle-cost: Xvfb did not start" >&2; exit 1; }
bus_address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 | {
  read -r address; read -r pid; echo "$address $pid"; })
pids+=("${bus_address#* }")
bus_address=${bus_address% *}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Runs tavlen for `seconds` after it settled, with the extra environment given, and prints
# one line of its cost.
measure() {
  local label=$1; shift
  local home="$work/$label"
  mkdir -p "$home/data" "$home/config" "$home/runtime"
  chmod 700 "$home/runtime"
  env DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="$bus_address" \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" NO_AT_BRIDGE=1 \
    "$@" "$tavlen" >"$home/out.log" 2>&1 &
  local pid=$!
  sleep 5
  kill -0 "$pid" 2>/dev/null || { echo "idle-cost: tavlen ended early:" >&2; cat "$home/out.log" >&2; exit 1; }
  local hz; hz=$(getconf CLK_TCK)
  local before after rss_before rss_after
  before=$(ticks "$pid"); rss_before=$(rss_kib "$pid")
  sleep "$seconds"
  after=$(ticks "$pid"); rss_after=$(rss_kib "$pid")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v label="$label" -v t="$((after - before))" -v hz="$hz" -v s="$seconds" -v r0="$rss_before" -v r1="$rss_after" \
    'BEGIN { printf "%-12s cpu %6.2f s in %d s (%5.2f %%)   rss %6.1f MiB -> %6.1f MiB\n",
             label, t / hz, s, 100 * t / hz / s, r0 / 1024, r1 / 1024 }'
}

echo "tavlen idle cost over ${seconds} s, popup shown ($tavlen)"
measure clocked-out
measure focusing TAVLEN_BENCH_CLOCK_IN=1
