#!/bin/sh
# The include check itself, on a small tree: it refuses an upward and a sideways include, each
# named with its file and include, and lets every allowed kind of include through.
check="$(dirname "$0")/IncludeDirection.sh"
tree=$(mktemp -d) || exit 2
trap 'rm -rf "$tree"' EXIT
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '#include "%s"\n' "$2" >>"$tree/$1"
}
fail=0
expect() {
  if [ "$1" != "$2" ]; then
    echo "$3"
    fail=1
  fi
}

# Allowed: lower folders, the own folder, a higher or sibling *Services.h, anything from src/.
put src/ui/title/Ok.cpp app/ClockState.h
put src/ui/title/Ok.cpp ui/dialog/Dialog.h
put src/ui/title/Ok.cpp combat/CombatServices.h
put src/data/Ok.cpp world/WaaServices.h
put src/GameServices.cpp combat/shooting/Shootable.h
sh "$check" "$tree" >"$tree/out"
expect "$?" 0 "an allowed include was refused: $(cat "$tree/out")"

put src/render/signs/Bad.h combat/shooting/Shootable.h
put src/app/Bad.cpp ui/title/TitleScreenUI.h
sh "$check" "$tree" >"$tree/out"
expect "$?" 1 "a wrong include was let through"
for want in "src/render/signs/Bad.h includes combat/shooting/Shootable.h, which lies in the sibling folder combat/" \
            "src/app/Bad.cpp includes ui/title/TitleScreenUI.h, which lies above it"; do
  grep -qF "$want" "$tree/out"
  expect "$?" 0 "no line says: $want"
done
expect "$(wc -l <"$tree/out")" 2 "only the two wrong includes are named: $(cat "$tree/out")"
exit $fail
