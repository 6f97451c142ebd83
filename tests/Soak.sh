#!/usr/bin/env bash
# The soak: the game in a real window on a virtual X display, played for a set time by random key
# presses and pointer moves and clicks from outside the process (xdotool), and by a game
# controller's buttons and sticks: SDL's virtual controller, attached inside the game by a small
# preloaded library (tests/soak/pad_shim.c) that takes its presses from a named pipe written
# here. It fails when the game crashes, when its log has an error line that is not in the
# expected list below, or when its resident size, sampled every 30 s, grows by more than 10% over
# the sample taken after the first minute.
#
# The random input stays inside the game: no modifier key is ever sent (so no quit combination),
# and a screenshot every few seconds is compared with the title as it looked at start; on the
# title, C continues the last saved game (the game saves on entering play). Should the input still
# reach a quit, the game is started again on the same data folder, continued, and measured afresh.
#
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" bash Soak.sh GAME MINUTES TARGETS [LABEL]
#   GAME     the game binary (release, or the asan build for the sanitizers' share)
#   MINUTES  how long to play
#   TARGETS  the click targets that the pictures test writes (its "targets" file)
#   LABEL    a name for the lines this run prints (default: soak)
# Environment: GULCH_SOAK_SEED (the random seed, default the time), GULCH_SOAK_LOG (keep the
# game's log there), GULCH_SOAK_SHOTS (a folder for a screenshot of each minute), GULCH_SOAK_SLOW
# (how many times longer the steps into town may take: 3 for the sanitizer build),
# GULCH_SOAK_PAD_SHIM (the built controller library; without it the soak has no controller).
set -u
game="$1"
minutes="$2"
targets="$3"
label="${4:-soak}"
seed="${GULCH_SOAK_SEED:-$(date +%s)}"
slow="${GULCH_SOAK_SLOW:-1}"
shim="${GULCH_SOAK_PAD_SHIM:-}"
RANDOM=$seed
work=$(mktemp -d)
log="$work/log"
pid=""
restarts=0

# Error lines the soak accepts: extended regular expressions matched against each "[error]" line.
# Random input reaches places a player can reach too, so this list stays short and each entry
# says why it is fine.
expected_errors=(
  # (none yet)
)

say() { echo "$label: $*"; }

