#!/bin/sh
# Fails on a class in src/ that declares a static reset (a static void member whose name begins
# with Reset) that no engine::Resets::Register call names. The test entry point runs every
# registered reset before each test; a reset that is never registered lets its state leak from
# one test into the next.
cd "${1:-.}" || exit 2
files=$(find src -name '*.h' -o -name '*.cpp' | sort)
[ -n "$files" ] || exit 0
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

# Every registration, one a line, however many lines the call spans in its file.
awk '
  FNR == 1 { open = 0 }
  {
    line = $0
    sub(/\/\/.*/, "", line)
    if (!open) {
      at = index(line, "Resets::Register(")
      if (!at) next
      text = ""
      depth = 0
      line = substr(line, at)
      open = 1
    }
    for (i = 1; i <= length(line); ++i) {
      c = substr(line, i, 1)
      text = text c
      if (c == "(") ++depth
      else if (c == ")" && --depth == 0) { print text; open = 0; break }
    }
    if (open) text = text " "
  }
' $files >"$tmp/registered"

# Every static reset declared in a class, as "file Class::Name", the class being the innermost
# class or struct whose braces hold the declaration.
awk '
  FNR == 1 { depth = 0; top = 0; pending = "" }
  {
    line = $0
    sub(/\/\/.*/, "", line)
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    gsub(/'\''([^'\''\\]|\\.)*'\''/, "'\'''\''", line)
    if (match(line, /^[ \t]*(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) {
      name = substr(line, RSTART, RLENGTH)
      sub(/^[ \t]*(class|struct)[ \t]+/, "", name)
      rest = substr(line, RSTART + RLENGTH)
      if (rest !~ /^[ \t]*;/) pending = name
    }
    if (match(line, /static[ \t]+(inline[ \t]+)?void[ \t]+Reset[A-Za-z0-9_]*[ \t]*\(/) && top > 0) {
      fn = substr(line, RSTART, RLENGTH)
      sub(/^static[ \t]+(inline[ \t]+)?void[ \t]+/, "", fn)
      sub(/[ \t]*\($/, "", fn)
      print FILENAME " " cls[top] "::" fn
    }
    for (i = 1; i <= length(line); ++i) {
      c = substr(line, i, 1)
      if (c == "{") {
        ++depth
        if (pending != "") { cls[++top] = pending; at[top] = depth; pending = "" }
      } else if (c == "}") {
        if (top > 0 && at[top] == depth) --top
        --depth
      } else if (c == ";") {
        pending = ""
      }
    }
  }
' $files >"$tmp/declared"

found=0
while read -r file reset; do
  if ! grep -Eq "(^|[^A-Za-z0-9_])$reset([^A-Za-z0-9_]|$)" "$tmp/registered"; then
    echo "$file declares the static reset $reset, which no engine::Resets::Register names: register it where it is defined"
    found=1
  fi
done <"$tmp/declared"
exit $found
