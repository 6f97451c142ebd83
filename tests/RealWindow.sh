#!/bin/sh
# The game in a real window on a virtual X display, played from outside the process as a player
# would: real pointer clicks and key presses (xdotool), screenshots from the X server (ImageMagick's
# import). The short path title -> a shot at "new_game" -> the gallery -> a shot at a look ->
# "play" and its question -> Return for yes -> the class choice -> Return twice for the first class
# -> the town -> I opens the inventory -> Escape closes it -> a click on the store's door -> the
# store -> a click on Hattie, her options by digit, her store screen, a can of beans bought and
# picked by pointer, the close button -> M opens the travel map -> a click on the mine -> the
# coyote on the road -> 1 stands one's ground -> the fight, each of the player's turns by the
# action bar's arrow keys, the target key (Tab) and Return, to its end panel -> Return -> the mine
# -> O and the options' "title" button -> the title, framed on its signs, is first played
# headless by the pictures test, which writes each step's region colours and the window points it clicked; here
# each step's screenshot must match those regions within a tolerance. First, started with no display at all, the game must say so
# in one line and exit with a non-zero status.
#
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" sh RealWindow.sh GAME PICTURES_TEST [SHOTS_DIR]
#   GAME           the game binary (the release build)
#   PICTURES_TEST  the test binary holding ShortPathPictures (tests_window of the dev build)
#   SHOTS_DIR      where the screenshots and expected pictures are kept (default: a temporary folder)
# Environment: GULCH_PROBE_TOLERANCE (per channel, default 24), GULCH_PROBE_MISSES (regions allowed
# to miss per step, default 16), GULCH_STEP_SECONDS (how long a step may take to show, default 30).
game="$1"
pictures="$2"
tol="${GULCH_PROBE_TOLERANCE:-24}"
misses="${GULCH_PROBE_MISSES:-16}"
step_seconds="${GULCH_STEP_SECONDS:-30}"
work=$(mktemp -d)
shots="${3:-$work/shots}"
mkdir -p "$shots"
pid=""

fail() {
  echo "FAILED: $*"
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; echo "--- the game's log:"; cat "$work/log"; fi
  rm -rf "$work"
  exit 1
}

# --- With no display and no driver asked for: one clear line and a non-zero status. ----------
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/nodisplay" \
  timeout 30 "$game" >"$work/nodisplay.log" 2>&1
status=$?
if [ "$status" -eq 124 ]; then
  echo "skipped the no-display check: SDL found a video device of its own here"
else
  lines=$(grep -c "No display was found" "$work/nodisplay.log")
  [ "$status" -ne 0 ] || { cat "$work/nodisplay.log"; fail "no display: the game exited with status 0"; }
  [ "$lines" -eq 1 ] || { cat "$work/nodisplay.log"; fail "no display: $lines lines say so, not one"; }
  echo "ok: no display -> status $status and: $(grep "No display was found" "$work/nodisplay.log" | cut -c1-90)..."
fi

# --- The headless pictures of the steps. -------------------------------------------------------
expected="$shots/expected"
GULCH_WINDOW_PICTURES="$expected" timeout 300 "$pictures" --gtest_filter='ShortPathPictures.*' \
  >"$work/pictures.log" 2>&1 || { cat "$work/pictures.log"; fail "the headless pictures of the steps"; }
[ -s "$expected/targets" ] || fail "the headless pictures wrote no click targets"

# --- The game in its window. -------------------------------------------------------------------
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run this under xvfb-run"
env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" \
  "$game" >"$work/log" 2>&1 &
pid=$!
waited=0
until grep -q "Start-up complete: the title is up." "$work/log"; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the title was up"
  waited=$((waited + 1))
  [ "$waited" -le 1200 ] || fail "no title after 120 s"
  sleep 0.1
done
win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
[ -n "$win" ] || fail "the game's window is not on the display"
eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y, WIDTH, HEIGHT
echo "the game's window: $win, ${WIDTH}x${HEIGHT} at $X,$Y"

# The window's colours in the expected picture's regions: "col row r g b" lines.
regions_of() {
  cols=$(awk '{ if ($1 + 1 > c) c = $1 + 1 } END { print c }' "$expected/$1.regions")
  rows=$(awk '{ if ($2 + 1 > r) r = $2 + 1 } END { print r }' "$expected/$1.regions")
  convert "$2" -alpha off -scale "${cols}x${rows}!" -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p'
}

