#!/usr/bin/env bash
# Start-up, memory and idle cost of the window, under a virtual X server.
#
#   bench/window_startup.sh [BUILD_DIR] [RUNS]
#
# After a first start that is not counted (it makes the per-user data), for
# each run: the time from start to the first mapped top-level window,
# RssAnon 3 s after, CPU ticks over 10 s idle while shown and over 10 s
# while unmapped (the state of a window hidden in the tray: nothing to
# draw). Prints the medians. When ckb-next, piper or solaar are installed,
# measures them the same way and prints the ratios. Targets on the bundled
# data with --simulate: start <= 0.10 s, RssAnon <= 12 MB, no tick idle.
set -u
BUILD="${1:-build}"
RUNS="${2:-5}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
for tool in xvfb-run xdotool xev; do
  command -v $tool >/dev/null || { echo "needs $tool (scripts/common.sh installs it)"; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cat > "$WORK/measure.sh" <<'INNER'
# measure.sh NAME TITLE_REGEX COMMAND...: one line "start_s rss_kb ticks_shown ticks_hidden"
NAME="$1"; TITLE="$2"; shift 2
# One per-user data folder per program for all its runs: the first run (not
# counted) makes the profiles and settings, as a user's first start does;
# the counted runs are the everyday start.
export XDG_DATA_HOME="$WORK_DIR/home-$NAME" XDG_CONFIG_HOME="$WORK_DIR/config-$NAME" XDG_RUNTIME_DIR="$WORK_DIR/run-$NAME-$$"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
# The first top-level window mapped, as the X server reports it: xev prints
# the root window's MapNotify events as they happen, so nothing polls the
# server while the program starts (a polling loop of xdotool calls takes a
# core of a small machine away from the program it times).
FIFO="$WORK_DIR/map-$NAME-$$"
mkfifo "$FIFO"
xev -root -event substructure > "$FIFO" &
XEV=$!
exec 3< "$FIFO"
sleep 0.3
T0=$(date +%s.%N)
"$@" >/dev/null 2>&1 &
PID=$!
WID=""
while IFS= read -r -t 20 -u 3 line; do
  case "$line" in
    MapNotify*) read -r -t 1 -u 3 line; WID=$(echo "$line" | sed -n 's/.*window \(0x[0-9a-f]*\).*/\1/p'); break ;;
  esac
done
T1=$(date +%s.%N)
kill $XEV 2>/dev/null; exec 3<&-; rm -f "$FIFO"
[ -z "$WID" ] && { kill $PID 2>/dev/null; echo "nan nan nan nan"; exit 0; }
if [ -n "${WARM_UP:-}" ]; then sleep 1; kill -TERM $PID 2>/dev/null; wait $PID 2>/dev/null; exit 0; fi
sleep 3
RSS=$(awk '/RssAnon/ {print $2}' /proc/$PID/status)
ticks() { awk '{print $14 + $15}' /proc/$PID/stat; }
A=$(ticks); sleep 10; B=$(ticks)
xdotool windowunmap "$WID" 2>/dev/null
sleep 1
C=$(ticks); sleep 10; D=$(ticks)
kill -TERM $PID 2>/dev/null; wait $PID 2>/dev/null
echo "$(echo "$T1 - $T0" | bc -l) $RSS $((B - A)) $((D - C))"
INNER

median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

run_one() {  # NAME TITLE COMMAND...
  local name="$1"; shift
  : > "$WORK/$name.txt"
  WARM_UP=1 WORK_DIR="$WORK" xvfb-run -a -s "-screen 0 1280x800x24" bash "$WORK/measure.sh" "$name" "$@" > /dev/null
  for _ in $(seq 1 "$RUNS"); do
    WORK_DIR="$WORK" xvfb-run -a -s "-screen 0 1280x800x24" bash "$WORK/measure.sh" "$name" "$@" >> "$WORK/$name.txt"
  done
  local s r a h
  s=$(awk '{print $1}' "$WORK/$name.txt" | median)
  r=$(awk '{print $2}' "$WORK/$name.txt" | median)
  a=$(awk '{print $3}' "$WORK/$name.txt" | median)
  h=$(awk '{print $4}' "$WORK/$name.txt" | median)
  printf "%-10s start %.3f s   RssAnon %.1f MB   ticks idle shown %s   ticks idle hidden %s   (median of %s)\n" \
    "$name" "$s" "$(echo "$r / 1024" | bc -l)" "$a" "$h" "$RUNS"
  echo "$s $r" > "$WORK/$name.median"
}

export QT_QPA_PLATFORM=xcb
run_one nimbrel '^Nimbrel$' "$ROOT/$BUILD/bin/nimbrel" --simulate --data-dir "$ROOT/data"
read -r NS NR < "$WORK/nimbrel.median"
for peer in ckb-next piper solaar; do
  command -v "$peer" >/dev/null || { echo "$peer: not installed, not measured"; continue; }
  run_one "$peer" "$peer" "$peer"
  read -r PS PR < "$WORK/$peer.median"
  printf "  nimbrel / %s: start %.2f, RssAnon %.2f\n" "$peer" "$(echo "$NS / $PS" | bc -l)" "$(echo "$NR / $PR" | bc -l)"
done
echo "targets: start <= 0.100 s, RssAnon <= 12 MB, 0 ticks idle shown and hidden"
