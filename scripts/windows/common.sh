# What the Windows scripts share: their messages, the time each step took, Wine in a prefix of
# the build's own, and the count of the tests that passed. Sourced, from the project's root.

fail() {
  echo "test-windows: $*" >&2
  exit 1
}

# Each step's time, printed at the end.
step_times=()
step_name=""
step_started=0
step() {
  step_name=$1
  step_started=$SECONDS
  echo "test-windows: $step_name"
}
done_step() {
  local seconds=$((SECONDS - step_started))
  step_times+=("$(printf '%3d min %02d s  %s' $((seconds / 60)) $((seconds % 60)) "$step_name")")
}
print_times() {
  echo "test-windows: time taken:"
  printf '  %s\n' "${step_times[@]}"
}

# Wine with a prefix in `build` (a folder of the project's), the locales its tests run under,
# and no display. Leaves no Wine server of the prefix running when the script ends.
start_wine() {
  local build=$1
  wine=$(command -v wine64 || command -v wine || true)
  [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
  [ -n "$wine" ] || fail "Wine is not installed (package wine64): the Windows tests cannot run."

  # The locales under which Wine runs the tests, made here from the system's locale sources:
  # Wine takes the ANSI code page from the locale's name, but needs the locale itself to map
  # file names that are not ASCII.
  export LOCPATH="$PWD/$build/locale"
  local locale
  for locale in en_US ja_JP; do
    if [ ! -d "$LOCPATH/$locale.UTF-8" ]; then
      mkdir -p "$LOCPATH"
      localedef -i "$locale" -c -f UTF-8 "$LOCPATH/$locale.UTF-8" ||
        fail "cannot make the locale $locale.UTF-8 (package locales)"
    fi
  done

  export WINEPREFIX="$PWD/$build/wineprefix"
  export WINEDEBUG=-all
  # No offer to install Mono or Gecko, which would wait for an answer, and no menu entries of
  # the prefix's programs in the real home's desktop menus (winemenubuilder).
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  wineserver=$(dirname "$wine")/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

  # The first start makes the prefix, which takes some seconds.
  if ! LC_ALL=en_US.UTF-8 timeout 300 "$wine" wineboot --init >"$build/wineboot.log" 2>&1; then
    cat "$build/wineboot.log" >&2
    fail "Wine could not start ($wine wineboot --init failed); the Windows tests did not run."
  fi
  local status=0
  LC_ALL=en_US.UTF-8 timeout 60 "$wine" cmd /c exit 7 >/dev/null 2>&1 || status=$?
  [ "$status" = 7 ] || fail "Wine started, but cmd.exe under it does not run (status $status)."
}

# The folders of the DLLs that the whole program loads: Qt's, ICU's and the compiler's
# runtime. Wine finds them through WINEPATH, as Windows would through PATH.
windows_dll_folders() {
  local sdk=$1
  echo "$sdk/qt/bin"
  echo "$sdk/icu/bin"
  echo "$sdk/icu/lib"
  dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"
  dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)"
}
use_windows_dlls() {
  local folder path=""
  while read -r folder; do
    [ -d "$folder" ] && path="$path${path:+;}Z:${folder//\//\\}"
  done < <(windows_dll_folders "$1")
  export WINEPATH="$path"
}

# The tests that passed and were skipped in a ctest log of GoogleTest programs, added to the
# run's total.
passed_total=0
report_counts() {
  local what=$1 log=$2 passed skipped
  passed=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | awk '{s += $1} END {print s + 0}')
  skipped=$(sed -n 's/.*\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log" | awk '{s += $1} END {print s + 0}')
  passed_total=$((passed_total + passed))
  echo "test-windows: $what: $passed tests passed, $skipped skipped (the reasons are in $log)"
}
total_passed() {
  echo "$passed_total"
}
