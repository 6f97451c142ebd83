#!/bin/sh
# Fails on an include in src/ that breaks the order of the folders:
#   engine < data < script < app < {world, ui, combat, menus, render}
# A folder includes lower folders freely. It may include a higher folder, or one of its sibling
# folders (world, ui, combat, menus and render are siblings), only through that folder's
# *Services.h interface.
# Files directly under src/ (main, the composition root) may include anything.
cd "${1:-.}" || exit 2
rank() {
  case $1 in
    engine) echo 0 ;; data) echo 1 ;; script) echo 2 ;; app) echo 3 ;;
    world | ui | combat | menus | render) echo 4 ;;
    *) echo -1 ;;
  esac
}
found=0
for file in $(find src -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cpp' | sort); do
  fromDir=$(echo "$file" | cut -d/ -f2)
  from=$(rank "$fromDir")
  for inc in $(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file"); do
    toDir=${inc%%/*}
    to=$(rank "$toDir")
    [ "$to" -ge 0 ] || continue
    case $inc in *Services.h) continue ;; esac
    if [ "$to" -gt "$from" ]; then
      echo "$file includes $inc, which lies above it (engine < data < script < app < {world, ui, combat, menus, render}): a higher folder is reached only through its *Services.h"
      found=1
    elif [ "$to" -eq 4 ] && [ "$from" -eq 4 ] && [ "$toDir" != "$fromDir" ]; then
      echo "$file includes $inc, which lies in the sibling folder $toDir/ (world, ui, combat, menus and render are siblings): a sibling is reached only through its *Services.h"
      found=1
    fi
  done
done
exit $found