# Takes screenshots of the window until the step's regions match (or its time is up); on a
# mismatch names the step and every region that missed, in window pixels.
# A third argument is a key pressed again before each further try, for a step reached by a key
# that a busy machine's slow frames may take before the page is ready for it.
# A screenshot of the window as <shot>.png compared with the step's regions: the regions that
# missed go to $work/misses, and their count to $missed.
compare() {
  step="$1"
  shot="$2"
  import -window "$win" "$shots/$shot.png" 2>"$work/import.log" || { cat "$work/import.log"; fail "$shot: no screenshot"; }
  regions_of "$step" "$shots/$shot.png" >"$work/got"
  awk -v tol="$tol" -v w="$WIDTH" -v h="$HEIGHT" -v step="$step" '
      function d(a, b) { return a > b ? a - b : b - a }
      NR == FNR { r[$1 " " $2] = $3; g[$1 " " $2] = $4; b[$1 " " $2] = $5; cols = $1 + 1 > cols ? $1 + 1 : cols;
                  rows = $2 + 1 > rows ? $2 + 1 : rows; next }
      { k = $1 " " $2; seen[k] = 1
        if (!(k in r)) next
        if (d($3, r[k]) > tol || d($4, g[k]) > tol || d($5, b[k]) > tol)
          printf "%s: region col %d row %d (window x %d-%d, y %d-%d): expected rgb(%d,%d,%d), got rgb(%d,%d,%d)\n",
                 step, $1, $2, $1 * w / cols, ($1 + 1) * w / cols, $2 * h / rows, ($2 + 1) * h / rows,
                 r[k], g[k], b[k], $3, $4, $5 }
      END { for (k in r) if (!(k in seen)) printf "%s: region %s missing from the screenshot\n", step, k }
    ' "$expected/$step.regions" "$work/got" >"$work/misses"
  missed=$(wc -l <"$work/misses")
}

probe() {
  step="$1"
  allowed="${2:-$misses}"
  again="${3:-}"
  deadline=$(($(date +%s) + step_seconds))
  while :; do
    compare "$step" "$step"
    if [ "$missed" -le "$allowed" ]; then
      echo "ok: $step ($missed of the regions off by more than $tol)"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "$step: the game ended"
    if [ "$(date +%s)" -ge "$deadline" ]; then
      head -n 12 "$work/misses"
      [ "$missed" -le 12 ] || echo "$step: ... and $((missed - 12)) regions more"
      fail "step $step: $missed regions differ from the headless picture (at most $allowed may), screenshot $shots/$step.png"
    fi
    if [ -n "$again" ]; then key "$again"; sleep 1.5; fi
    sleep 0.5
  done
}

# A key pressed and held over a few frames.
key() {
  xdotool keydown "$1" && sleep 0.2 && xdotool keyup "$1" || fail "could not press $1"
}

