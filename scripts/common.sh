# Shared set-up for ./test, ./run and ./bench: install what is missing, configure, build.
# Sourced, not run.

ARM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the demonstration need.
ARM_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libosmesa6-dev libglu1-mesa-dev libx11-dev libxext-dev
  googletest libgtest-dev
  xvfb xdotool openbox x11-utils libpng-dev valgrind
)

arm_missing_packages() {
  local p missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

# Installs the missing packages when run as root; otherwise names, on one
# line, the commands that install them on a fresh machine.
arm_install() {
  local missing
  missing=$(arm_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || return 1
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >/dev/null || return 1
  else
    echo "missing packages; as root run: apt-get update && apt-get install -y --no-install-recommends $missing"
    return 1
  fi
}

# arm_quote TEXT: TEXT in single quotes, as a shell reads it back.
arm_quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# arm_check_build_folder: whether this user can write everything under
# build/. A run as root leaves files there that nobody else may replace; this
# says on one line how to give them back.
arm_check_build_folder() {
  local build="$ARM_ROOT/build"
  [ -e "$build" ] || return 0
  [ -z "$(find "$build" ! -writable -print -quit 2>/dev/null)" ] && return 0
  local user group
  user=$(id -un 2>/dev/null) || user=$(id -u)
  group=$(id -gn 2>/dev/null) || group=$(id -g)
  echo "build/ holds files that $user cannot write (left by a run as root?); as root run: chown -R $user:$group $(arm_quote "$build")"
  return 1
}

# arm_give_back_build: after a run as root in a clone that belongs to someone
# else, gives build/ to the clone's owner, so that their next run can write it.
arm_give_back_build() {
  [ "$(id -u)" -eq 0 ] && [ -d "$ARM_ROOT/build" ] || return 0
  local owner
  owner=$(stat -c '%u:%g' "$ARM_ROOT") || return 0
  [ "${owner%%:*}" = 0 ] && return 0
  chown -R -h "$owner" "$ARM_ROOT/build"
}

# arm_build DIR [-D options...] [-- targets...]: configures and builds into DIR.
arm_build() {
  local dir=$1; shift
  local opts=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  targets=("$@")
  arm_check_build_folder || return 1
  mkdir -p "$(dirname "$dir")" || return 1
  # Configured every time: a test folder that appeared since is added only then.
  cmake -S "$ARM_ROOT" -B "$dir" -G Ninja "${opts[@]}" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  local t=()
  [ ${#targets[@]} -gt 0 ] && t=(--target "${targets[@]}")
  cmake --build "$dir" "${t[@]}" -- -j"$(nproc)" >"$dir.build.log" 2>&1 \
    || { grep -v '^\[' "$dir.build.log" | tail -n 60; return 1; }
  grep -i 'warning' "$dir.build.log" | head -n 20
  return 0
}

# arm_sanitizer_value TEXT: TEXT as the value of a sanitizer option. The
# sanitizers end a bare value at a space, comma or colon, and take a value in
# double or single quotes as it stands.
arm_sanitizer_value() {
  case $1 in
    *\"*\'* | *\'*\"*)
      echo "a sanitizer option cannot hold both kinds of quote: $1" >&2
      return 1 ;;
    *\"*) printf "'%s'" "$1" ;;
    *) printf '"%s"' "$1" ;;
  esac
}

# arm_sanitized_tests DIR [ctest options...]: builds into DIR with the
# sanitizers and runs the unit and integration tiers there. The reports go to
# files, so that one from a process whose status nobody reads (a child of a
# test) fails the run too. Leaks kept on purpose are named in tests/lsan.supp.
arm_sanitized_tests() {
  local dir=$1; shift
  arm_build "$dir" -DARM_SANITIZE=ON || { echo "sanitizer build failed"; return 1; }
  local reports="$ARM_ROOT/$dir/sanitizer-reports" log supp
  rm -rf "$reports" && mkdir -p "$reports" || return 1
  log=$(arm_sanitizer_value "$reports/report") || return 1
  supp=$(arm_sanitizer_value "$ARM_ROOT/tests/lsan.supp") || return 1
  local rc=0
  (
    cd "$dir" || exit 1
    export ASAN_OPTIONS="log_path=$log:detect_leaks=1:abort_on_error=0"
    export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
    export UBSAN_OPTIONS="log_path=$log:print_stacktrace=1:halt_on_error=1"
    ctest --output-on-failure -j"$(nproc)" --timeout 300 -L 'unit|integration' "$@"
  ) || rc=1
  if compgen -G "$reports/report*" >/dev/null; then
    echo "sanitizer reports:"
    cat "$reports"/report*
    rc=1
  fi
  return $rc
}
