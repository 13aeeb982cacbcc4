#!/usr/bin/env bash
# The tray against a real tray host: a virtual X server with trayer (an
# X system-tray host) docking the icon of the real window program on the
# virtual devices.
#   - without a host, a start hidden in the tray shows the window and logs
#     why; a host started then docks the icon;
#   - TrayIcon=1 (a copy of the data with that cfg.ini): nothing mapped, the
#     icon docked in the host; a click on it opens the window (and raises
#     it when covered), the exit button hides it and the icon stays; the
#     menu opens again at once after Escape; its first entry opens the
#     window, its last ends the program with exit code 0 and the store saved;
#   - the bundled data (TrayIcon=2) with --minimized: hidden, icon docked;
#     the menu's exit ends it and leaves the store as it was; a second
#     start shows the window.
#
#   tray_e2e.sh BIN_DIR DATA_DIR
# Exit 77 (skipped) when Xvfb, xdotool, trayer or a tool of x11-utils is missing.
set -u
BIN="$1"
DATA="$2"
for tool in Xvfb xdotool xwininfo xprop xmessage trayer; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing (scripts/test installs it)"; exit 77; }
done

WORK=$(mktemp -d)
OWN_PIDS=()
cleanup() {
  for p in "${OWN_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# On failure: the windows as the X server has them, and the programs' logs.
fail() {
  echo "FAIL: $*"
  [ -n "${DISPLAY:-}" ] && xwininfo -root -tree 2>/dev/null | grep -v '(has no name): ()'
  for f in "$WORK"/out*.txt; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
# wait_for TENTHS COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# for at most TENTHS tries (the conditions are waited on, not the time).
wait_for() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

export XDG_DATA_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# No session bus: the icon goes through the X tray protocol, never through
# a status-notifier service of the machine that runs the test.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus"
STORE="$XDG_DATA_HOME/Nimbrel/pro.dct"

# The X server picks a free display itself and writes its number when ready;
# it stays up between the programs (no reset when the last client leaves).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.txt" &
OWN_PIDS+=($!)
has_display() { grep -q '^[0-9]' "$WORK/display" 2>/dev/null; }
wait_for 100 has_display || { cat "$WORK/xvfb.txt"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -1 "$WORK/display")"

# The program's windows at the top level, one id a line: those mapped and
# managed (a shown window), and those mapped over the others (menus, the
# balloon).
own_toplevels() { xwininfo -root -children 2>/dev/null | awk '/\("nimbrel" "nimbrel"\)/ {print $1}'; }
mapped_windows() {  # OVERRIDE_REDIRECT: no or yes
  local w info
  for w in $(own_toplevels); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" && grep -q "Override Redirect State: $1" <<<"$info" && echo "$w"
  done
}
shown_windows() { mapped_windows no; }
main_window_shown() { [ -n "$(xdotool search --onlyvisible --name '^Nimbrel$' 2>/dev/null)" ]; }
main_window_hidden() { ! main_window_shown; }
# The tray menu: the window mapped over the others since the right click
# that is not a tip (the start's balloon may map late).
MENU=""
menu_opened() {
  local w
  MENU=""
  for w in $(comm -13 <(sort <<<"$OVER_BEFORE") <(mapped_windows yes | sort)); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP || MENU=$w
  done
  [ -n "$MENU" ]
}
menu_closed() { ! xwininfo -id "$MENU" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# The icon's window inside the tray host's panel.
PANEL=""
docked_icon() {
  [ -n "$PANEL" ] && xwininfo -tree -id "$PANEL" 2>/dev/null | awk '/\("nimbrel" "nimbrel"\)/ {print $1; exit}'
}
is_docked() { [ -n "$(docked_icon)" ]; }
# The window program's own answer once it is built: "hidden" or "shown".
CTL=("$BIN/nimbrelctl" --simulate)
window_says() { "${CTL[@]}" --data-dir "$1" status 2>/dev/null | grep -q "^The window runs (pid $2), $3,"; }
running() { kill -0 "$1" 2>/dev/null; }
ended() { ! running "$1"; }
# The middle of the docked icon, "X Y" in its window.
icon_middle() {
  xdotool getwindowgeometry --shell "$(docked_icon)" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print int(w / 2), int(h / 2)}'
}
click_icon() {  # BUTTON
  local x y
  read -r x y <<<"$(icon_middle)"
  xdotool mousemove --window "$(docked_icon)" "$x" "$y" click "$1"
}
# KEYS...: opens the tray menu and presses KEYS in it. The keys are sent to
# the menu's window, which need not hold the keyboard yet on a loaded
# machine; the key that closes the menu leaves its release nowhere to go,
# and what the keys did is checked by the caller.
menu_keys() {
  OVER_BEFORE=$(mapped_windows yes)
  click_icon 3
  wait_for 100 menu_opened || fail "the tray menu did not open"
  xdotool key --window "$MENU" "$@" 2>/dev/null
}
# Starts the window program: START DATA OUT [ARGS...]; its pid in PID.
start() {
  local data=$1 out=$2
  shift 2
  "$BIN/nimbrel" --data-dir "$data" --simulate --verbose "$@" >"$out" 2>&1 &
  PID=$!
  OWN_PIDS+=("$PID")
}
# Waits for the program to end by itself and checks its exit code.
ends_cleanly() {
  wait_for 100 ended "$PID" || fail "$1: the program did not end"
  wait "$PID"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
}

# 1. No tray host yet (a panel that starts after the login entries): a
# start hidden in the tray shows the window instead and says why; the
# host that starts then docks the icon.
start "$DATA" "$WORK/out0.txt" --minimized
wait_for 100 main_window_shown || fail "without a tray host: the window did not show"
grep -q "no system tray: the window shows" "$WORK/out0.txt" || fail "without a tray host: the log does not say so"
echo "no tray host: the window shows, the log says why"

trayer --edge top --align right --widthtype request --height 32 --SetDockType false >"$WORK/trayer.txt" 2>&1 &
OWN_PIDS+=($!)
# trayer takes the tray selection before its panel maps.
panel_mapped() {
  PANEL=$(xdotool search --name '^panel$' 2>/dev/null | head -1)
  [ -n "$PANEL" ] && xwininfo -id "$PANEL" | grep -q 'Map State: IsViewable'
}
wait_for 100 panel_mapped || { cat "$WORK/trayer.txt"; fail "trayer did not map its panel"; }
wait_for 100 is_docked || fail "a tray host started later: the icon was not docked"
kill -TERM "$PID"
ends_cleanly "started before the tray host, SIGTERM"
echo "a tray host started later docks the icon"

# Starts hidden in the tray: the icon docked, nothing mapped, nothing said
# about a missing tray. CASE DATA OUT [ARGS...]
starts_in_tray() {
  local what=$1 data=$2 out=$3
  shift 3
  start "$data" "$out" "$@"
  wait_for 100 is_docked || fail "$what: the icon was not docked in the tray host"
  wait_for 100 window_says "$data" "$PID" hidden || fail "$what: the window did not report itself hidden"
  [ -z "$(shown_windows)" ] || fail "$what: a top-level window is mapped: $(shown_windows)"
  ! grep -q "no system tray" "$out" || fail "$what: the log speaks of a missing tray"
  echo "$what: hidden, icon $(docked_icon) docked in the tray host"
}

# 2. TrayIcon=1 in a copy of the data (the rest linked).
DATA1="$WORK/data-tray1"
mkdir -p "$DATA1"
for entry in "$DATA"/*; do ln -s "$entry" "$DATA1/"; done
rm "$DATA1/cfg.ini"
sed 's/^TrayIcon=.*/TrayIcon=1/' "$DATA/cfg.ini" >"$DATA1/cfg.ini"
starts_in_tray "TrayIcon=1" "$DATA1" "$WORK/out1.txt"
ICON=$(docked_icon)

click_icon 1
wait_for 100 main_window_shown || fail "a click on the icon did not show the window"
grep -q "^\[ *[0-9]* ms\] OnConfig hWnd=" "$WORK/out1.txt" || fail "the click did not run OnConfig"
echo "a click on the icon shows the window"

# Covered by another program's window, the window comes up again with a
# click on the icon (xwininfo lists the top-most first).
xmessage -geometry 1280x700+0+50 covering >/dev/null 2>&1 &
COVER_PID=$!
OWN_PIDS+=("$COVER_PID")
cover_window() { xdotool search --name '^xmessage$' 2>/dev/null | head -1; }
stacked_first() {  # UPPER LOWER: whether UPPER is stacked above LOWER
  local order
  order=$(xwininfo -root -children | awk '{print $1}' | grep -n -x -e "$1" -e "$2" | head -1 | cut -d: -f2)
  [ "$order" = "$1" ]
}
covered() { local c; c=$(cover_window); [ -n "$c" ] && stacked_first "$(printf '0x%x' "$c")" "$WID"; }
raised() { stacked_first "$WID" "$(printf '0x%x' "$(cover_window)")"; }
WID=$(printf '0x%x' "$(xdotool search --onlyvisible --name '^Nimbrel$' | head -1)")
wait_for 100 covered || fail "the covering window did not come over the window"
click_icon 1
wait_for 100 raised || fail "a click on the icon did not raise the covered window"
# Covered again at once, a second click within the double-click time (the
# platform's double click) raises it too.
read -r ICON_X ICON_Y <<<"$(icon_middle)"
xdotool mousemove --window "$(docked_icon)" "$ICON_X" "$ICON_Y" click 1 sleep 0.1 windowraise "$(cover_window)" sleep 0.1 click 1
wait_for 100 raised || fail "a second click at once on the icon did not raise the covered window"
kill "$COVER_PID"
echo "a click on the icon raises the covered window, a second one at once too"

# The exit button with TrayIcon 1 hides the window to the tray: it sits
# beside the minimise button (ptMinBtn + 16 + 6, both 16 x 16).
MIN=$(sed -n 's/^ptMinBtn=\([0-9]*\),\([0-9]*\).*/\1 \2/p' "$DATA/cfg.ini")
read -r MIN_X MIN_Y <<<"$MIN"
xdotool mousemove --window "$WID" $((MIN_X + 16 + 6 + 8)) $((MIN_Y + 8)) click 1
wait_for 100 main_window_hidden || fail "the exit button did not hide the window"
wait_for 100 window_says "$DATA1" "$PID" hidden || fail "hidden by the exit button, the window does not say so"
running "$PID" || fail "the exit button ended the program"
[ "$(docked_icon)" = "$ICON" ] || fail "hiding the window took the icon away"
echo "the exit button hides the window, the icon stays"

# The menu closed with Escape opens again at once: a right press within
# the double-click time too.
menu_keys Escape
wait_for 100 menu_closed || fail "Escape did not close the tray menu"
menu_keys Escape
wait_for 100 menu_closed || fail "Escape did not close the tray menu the second time"
echo "the tray menu opens again at once after Escape"

# The menu's first entry opens the window.
CONFIGS=$(grep -c 'OnConfig hWnd=' "$WORK/out1.txt")
menu_keys Down Return
wait_for 100 main_window_shown || fail "the tray menu's first entry did not show the window"
[ "$(grep -c 'OnConfig hWnd=' "$WORK/out1.txt")" -eq $((CONFIGS + 1)) ] || fail "the menu's first entry did not run OnConfig"
wait_for 100 menu_closed || fail "the tray menu stayed open"
echo "the tray menu's first entry opens the window"

# The menu's last entry ends the program: exit code 0, the store saved.
rm -f "$STORE"
menu_keys Up Return
ends_cleanly "the tray menu's exit"
grep -q "OnExit" "$WORK/out1.txt" || fail "the menu's last entry did not run OnExit"
SIZE=$(stat -c %s "$STORE" 2>/dev/null || echo 0)
[ "$SIZE" -gt 0 ] || fail "the store was not saved at exit"
[ $((SIZE % 56256)) -eq 0 ] || fail "a store of $SIZE bytes is not whole records"
wait_for 100 bash -c "! xwininfo -id $ICON >/dev/null 2>&1" || fail "the icon stayed after the program ended"
echo "the tray menu's exit ends the program, exit code 0, store saved"

# 3. The bundled data (TrayIcon=2) started as the login entry starts it.
grep -q '^TrayIcon=2' "$DATA/cfg.ini" || fail "the bundled cfg.ini no longer says TrayIcon=2"
# Never opened, it never read the store: its exit leaves the store as it was.
BEFORE=$(cksum <"$STORE")
starts_in_tray "--minimized" "$DATA" "$WORK/out2.txt" --minimized
menu_keys Up Return
ends_cleanly "--minimized, never opened, the tray menu's exit"
[ "$(cksum <"$STORE")" = "$BEFORE" ] || fail "--minimized, never opened: the store changed at exit"
echo "--minimized, never opened: the tray menu's exit ends the program, the store as it was"

starts_in_tray "--minimized" "$DATA" "$WORK/out3.txt" --minimized
# A second start asks this one to show its window, as a click on the icon.
"$BIN/nimbrel" --data-dir "$DATA" --simulate >"$WORK/out-second.txt" 2>&1 || fail "the second start: exit code $?"
grep -q "already running" "$WORK/out-second.txt" || fail "the second start did not find the first"
wait_for 100 main_window_shown || fail "a second start did not show the window hidden in the tray"
echo "--minimized: a second start shows the window"
rm -f "$STORE"
menu_keys Up Return
ends_cleanly "--minimized, the tray menu's exit"
[ -s "$STORE" ] || fail "--minimized: the store was not saved at exit"
echo "--minimized: the tray menu's exit ends the program, store saved"
echo "PASS"
