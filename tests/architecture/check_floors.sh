#!/usr/bin/env bash
# Fails when a source includes a header of a floor above its own, or of a part beside it that it
# may not use (docs/ARCHITECTURE.md): core/ uses only core/; formats/ only formats/ and the
# result type of core/; platform/ nothing of ui/; in ui/, the text view, the folder pane, the
# messages and the command history know nothing of the main window, nor of each other; the
# program's own parts (its command line, Qt's translations) know nothing of the windows.
set -euo pipefail
root="${1:-$(dirname "$0")/../..}"
cd "$root"

status=0
# check FOLDER ALLOWED-REGEX: every project include in FOLDER must match ALLOWED-REGEX.
check() {
  local folder=$1 allowed=$2
  while IFS= read -r hit; do
    local file=${hit%%:*} header
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:}")
    # Headers beside the file (a target's private ones, named without a folder) are its own.
    [[ $header != */* ]] && continue
    if ! [[ $header =~ $allowed ]]; then
      echo "$file includes $header, which $folder may not use"
      status=1
    fi
  done < <(grep -rHE '^\s*#include "' "$folder" --include='*.h' --include='*.cpp' || true)
}

check core '^core/'
check formats '^(formats/|core/result/)'
check platform '^(platform/|formats/|core/)'
check ui/text_view '^(ui/text_view/|core/|formats/|platform/)'
check ui/folder_pane '^(ui/folder_pane/|core/|formats/|platform/)'
check ui/messages '^(ui/messages/|core/)'
check ui/command_history '^(ui/command_history/|core/|formats/|platform/)'
check ui/main_window '^(ui/|core/|formats/|platform/)'
check ui/program '^(ui/program/|core/|formats/|platform/)'

[ $status -eq 0 ] && echo "every floor uses only the floors below it"
exit $status
