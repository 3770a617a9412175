#!/usr/bin/env bash
# What `cmake --install` puts on a desktop, installed into a scratch root: exactly the program,
# the desktop entry, the metainfo, the icons at every size and the manual page; the desktop
# entry and the metainfo pass the desktop's own validators; the manual page tells the options.
#   check_installed_files.sh <build folder>
set -euo pipefail
build="$1"
id=org.quendrell.Olvenar
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

expected=(
  usr/bin/olvenar
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/man/man1/olvenar.1.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
# Nothing more and nothing less: no test program or library slips into the package.
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$stage" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the expected ones (above: < expected, > installed)"

for size in 16 24 32 48 64 128 256; do
  icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || continue
  file -b "$icon" | grep -q "PNG image data, $size x $size," ||
    fail "the icon for ${size}x${size} is $(file -b "$icon")"
done

desktop-file-validate "$stage/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=olvenar %F' "$stage/usr/share/applications/$id.desktop" || fail "Exec is not 'olvenar %F'"
grep -qx "Icon=$id" "$stage/usr/share/applications/$id.desktop" || fail "Icon is not $id"
appstreamcli validate --no-net "$stage/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

manual="$(zcat "$stage/usr/share/man/man1/olvenar.1.gz")"
for piece in '.SH NAME' 'olvenar \- workbench for text-filter scripts' '\-\-version' '\-\-help' \
  '.SH FILES' 'settings.sqlite3'; do
  grep -qF -- "$piece" <<<"$manual" || fail "the manual page lacks: $piece"
done

[ "$failed" = 0 ] && echo "installed files: ${#expected[@]} as expected, validated"
exit "$failed"
