#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and installs it on a fresh Debian root, made
# here with debootstrap from the Debian mirror this machine uses, as a user would install it:
# `apt-get install ./olvenar_*.deb`, without recommended packages, so that the package's own
# dependencies must do. Then it checks that `olvenar --version` runs without a display; that the
# desktop entry and the icons are where desktops look for them; that the program starts on a
# virtual X server (Xvfb, installed in the root for this) and shows its window; and that
# purging the package leaves none of its files behind. Takes a few minutes, most of it
# downloading; needs root (debootstrap, chroot, mounts) and Debian's mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
id=org.quendrell.Olvenar

say() { echo "package-test: [$((SECONDS - started)) s] $*"; }
fail() {
  echo "package-test: FAILED: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"

scripts/package.sh >/dev/null
deb="$(ls build-package/olvenar_*.deb)"
say "built $deb"

# The Debian mirror and the suites this machine uses, from its apt sources (one-line and
# deb822 formats alike), for the release it runs.
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
sources="$(
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) \([^ ]*\) \(.*\)$/\2 \3 \4/p'
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
        {
          types = uris = suites = comps = ""; enabled = "yes"
          for (i = 1; i <= NF; i++) {
            split($i, kv, ":[ \t]*")
            key = tolower(kv[1]); value = substr($i, length(kv[1]) + 2); sub(/^[ \t]*/, "", value)
            if (key == "types") types = value
            else if (key == "uris") uris = value
            else if (key == "suites") suites = value
            else if (key == "components") comps = value
            else if (key == "enabled") enabled = value
          }
          if (enabled != "no" && types ~ /(^| )deb( |$)/) {
            n = split(uris, u, " "); m = split(suites, s, " ")
            for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b], comps
          }
        }' "$file"
    done
  } | awk -v release="$codename" '$2 == release || index($2, release "-") == 1'
)"
mirror="$(awk -v release="$codename" '$2 == release { print $1; exit }' <<<"$sources")"
[ -n "$mirror" ] || fail "no Debian mirror for $codename in /etc/apt/sources.list{,.d}"

