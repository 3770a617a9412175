#!/usr/bin/env bash
# Fails when a source includes a header of a floor above its own, or of a part beside it that it
# may not use (docs/ARCHITECTURE.md): core/ uses only core/; formats/ only formats/ and the
# result type of core/; platform/ nothing of ui/; in ui/, the text view, the folder pane, the
# messages and the small shared widgets know nothing of the main window, nor of each other;
# each feature of the main window uses what every feature sees of it (ui/window) and the
# features it is built with, never the window itself; the program's own parts (its command
# line, Qt's translations) know nothing of the windows.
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
check ui/widgets '^(ui/widgets/|core/|formats/|platform/)'
check ui/window '^(ui/window/|ui/text_view/|ui/widgets/|core/|formats/|platform/)'
# A feature: what every feature sees, the shared parts, and the features named.
feature() {
  local folder=$1 others=${2:-}
  check "ui/$folder" "^(ui/($folder|window|widgets|messages|text_view|folder_pane${others:+|$others})/|core/|formats/|platform/)"
}
feature command_history
feature panes
feature input panes
feature script 'panes|input'
feature exchange
feature run exchange
feature chain 'panes|run'
feature save 'panes|run|exchange'
feature find
feature help program
feature view
feature diff run
feature live run
feature recovery exchange
check ui/main_window '^(ui/|core/|formats/|platform/)'
check ui/program '^(ui/program/|core/|formats/|platform/)'

[ $status -eq 0 ] && echo "every floor uses only the floors below it"
exit $status
