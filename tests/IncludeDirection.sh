#!/bin/sh
# Fails on an include in src/ that breaks the order of the folders:
#   engine < data < script < app < {world, ui, combat, menus, render}
# A folder includes lower folders freely. It may include a higher folder, or one of its sibling
# folders (world, ui, combat, menus and render are siblings), only through one of the interface
# headers named below, by its exact path.
# The files directly under src/ are included only by main.cpp and the composition root
# (GameServices.cpp and its header), which may include anything. Both include forms are read
# ("..." and <...>), and no include climbs with "..": every include is named from src/.
cd "${1:-.}" || exit 2
interfaces="
app/AppServices.h
combat/CombatServices.h
combat/CreatorServices.h
menus/MenuServices.h
render/RenderServices.h
script/ScriptServices.h
ui/DialogServices.h
ui/ScreenServices.h
world/WaaServices.h
"
rank() {
  case $1 in
    engine) echo 0 ;; data) echo 1 ;; script) echo 2 ;; app) echo 3 ;;
    world | ui | combat | menus | render) echo 4 ;;
    *) echo -1 ;;
  esac
}
isInterface() {
  for interface in $interfaces; do
    [ "$1" = "$interface" ] && return 0
  done
  return 1
}
found=0
for file in $(find src -name '*.h' -o -name '*.cpp' | sort); do
  case $file in
    src/*/*) fromDir=$(echo "$file" | cut -d/ -f2) ;;
    *) fromDir= ;;
  esac
  case $file in
    src/main.cpp | src/GameServices.cpp | src/GameServices.h) composes=1 ;;
    *) composes=0 ;;
  esac
  from=$(rank "$fromDir")
  for inc in $(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*("([^"]+)"|<([^>]+)>).*/\2\3/p' "$file"); do
    case /$inc/ in
      */../*)
        echo "$file includes $inc, which climbs with \"..\": name every include from src/"
        found=1
        continue
        ;;
    esac
    case $inc in
      */*) ;;
      *)
        if [ -f "src/$inc" ] && [ "$composes" -eq 0 ]; then
          echo "$file includes $inc, which lies at the root of src/: only main.cpp and the composition root include it"
          found=1
        fi
        continue
        ;;
    esac
    [ -n "$fromDir" ] || continue
    toDir=${inc%%/*}
    to=$(rank "$toDir")
    [ "$to" -ge 0 ] || continue
    isInterface "$inc" && continue
    if [ "$to" -gt "$from" ]; then
      echo "$file includes $inc, which lies above it (engine < data < script < app < {world, ui, combat, menus, render}): a higher folder is reached only through its interface header"
      found=1
    elif [ "$to" -eq 4 ] && [ "$from" -eq 4 ] && [ "$toDir" != "$fromDir" ]; then
      echo "$file includes $inc, which lies in the sibling folder $toDir/ (world, ui, combat, menus and render are siblings): a sibling is reached only through its interface header"
      found=1
    fi
  done
done
exit $found