mkdir -p build-package/cache/debootstrap build-package/cache/apt
root="$(mktemp -d "$PWD/build-package/root.XXXXXX")"
pids=()
# The processes running inside the root: those started here, and whatever they started.
processes_in_root() {
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && basename "$(dirname "$link")"
  done
  true
}
cleanup() {
  for pid in "${pids[@]}" $(processes_in_root); do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for _ in $(seq 50); do [ -z "$(processes_in_root)" ] && break; sleep 0.1; done
  # Every mount inside the root, debootstrap's own included, the deepest first; a busy one is
  # let go of lazily, so that the root can go.
  for mount in $(awk -v inside="$root/" 'index($2, inside) == 1 { print $2 }' /proc/mounts | sort -r); do
    umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done
  if ! grep -q " $root/" /proc/mounts; then
    rm -rf --one-file-system "$root"
  else
    say "$root is still mounted; left in place" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
# A command inside the root, with a clean environment. An array rather than a function, so that
# a command started in the background is itself the process whose id $! gives.
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
in_root() { "${in_root[@]}" "$@"; }

say "making a fresh Debian $codename root from $mirror"
debootstrap --variant=minbase --cache-dir="$PWD/build-package/cache/debootstrap" \
  "$codename" "$root" "$mirror" >build-package/debootstrap.log 2>&1 ||
  { tail -n 20 build-package/debootstrap.log >&2; fail "debootstrap"; }
awk '{ print "deb " $1 " " $2 " " substr($0, index($0, $3)) }' <<<"$sources" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" && chmod +x "$root/usr/sbin/policy-rc.d"

# What the root needs to run a program: the processes, and a /dev of its own, thrown away at
# the end (the machine's own /dev is not lent to it).
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=755,size=8m olvenar-dev "$root/dev"
for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
  IFS=: read -r name major minor <<<"$node"
  mknod -m 666 "$root/dev/$name" c "$major" "$minor"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/shm" "$root/dev/pts"
mount -t tmpfs -o mode=1777 olvenar-shm "$root/dev/shm"

# Packages fetched by an earlier run on this machine are used again (nothing is kept in CI).
cp -n build-package/cache/apt/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
cp "$deb" "$root/tmp/"
# Downloads run as root: the root's own user for them cannot reach the copied archives.
in_root apt-get update -qq -o APT::Sandbox::User=root
say "apt-get install ./$(basename "$deb")"
in_root sh -c "cd /tmp && apt-get install -y -qq -o APT::Sandbox::User=root --no-install-recommends ./$(basename "$deb")" \
  >build-package/install.log 2>&1 || { tail -n 30 build-package/install.log >&2; fail "apt-get install"; }
# The tools of the checks below, apart from the package.
in_root apt-get install -y -qq -o APT::Sandbox::User=root --no-install-recommends xvfb xauth x11-utils >>build-package/install.log 2>&1 ||
  { tail -n 30 build-package/install.log >&2; fail "installing Xvfb in the root"; }
cp -n "$root"/var/cache/apt/archives/*.deb build-package/cache/apt/ 2>/dev/null || true

# 1. The version, with no display at all.
version="$(in_root olvenar --version)" || fail "olvenar --version failed"
[ "$version" = "olvenar (Olvenar) $(sed -n 's/.*kProgramVersion\[\] = "\(.*\)";/\1/p' ui/program/program_version.h)" ] ||
  fail "olvenar --version printed: $version"
say "olvenar --version: $version"

# 2. Where desktops look: the entry under $XDG_DATA_DIRS/applications, its program on PATH, its
# icon in the hicolor theme at every size, its file types.
entry="$root/usr/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry at /usr/share/applications/$id.desktop"
icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] ||
    fail "no icon $icon at ${size}x${size} in /usr/share/icons/hicolor"
done
[ "$(sed -n 's/^Exec=//p' "$entry")" = "olvenar %F" ] || fail "the entry's Exec is not 'olvenar %F'"
in_root sh -c 'command -v olvenar' >/dev/null || fail "olvenar is not on PATH"
grep -qx 'MimeType=text/plain;text/rtf;application/rtf;' "$entry" || fail "the entry's MimeType"
[ -f "$root/usr/share/man/man1/olvenar.1.gz" ] || fail "no manual page"
say "desktop entry, icons and manual page in place"

# 3. The window, on a virtual X server inside the root, opened with a file as a file manager
# hands it over.
mkdir -p "$root/tmp/home" "$root/tmp/run"
printf 'a text\n' >"$root/tmp/home/a text file.txt"
"${in_root[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/tmp/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$root/tmp/display" ] && break; sleep 0.2; done
display=":$(cat "$root/tmp/display")"
[ "$display" != ":" ] || fail "Xvfb did not start in the root"
"${in_root[@]}" DISPLAY="$display" HOME=/tmp/home TMPDIR=/tmp/run olvenar "/tmp/home/a text file.txt" \
  >build-package/program.log 2>&1 &
pids+=($!)
shown=""
for _ in $(seq 60); do
  if in_root DISPLAY="$display" xwininfo -root -tree 2>/dev/null |
    grep -q '"Olvenar Ver1.0 By K.Ostrade(Quendrell)"'; then
    shown=yes
    break
  fi
  sleep 0.5
done
[ -n "$shown" ] || { cat build-package/program.log >&2; fail "the window did not show on Xvfb"; }
kill "${pids[-1]}" && wait "${pids[-1]}" || fail "olvenar did not end cleanly when asked to"
say "the window showed on Xvfb"

# 4. Purging leaves none of the package's files: every file it brought is gone, so is every
# folder that no other package holds, and nothing new appears.
listing() { in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /run \
  -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune \
  -o -print | sort; }
owned="$(in_root dpkg -L olvenar)"
before="$(listing)"
in_root apt-get purge -y -qq olvenar >>build-package/install.log 2>&1 || fail "apt-get purge"
after="$(listing)"
appeared="$(comm -13 <(echo "$before") <(echo "$after"))"
[ -z "$appeared" ] || fail "purging made files: $appeared"
left=()
while read -r path; do
  [ -n "$path" ] && [ "$path" != "/." ] || continue
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then
    [ -d "$root$path" ] && in_root dpkg -S "$path" >/dev/null 2>&1 && continue
    left+=("$path")
  fi
done <<<"$owned"
[ ${#left[@]} -eq 0 ] || fail "purging left: ${left[*]}"
say "purging left nothing behind"

say "passed"
