#!/bin/sh
# The include check itself, on a small tree: it refuses an upward and a sideways include, an
# implementation header that only ends like an interface, an include of a file at the root of
# src/ from anywhere but main.cpp and the composition root, the <...> form of a wrong include and
# any include that climbs with "..", each named with its file and include, and lets every allowed
# kind of include through.
check="$(dirname "$0")/IncludeDirection.sh"
tree=$(mktemp -d) || exit 2
trap 'rm -rf "$tree"' EXIT
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '#include "%s"\n' "$2" >>"$tree/$1"
}
# The same in the <...> form, indented and with a trailing comment.
putAngled() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '  #  include <%s>  // why\n' "$2" >>"$tree/$1"
}
fail=0
expect() {
  if [ "$1" != "$2" ]; then
    echo "$3"
    fail=1
  fi
}

# Allowed: lower folders, the own folder, a higher or sibling interface header, anything from
# main.cpp and the composition root (the root files among it), system and library headers in
# either form.
put src/ui/title/Ok.cpp app/ClockState.h
put src/ui/title/Ok.cpp ui/dialog/Dialog.h
put src/ui/title/Ok.cpp combat/CombatServices.h
put src/data/Ok.cpp world/WaaServices.h
putAngled src/data/Ok.cpp vector
putAngled src/data/Ok.cpp nlohmann/json.hpp
putAngled src/world/Ok.cpp engine/core/Ref.h
put src/GameServices.cpp GameServices.h
put src/GameServices.cpp combat/shooting/Shootable.h
put src/GameServices.cpp ui/dialog/GameDialogServices.h
put src/GameServices.h app/AppServices.h
put src/main.cpp GameServices.h
put src/main.cpp world/areas/Waa.h
sh "$check" "$tree" >"$tree/out"
expect "$?" 0 "an allowed include was refused: $(cat "$tree/out")"

# Each wrong include, with the line that must name it.
while IFS='|' read -r form file inc want; do
  "$form" "$file" "$inc"
  printf '%s\n' "$want" >>"$tree/wants"
done <<'CASES'
put|src/render/signs/Bad.h|combat/shooting/Shootable.h|src/render/signs/Bad.h includes combat/shooting/Shootable.h, which lies in the sibling folder combat/
put|src/app/Bad.cpp|ui/title/TitleScreenUI.h|src/app/Bad.cpp includes ui/title/TitleScreenUI.h, which lies above it
put|src/world/Impl.cpp|ui/dialog/GameDialogServices.h|src/world/Impl.cpp includes ui/dialog/GameDialogServices.h, which lies in the sibling folder ui/
put|src/app/Impl.h|world/areas/GameWaaServices.h|src/app/Impl.h includes world/areas/GameWaaServices.h, which lies above it
put|src/world/Root.cpp|GameServices.h|src/world/Root.cpp includes GameServices.h, which lies at the root of src/
put|src/engine/Root.h|GameServices.h|src/engine/Root.h includes GameServices.h, which lies at the root of src/
put|src/GameLibrary.cpp|GameServices.h|src/GameLibrary.cpp includes GameServices.h, which lies at the root of src/
putAngled|src/data/Angled.cpp|script/ScriptQueue.h|src/data/Angled.cpp includes script/ScriptQueue.h, which lies above it
putAngled|src/menus/Angled.h|render/Fader.h|src/menus/Angled.h includes render/Fader.h, which lies in the sibling folder render/
put|src/world/Climb.cpp|../combat/CombatServices.h|src/world/Climb.cpp includes ../combat/CombatServices.h, which climbs with ".."
put|src/engine/Climb.cpp|engine/../app/Gulchward.h|src/engine/Climb.cpp includes engine/../app/Gulchward.h, which climbs with ".."
putAngled|src/main.cpp|app/../world/Waa.h|src/main.cpp includes app/../world/Waa.h, which climbs with ".."
CASES
sh "$check" "$tree" >"$tree/out"
expect "$?" 1 "a wrong include was let through"
while read -r want; do
  grep -qF "$want" "$tree/out"
  expect "$?" 0 "no line says: $want"
done <"$tree/wants"
expect "$(wc -l <"$tree/out")" "$(wc -l <"$tree/wants")" "only the wrong includes are named: $(cat "$tree/out")"
exit $fail
