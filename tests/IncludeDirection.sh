#!/bin/sh
# Fails on an include in src/ that runs upward: the folders are ordered
#   engine < data < script < app < {world, ui, combat, menus, render}
# and a folder may include a higher one only through that folder's *Services.h.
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
  from=$(rank "$(echo "$file" | cut -d/ -f2)")
  for inc in $(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file"); do
    to=$(rank "${inc%%/*}")
    [ "$to" -gt "$from" ] || continue
    case $inc in *Services.h) continue ;; esac
    echo "$file includes $inc, which lies above it"
    found=1
  done
done
exit $found