fail() {
  say "FAILED: $*"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; fi
  if [ -s "$log" ]; then echo "--- the last 60 lines of the game's log:"; tail -n 60 "$log"; fi
  [ -z "${GULCH_SOAK_LOG:-}" ] || cp "$log" "$GULCH_SOAK_LOG"
  rm -rf "$work"
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run this under xvfb-run"
[ -s "$targets" ] || fail "no click targets at $targets"
say "seed $seed, $minutes minutes"

# The controller's pipe, held open here for reading and writing, so that writes never block and
# each start of the game reads on from the same pipe.
pad_fifo="$work/pad"
if [ -n "$shim" ]; then
  [ -s "$shim" ] || fail "no controller library at $shim"
  mkfifo "$pad_fifo" || fail "could not make the controller's pipe"
  exec 7<>"$pad_fifo"
  say "with a virtual game controller"
fi

start_game() {
  touch "$log"
  if [ -n "$shim" ]; then
    # The sanitizer build carries its runtime inside the binary, so the library may be preloaded
    # there too. A window without the focus still gets the controller's input.
    env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" LD_PRELOAD="$shim" \
      GULCH_SOAK_PAD="$pad_fifo" SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 "$game" >>"$log" 2>&1 &
  else
    env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" "$game" >>"$log" 2>&1 &
  fi
  pid=$!
  local waited=0 lines_before="$1"
  until tail -n +"$lines_before" "$log" | grep -q "Start-up complete: the title is up."; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before the title was up"
    waited=$((waited + 1))
    [ "$waited" -le 1800 ] || fail "no title after 180 s"
    sleep 0.1
  done
  win=""
  for _ in $(seq 1 50); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
    [ -z "$win" ] || break
    sleep 0.2
  done
  [ -n "$win" ] || fail "the game's window is not on the display"
  eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y, WIDTH, HEIGHT
  sleep 2
  if [ -n "$shim" ] && ! tail -n +"$lines_before" "$log" | grep -q "Game controller connected"; then
    fail "the game found no controller"
  fi
}

# A key pressed and held for a while (seconds), as a hand does.
key() { xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"; }

click_target() {
  local line x y
  line=$(grep "^$1 " "$targets") || fail "no click target $1"
  x=$(echo "$line" | awk -v w="$WIDTH" '{ printf "%d", $2 * w }')
  y=$(echo "$line" | awk -v h="$HEIGHT" '{ printf "%d", $3 * h }')
  xdotool mousemove --window "$win" "$x" "$y" && sleep 0.3 && xdotool mousedown 1 && sleep 0.2 && xdotool mouseup 1
}

# The window scaled down to 16x9 colours, one "r g b" line each.
thumb() {
  import -window "$win" "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -alpha off -scale '16x9!' -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p'
}

# True when the window shows the title: most of its 144 cells are within 24 of the title at start.
on_title() {
  thumb >"$work/now" || return 1
  [ -s "$work/now" ] || return 1
  local same
  same=$(paste -d' ' "$work/title" "$work/now" | awk '
    function d(a, b) { return a > b ? a - b : b - a }
    { if (d($1, $4) <= 24 && d($2, $5) <= 24 && d($3, $6) <= 24) n++ } END { print n + 0 }')
  [ "$same" -ge 120 ]
}

# Clicks the target until the log tells that the given shootable was hit (the gallery's looks ride
# a rail, and a slow build shows each step later); false after a minute.
shoot_until() {
  local target="$1" hit="$2" most="${3:-20}" before tries=0
  before=$(grep -cE "Shootable \[($hit)\] hit" "$log")
  while [ "$(grep -cE "Shootable \[($hit)\] hit" "$log")" -le "$before" ]; do
    tries=$((tries + 1))
    [ "$tries" -le "$most" ] || return 1
    click_target "$target"
    sleep 3
  done
}

# From the title of a fresh data folder into the town: a new game, a look in the gallery, play,
# yes, the first class, yes. Each step waits for the one before to show.
new_game() {
  local tries=0
  while :; do
    tries=$((tries + 1))
    [ "$tries" -le 4 ] || fail "no look of the gallery was hit after the title's new game"
    click_target new_game
    sleep "$((3 * slow))"
    ! shoot_until female 'male|female' 10 || break
  done
  shoot_until play play || fail "the gallery's play was not hit"
  sleep "$((2 * slow))"
  key Return 0.2; sleep "$((3 * slow))"
  key Return 0.2; sleep "$((4 * slow))"
  key Return 0.2; sleep "$((4 * slow))"
  # A slow machine may still show the class's question: its first answer is yes.
  key 1 0.2; sleep "$((3 * slow))"
  key 1 0.2; sleep "$((2 * slow))"
}

# RSS samples of the present run, in kB.
samples=()
sample_rss() {
  local kb
  kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$kb" ] || return 0
  samples+=("$kb")
  say "rss at $(( $(date +%s) - run_start )) s: $((kb / 1024)) MB"
  # Samples come at 0, 30, 60 s, ...: the one after the first minute is the baseline, and each
  # later one may be at most 10% above it.
  if [ "${#samples[@]}" -ge 4 ]; then
    local base="${samples[2]}"
    [ "$kb" -le $((base + base / 10)) ] || fail "the resident size grew from $((base / 1024)) MB to $((kb / 1024)) MB"
  fi
}

keys=(Left Right Up Down Left Right a d w s Return space 1 2 3 4 i m j c Escape Tab o e)
# The controller's buttons and axes as SDL names them (the guide button has no use in the game).
buttons=(a a b x y dpup dpdown dpleft dpright leftshoulder rightshoulder start back leftstick rightstick)
sticks=(leftx leftx lefty rightx righty)
triggers=(lefttrigger righttrigger)

# A line for the controller library; nothing when the soak has no controller.
pad() { [ -z "$shim" ] || echo "$*" >&7; }

# One controller act: a button pressed, a stick tilted (walking: up to a second) or a trigger
# pulled, and let go again. The title's signs answer the controller's buttons, among them "quit":
# no button is pressed while the window shows the title (the next look continues the game).
pad_acts=0
pad_act() {
  local r=$((RANDOM % 10)) name
  if [ "$r" -lt 6 ] && on_title; then return 0; fi
  pad_acts=$((pad_acts + 1))
  if [ "$r" -lt 6 ]; then
    name="${buttons[$((RANDOM % ${#buttons[@]}))]}"
    pad button "$name" 1; sleep "0.$((RANDOM % 3 + 1))"; pad button "$name" 0
  elif [ "$r" -lt 9 ]; then
    name="${sticks[$((RANDOM % ${#sticks[@]}))]}"
    local sign=""
    [ $((RANDOM % 2)) -eq 0 ] || sign="-"
    pad axis "$name" "${sign}0.$((RANDOM % 5 + 5))"; sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"; pad axis "$name" 0
  else
    name="${triggers[$((RANDOM % ${#triggers[@]}))]}"
    pad axis "$name" 1; sleep 0.2; pad axis "$name" 0
  fi
}

# One random act: mostly walking and keys, sometimes the pointer or the controller.
random_act() {
  local r=$((RANDOM % 100))
  if [ -n "$shim" ] && [ "$r" -lt 20 ]; then
    pad_act
  elif [ "$r" -lt 55 ]; then
    local k="${keys[$((RANDOM % ${#keys[@]}))]}" hold
    case "$k" in
      Left|Right|a|d) hold="0.$((RANDOM % 9 + 1))$((RANDOM % 10))" ;;  # walking: up to a second
      *) hold=0.1 ;;
    esac
    key "$k" "$hold"
  elif [ "$r" -lt 85 ]; then
    xdotool mousemove --window "$win" $((RANDOM % WIDTH)) $((RANDOM % HEIGHT))
  else
    xdotool mousemove --window "$win" $((RANDOM % WIDTH)) $((RANDOM % HEIGHT))
    sleep 0.1
    local b=1
    [ $((RANDOM % 5)) -ne 0 ] || b=3
    xdotool mousedown "$b" && sleep 0.1 && xdotool mouseup "$b"
  fi
  sleep "0.$((RANDOM % 3))5"
}

start_game 1
thumb >"$work/title" || fail "no screenshot of the title"
[ -s "$work/title" ] || fail "no screenshot of the title"
new_game
on_title && fail "the new-game path stayed on the title"
run_start=$(date +%s)
end=$(( run_start + minutes * 60 ))
next_sample=$run_start
next_look=$((run_start + 4))
titles=0
acts=0
while [ "$(date +%s)" -lt "$end" ]; do
  now=$(date +%s)
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the game crashed or failed: exit status $status after $acts acts"
    # A quit that the input reached after all: start again on the same data folder and continue.
    restarts=$((restarts + 1))
    say "the game quit after $acts acts; started again ($restarts)"
    [ "$restarts" -le 5 ] || fail "the random input quit the game $restarts times"
    start_game "$(($(wc -l <"$log") + 1))"
    key c 0.2; sleep 6
    samples=()
    run_start=$(date +%s)
    next_sample=$run_start
    continue
  fi
  if [ "$now" -ge "$next_sample" ]; then
    sample_rss
    if [ -n "${GULCH_SOAK_SHOTS:-}" ] && [ $(( (now - run_start) % 60 )) -lt 30 ]; then
      mkdir -p "$GULCH_SOAK_SHOTS"
      import -window "$win" "$GULCH_SOAK_SHOTS/$label-$restarts-$(( (now - run_start) / 60 )).png" 2>/dev/null || true
    fi
    next_sample=$((next_sample + 30))
  fi
  if [ "$now" -ge "$next_look" ]; then
    next_look=$((now + 4))
    if on_title; then
      titles=$((titles + 1))
      say "on the title after $acts acts: continuing the saved game"
      key c 0.2; sleep 5
      if on_title; then new_game; fi
      continue
    fi
  fi
  random_act
  acts=$((acts + 1))
done
sample_rss

kill -0 "$pid" 2>/dev/null || fail "the game ended at the close"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the quit request"

# The log: sanitizer reports, and error lines beyond the expected ones.
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer" "$log"; then
  grep -nE -A30 "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log" | head -n 80
  fail "the sanitizers reported a fault"
fi
grep -E '^\[error\]' "$log" >"$work/errors" || true
for pattern in "${expected_errors[@]}"; do
  grep -vE "$pattern" "$work/errors" >"$work/errors.left" || true
  mv "$work/errors.left" "$work/errors"
done
if [ -s "$work/errors" ]; then
  sort "$work/errors" | uniq -c | sort -rn | head -n 40
  fail "$(wc -l <"$work/errors") error lines in the log that are not expected"
fi
[ -z "${GULCH_SOAK_LOG:-}" ] || cp "$log" "$GULCH_SOAK_LOG"
say "ok: $acts random acts ($pad_acts by the controller) in $minutes minutes, back from the title $titles times, $restarts restarts; rss samples (MB): $(for s in "${samples[@]}"; do printf '%d ' $((s / 1024)); done)"
rm -rf "$work"
