#!/usr/bin/env bash
# End to end under a virtual X server: starts the real window on the
# virtual devices with a transfer trace, waits for it to map, presses Apply
# through the X server, and checks that the apply reached the mouse (the
# trace) and that the store was saved; has nimbrelctl report the window and
# carry an edit out through it; then ends it with SIGTERM (the
# session's end) and checks that it exits cleanly with the store whole; and
# starts a window while a command holds the instance lock.
#
#   window_e2e.sh BIN_DIR DATA_DIR
# Exit 77 (skipped) when xvfb-run or xdotool is missing.
set -u
BIN="$1"
DATA="$2"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: xvfb-run or xdotool missing"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

cat > "$WORK/inner.sh" <<'INNER'
set -u
BIN="$1"; DATA="$2"; WORK="$3"
export QT_QPA_PLATFORM=xcb
"$BIN/nimbrel" --data-dir "$DATA" --simulate --trace "$WORK/trace.txt" > "$WORK/out.txt" 2>&1 &
PID=$!
WID=""
for _ in $(seq 1 100); do
  WID=$(xdotool search --onlyvisible --name '^Nimbrel$' 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  sleep 0.1
done
if [ -z "$WID" ]; then echo "FAIL: no window mapped"; cat "$WORK/out.txt"; kill $PID; exit 1; fi
eval "$(xdotool getwindowgeometry --shell "$WID")"
# The Apply button: ptResetBtn (795,600) + 92 + 8, 89 x 27.
sleep 0.3  # let the start-up's transfers settle
BEFORE=$(grep -c '^SET 258a:1007' "$WORK/trace.txt" || true)
# The store as the start wrote it goes: Apply must write it again.
rm -f "$XDG_DATA_HOME/Nimbrel/pro.dct"
xdotool mousemove $((X + 895 + 40)) $((Y + 600 + 13)) click 1
for _ in $(seq 1 100); do
  [ -s "$XDG_DATA_HOME/Nimbrel/pro.dct" ] && break
  sleep 0.1
done
AFTER=$(grep -c '^SET 258a:1007' "$WORK/trace.txt" || true)
if [ "$AFTER" -le "$BEFORE" ]; then echo "FAIL: Apply sent nothing to the mouse ($BEFORE, $AFTER)"; kill $PID; exit 1; fi
if [ ! -s "$XDG_DATA_HOME/Nimbrel/pro.dct" ]; then echo "FAIL: the store was not saved after Apply"; kill $PID; exit 1; fi
echo "apply: $((AFTER - BEFORE)) reports to the mouse, store saved"

# nimbrelctl beside the window: status names it, and an edit with --apply is
# carried out by the window on its own devices (so it is in the window's
# trace), exactly once: as many reports as the same apply asked for directly.
CTL="$BIN/nimbrelctl --data-dir $DATA --simulate"
$CTL status > "$WORK/status.txt" 2>&1 || { echo "FAIL: status"; cat "$WORK/status.txt"; kill $PID; exit 1; }
grep -q "^The window runs (pid $PID)" "$WORK/status.txt" || { echo "FAIL: status does not report the window"; cat "$WORK/status.txt"; kill $PID; exit 1; }
grep -q "mouse 258a:1007: connected" "$WORK/status.txt" || { echo "FAIL: status lists no mouse"; cat "$WORK/status.txt"; kill $PID; exit 1; }
# A file named relative to nimbrelctl's folder reaches the window, whose
# folder is another; standard input cannot.
mkdir -p "$WORK/here"
(cd "$WORK/here" && $CTL keycfg export mine.kyg > /dev/null && $CTL keycfg import mine.kyg) > "$WORK/ctl3.txt" 2>&1 \
  || { echo "FAIL: keycfg import of a relative file through the window"; cat "$WORK/ctl3.txt"; kill $PID; exit 1; }
echo "down A 10" | $CTL macro new Piped --from - > "$WORK/ctl4.txt" 2>&1
if [ $? -ne 2 ]; then echo "FAIL: standard input was sent to the window"; cat "$WORK/ctl4.txt"; kill $PID; exit 1; fi
# A nimbrelctl whose output pipe closes at once goes away at its first line:
# the window still carries the command out, and serves the next command
# (which waits for that one to end).
$CTL dpi set 1 1000 --apply | true
$CTL devices > "$WORK/ctl5.txt" 2>&1 \
  || { echo "FAIL: the window did not serve a command after nimbrelctl went away"; cat "$WORK/ctl5.txt"; kill $PID; exit 1; }
S0=$(grep -c '^SET 258a:1007' "$WORK/trace.txt" || true)
$CTL dpi set 1 1200 --apply > "$WORK/ctl.txt" 2>&1 || { echo "FAIL: dpi set"; cat "$WORK/ctl.txt"; kill $PID; exit 1; }
grep -q "^mouse: applied" "$WORK/ctl.txt" || { echo "FAIL: dpi set was not applied"; cat "$WORK/ctl.txt"; kill $PID; exit 1; }
S1=$(grep -c '^SET 258a:1007' "$WORK/trace.txt" || true)
$CTL apply --device mouse --flags 0x0002 > "$WORK/ctl2.txt" 2>&1 || { echo "FAIL: apply"; cat "$WORK/ctl2.txt"; kill $PID; exit 1; }
S2=$(grep -c '^SET 258a:1007' "$WORK/trace.txt" || true)
if [ $((S1 - S0)) -le 0 ] || [ $((S1 - S0)) -ne $((S2 - S1)) ]; then
  echo "FAIL: the edit sent $((S1 - S0)) reports to the window's mouse, one apply sends $((S2 - S1))"; kill $PID; exit 1
fi
echo "nimbrelctl beside the window: $((S1 - S0)) reports, once"
rm -f "$XDG_DATA_HOME/Nimbrel/pro.dct"
kill -TERM $PID
wait $PID
RC=$?
if [ $RC -ne 0 ]; then echo "FAIL: exit code $RC after SIGTERM"; cat "$WORK/out.txt"; exit 1; fi
SIZE=$(stat -c %s "$XDG_DATA_HOME/Nimbrel/pro.dct" 2>/dev/null || echo 0)
if [ "$SIZE" -eq 0 ]; then echo "FAIL: the store was not saved at the session's end"; exit 1; fi
if [ $((SIZE % 56256)) -ne 0 ]; then echo "FAIL: a store of $SIZE bytes is not whole records"; exit 1; fi
# The window took the command's edit in: what it saved at the end keeps it.
"$BIN/nimbrelctl" --data-dir "$DATA" --simulate dpi list > "$WORK/list.txt" 2>&1
grep -q "^  1  1200 " "$WORK/list.txt" || { echo "FAIL: the window's store lost the command's edit"; cat "$WORK/list.txt"; exit 1; }

# Without a window, a command holds the instance lock for its length: a
# window started meanwhile waits for it, then starts.
"$BIN/nimbrelctl" --data-dir "$DATA" --simulate monitor --seconds 3 > "$WORK/monitor.txt" 2>&1 &
MON=$!
# Until the command holds the lock (a loaded machine may take a while).
for _ in $(seq 1 100); do
  "$BIN/nimbrelctl" --data-dir "$DATA" --simulate status 2>/dev/null | grep -q "monitor (pid $MON) holds the instance lock" && break
  sleep 0.05
done
"$BIN/nimbrel" --data-dir "$DATA" --simulate --verbose > "$WORK/out2.txt" 2>&1 &
PID=$!
WID=""
for _ in $(seq 1 100); do
  WID=$(xdotool search --onlyvisible --name '^Nimbrel$' 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  sleep 0.1
done
wait $MON
if [ -z "$WID" ]; then echo "FAIL: the window did not start after the command"; cat "$WORK/out2.txt"; kill $PID; exit 1; fi
grep -q "Instance lock held by nimbrelctl monitor (pid $MON): waiting" "$WORK/out2.txt" \
  || { echo "FAIL: the window did not wait for the command"; cat "$WORK/out2.txt"; kill $PID; exit 1; }
kill -TERM $PID
wait $PID
echo "a window started during a command waited for it"
echo "PASS"
INNER
xvfb-run -a -s "-screen 0 1280x800x24" bash "$WORK/inner.sh" "$BIN" "$DATA" "$WORK"
