#!/bin/sh
# The reset check itself, on a small tree: it lets through every form of registration the code
# uses, and refuses each static reset that no registration names, with its file and class.
check="$(dirname "$0")/StaticResets.sh"
tree=$(mktemp -d) || exit 2
trap 'rm -rf "$tree"' EXIT
put() {
  mkdir -p "$tree/$(dirname "$1")"
  cat >>"$tree/$1"
}
fail=0
expect() {
  if [ "$1" != "$2" ]; then
    echo "$3"
    fail=1
  fi
}

# Registered: by address, through a namespace, inside a lambda, over several lines, in a
# template class, in a class defined in a .cpp; a forward declaration and a nested struct
# before the reset do not take its name.
put src/engine/Clock.h <<'EOF'
namespace engine {
class Later;
class Clock {
 public:
  struct Tick {
    int n = 0;
  };
  static void Reset();
};
}  // namespace engine
EOF
put src/engine/Clock.cpp <<'EOF'
const bool s_reset = engine::Resets::Register(&engine::Clock::Reset, engine::Resets::Order::Platform);
EOF
put src/data/Cache.h <<'EOF'
struct Cache {
  static void ResetInstance() { s_n = 0; }  // "class Not {"
  static inline int s_n = 0;
};
template <class T>
class Slot {
  static void Reset() {}
  static inline const bool s_r = Resets::Register(&Slot::Reset);
};
EOF
put src/data/Cache.cpp <<'EOF'
const bool s_reset = engine::Resets::Register([] {
  Cache::ResetInstance();
});
EOF
put src/world/Area.cpp <<'EOF'
namespace {
class NullArea final : public AreaServices {
 public:
  static void Reset() { s_n = 0; }
};
const bool s_reset = engine::Resets::Register(
    &NullArea::Reset);
}  // namespace
EOF
sh "$check" "$tree" >"$tree/out"
expect "$?" 0 "a registered reset was refused: $(cat "$tree/out")"

# Not registered: a reset only named in a comment or called by hand, one whose name another
# registration only begins with, and one in a nested class whose outer class is registered.
put src/render/Blur.h <<'EOF'
class Blur {
  static void ResetCount() { s_n = 0; }
};
EOF
put src/render/Blur.cpp <<'EOF'
// engine::Resets::Register(&Blur::ResetCount);
void Other() { Blur::ResetCount(); }
EOF
put src/ui/Button.h <<'EOF'
class Button {
  static void ResetStaticsAll();
  static void ResetStatics();
};
EOF
put src/ui/Button.cpp <<'EOF'
const bool s_reset = engine::Resets::Register(&Button::ResetStaticsAll);
EOF
put src/world/Waa.h <<'EOF'
class Waa {
 public:
  class Request {
   public:
    static void Reset();
  };
  static void ResetStatics();
};
EOF
put src/world/Waa.cpp <<'EOF'
const bool s_reset = engine::Resets::Register(&Waa::ResetStatics);
EOF
sh "$check" "$tree" >"$tree/out"
expect "$?" 1 "an unregistered reset was let through"
for want in "src/render/Blur.h declares the static reset Blur::ResetCount, which no" \
            "src/ui/Button.h declares the static reset Button::ResetStatics, which no" \
            "src/world/Waa.h declares the static reset Request::Reset, which no"; do
  grep -qF "$want" "$tree/out"
  expect "$?" 0 "no line says: $want"
done
expect "$(wc -l <"$tree/out")" 3 "only the three unregistered resets are named: $(cat "$tree/out")"
exit $fail