# Screenshots until the window no longer shows the step: at least the given number of its regions
# differ (or the step's time is up).
gone() {
  step="$1"
  need="$2"
  deadline=$(($(date +%s) + step_seconds))
  while :; do
    import -window "$win" "$shots/${step}_gone.png" 2>"$work/import.log" || fail "${step}_gone: no screenshot"
    regions_of "$step" "$shots/${step}_gone.png" >"$work/got"
    differ=$(awk -v tol="$tol" '
      function d(a, b) { return a > b ? a - b : b - a }
      NR == FNR { r[$1 " " $2] = $3; g[$1 " " $2] = $4; b[$1 " " $2] = $5; next }
      { k = $1 " " $2; if ((k in r) && (d($3, r[k]) > tol || d($4, g[k]) > tol || d($5, b[k]) > tol)) n++ }
      END { print n + 0 }' "$expected/$step.regions" "$work/got")
    if [ "$differ" -ge "$need" ]; then
      echo "ok: $step is gone ($differ regions changed)"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "${step}_gone: the game ended"
    [ "$(date +%s)" -lt "$deadline" ] || fail "$step still shows: only $differ regions changed (at least $need must)"
    sleep 0.5
  done
}

# Whether the window shows the step in the regions where the headless step differs from another
# headless picture (at most a fifth of those may miss): for a step that changes only part of an
# otherwise moving picture.
shows_over() {
  step="$1"
  base="$2"
  import -window "$win" "$shots/$step.png" 2>"$work/import.log" || fail "$step: no screenshot"
  regions_of "$step" "$shots/$step.png" >"$work/got"
  awk -v tol="$tol" -v step="$step" '
    function d(a, b) { return a > b ? a - b : b - a }
    FILENAME == ARGV[1] { r[$1 " " $2] = $3; g[$1 " " $2] = $4; b[$1 " " $2] = $5; next }
    FILENAME == ARGV[2] { k = $1 " " $2; if (d($3, r[k]) > tol || d($4, g[k]) > tol || d($5, b[k]) > tol) mask[k] = 1; next }
    { k = $1 " " $2; if (!(k in mask)) next; n++
      if (d($3, r[k]) > tol || d($4, g[k]) > tol || d($5, b[k]) > tol) miss++ }
    END { printf "%s: %d of the %d regions that tell it apart miss\n", step, miss, n; exit !(n > 0 && miss * 5 <= n) }
  ' "$expected/$step.regions" "$expected/$base.regions" "$work/got" >"$work/shows"
}

# Whether a box of the window has the mean colour the headless run saw there ("probes" file: the
# box in pixels of the 1280x720 window both runs use).
box_shows() {
  line=$(grep "^$1 " "$expected/probes") || fail "no probe $1"
  set -- $line
  import -window "$win" "$shots/$1_probe.png" 2>"$work/import.log" || fail "$1: no screenshot"
  got=$(convert "$shots/$1_probe.png" -alpha off -crop "${4}x${5}+${2}+${3}" +repage -scale '1x1!' -depth 8 txt:- |
    sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p')
  echo "$got" | awk -v r="$6" -v g="$7" -v b="$8" -v tol="$tol" '
    function d(a, b) { return a > b ? a - b : b - a }
    { exit !(NF == 3 && d($1, r) <= tol && d($2, g) <= tol && d($3, b) <= tol) }'
}

# A left click where the headless run clicked the target, scaled to the window.
click() {
  line=$(grep "^$1 " "$expected/targets") || fail "no click target $1"
  x=$(echo "$line" | awk -v w="$WIDTH" '{ printf "%d", $2 * w }')
  y=$(echo "$line" | awk -v h="$HEIGHT" '{ printf "%d", $3 * h }')
  xdotool mousemove --window "$win" "$x" "$y" || fail "could not move the pointer to $1"
  sleep 0.3
  # The game reads the button once a frame: a press held over a few frames, as a hand does.
  xdotool mousedown 1 && sleep 0.2 && xdotool mouseup 1 || fail "could not click $1"
}

probe 1_title
click new_game
probe 2_gallery
click female
probe 3_shot
click play
probe 4_confirm
xdotool keydown Return && sleep 0.2 && xdotool keyup Return || fail "could not press Return"
probe 5_class
# Into town: the first class, then yes once its window has faded in (pressed again while the
# question still shows, as a busy machine may fade it in late; in town Return does nothing). The
# town moves (clouds, tumbleweed), so its steps allow more regions to miss; the inventory's panel covers most of the
# window, and a window without it misses far more regions than that.
key Return
sleep 4
key Return
probe 6_town 120 Return
key i
probe 7_inventory 120
key Escape
gone 7_inventory 200
click store_door
probe 9_store 120
# Hattie: asked about the well, then "Much obliged." into her store (in the store the digit does
# nothing). A can of beans is bought by pointer and then picked in the player's own list, which it
# joins; the store's close button leads back into the store's area.
click storekeeper
# Her page must have faded in with its options before a digit is pressed: a slow frame can still
# show the area's name card and a half-faded page, and a digit pressed then is lost.
probe 9a_hattie 30
sleep 1
key 2
sleep 3
key 1
sleep 2
probe 9b_store_screen "$misses" 1
click store_beans
sleep 0.5
click buy
sleep 1
click my_beans
probe 9c_bought
click store_close
gone 9c_bought 200
# The travel map by M and a click on the mine: the coyote stops the ride, and 1 stands one's
# ground. The map's marks blink and the ride stops at a random point, so these steps allow more
# regions to miss, as the town's do.
key m
probe 9e_map 120
click map_mine
probe 9f_coyote 120
sleep 2
key 1
# The fight by keys: whenever DO IT is lit as in the headless fight's first turn (the player may
# act), the arrows choose an action on the bar (the shot, then back to the punch), Tab twice aims
# round the fighters (the player, then the coyote) and Return throws the punch; until the end
# panel shows over the blurred fight. While the fighters move nothing is pressed: any key closes
# the end panel.
fight_deadline=$(($(date +%s) + 4 * step_seconds))
turns=0
while :; do
  if shows_over 9h_fight_end 9g_fight; then break; fi
  if box_shows doit; then
    turns=$((turns + 1))
    echo "ok: the player's turn $turns (DO IT lit)"
    key Right; sleep 0.3
    key Left; sleep 0.3
    key Tab; sleep 0.3
    key Tab; sleep 0.3
    key Return; sleep 3
  elif [ "$turns" -eq 0 ]; then
    # The coyote's page may have taken the answer before its options were in: 1 again.
    compare 9f_coyote 9f_coyote_again
    if [ "$missed" -le 120 ]; then key 1; sleep 2; fi
  fi
  kill -0 "$pid" 2>/dev/null || fail "the fight: the game ended"
  if [ "$(date +%s)" -ge "$fight_deadline" ]; then
    cat "$work/shows"
    [ "$turns" -gt 0 ] || fail "the fight never showed the player's turn (DO IT lit), screenshot $shots/doit_probe.png"
    fail "the fight's end panel did not show after $turns turns, screenshot $shots/9h_fight_end.png"
  fi
  sleep 0.5
done
cat "$work/shows"
[ "$turns" -gt 0 ] || fail "the fight ended before the player's turn showed"
echo "ok: 9h_fight_end after $turns turns by keys"
# Any key closes the panel once it has stood for half a second, and the ride goes on to the mine
# (pressed again should a slow frame have taken the press early). The mine's lanterns flicker, so
# its step allows more regions to miss; any other screen misses nearly all of them.
sleep 1.5
for _ in 1 2 3; do
  key Return
  sleep 3
  shows_over 9h_fight_end 9g_fight || break
done
probe 9i_mine 200
key o
sleep 2
click title
probe 10_title_again

kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || { cat "$work/log"; fail "exit status $status after the quit request"; }
rm -rf "$work"
echo "ok: the short path in a real window, into town, through the inventory, a purchase in the store and a fight"
