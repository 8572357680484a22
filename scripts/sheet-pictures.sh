#!/usr/bin/env bash
# Draws, for a person to look at, every page of the sample printer's sheets
# in the three hosts (application, Printing Preferences, Printer
# Properties), the sub-dialogs and sub-sheets their buttons open, and the
# same under the right-to-left form of the resource module; then the states
# of the document sheet its defaults do not show (every pages per sheet in
# both orientations, each paper, poster and booklet, several favourites,
# each tray and media, the colour adjusted per colour, each row of the
# details list). The pictures go under OUT (default
# build/ci/pictures/prnhost), a folder per host:
#   OUT/<host>/<template id>-<page title>.png, OUT/<host>/dialogs/...,
#   OUT/<host>/states/<state>/...
# Needs the ci tree built (cmake --build --preset ci).
set -Eeuo pipefail
# A step that fails ends the script, naming the step.
trap 'echo "sheet-pictures.sh: failed (exit $?): $BASH_COMMAND" >&2' ERR
usage="usage: bash scripts/sheet-pictures.sh [OUT]"
case "${1:-}" in
  -h | --help) printf '%s\ndraws every page and dialog of the sample printer'\''s sheets under OUT\n(default build/ci/pictures/prnhost)\n' "$usage"; exit 0 ;;
  -*) printf 'sheet-pictures.sh: unknown option "%s"\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if (($# > 1)); then printf 'sheet-pictures.sh: one argument, not "%s" too\n%s\n' "$2" "$usage" >&2; exit 2; fi
repo="$(cd "$(dirname "$0")/.." && pwd)"
bin="$repo/build/ci/bin"
out="$(realpath -m "${1:-$repo/build/ci/pictures/prnhost}")"
scripts="$repo/tools/prnhost/scripts"
[ -x "$bin/prnhost" ] || { echo "build the ci tree first: $bin/prnhost is missing" >&2; exit 2; }
status=0
# draw NAME HOST STEPS [RESOURCE MODULE]
draw() {
  local name=$1 host=$2 steps=$3 module=${4:-}
  local machine="$out/.machines/$name" dir="$out/$name"
  rm -rf "$dir"
  mkdir -p "$dir" "$out/.machines"
  "$bin/prnhost" install --root "$machine" >/dev/null
  if [ -n "$module" ]; then cp "$bin/$module" "$machine/c/drv/texbank.rsb"; fi
  if ! "$bin/prnhost" sheet --root "$machine" --host "$host" --png "$dir" >"$dir/pages.txt" 2>&1; then
    echo "$name: the pages' run failed, see $dir/pages.txt"; status=1
  fi
  if ! (cd "$dir" && "$bin/prnhost" sheet --root "$machine" --host "$host" --script "$steps" >"$dir/dialogs.txt" 2>&1); then
    echo "$name: the dialogs' run failed, see $dir/dialogs.txt"; status=1
  fi
  echo "$name: $(find "$dir" -name '*.png' | wc -l) pictures in $dir"
}
# states NAME HOST STEPS [RESOURCE MODULE]: the states of STEPS, each into
# its folder under OUT/NAME/states, on a machine of their own.
states() {
  local name=$1 host=$2 steps=$3 module=${4:-}
  local machine="$out/.machines/$name-states" dir="$out/$name/states"
  rm -rf "$dir"
  mkdir -p "$dir" "$out/.machines"
  "$bin/prnhost" install --root "$machine" >/dev/null
  if [ -n "$module" ]; then cp "$bin/$module" "$machine/c/drv/texbank.rsb"; fi
  if ! (cd "$dir" && "$bin/prnhost" sheet --root "$machine" --host "$host" --script "$steps" >"$dir/states.txt" 2>&1); then
    echo "$name: the states' run failed, see $dir/states.txt"; status=1
  fi
  echo "$name states: $(find "$dir" -name '*.png' | wc -l) pictures in $dir"
}
draw app app "$scripts/pictures-document.txt"
draw prefs prefs "$scripts/pictures-document.txt"
draw device device "$scripts/pictures-device.txt"
draw app-rtl app "$scripts/pictures-document.txt" texbank-rtl.rsb
draw device-rtl device "$scripts/pictures-device.txt" texbank-rtl.rsb
states app app "$scripts/pictures-document-states.txt"
states app-rtl app "$scripts/pictures-document-states.txt" texbank-rtl.rsb
rm -rf "$out/.machines"
exit $status
