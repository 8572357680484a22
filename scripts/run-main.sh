#!/usr/bin/env bash
# Installs, builds the release tree and runs the main job: the print host
# installs the driver into a fresh machine root and prints the sample
# document as an application prints it, through a printer device context:
# the user-interface module's document events and the graphics module's
# entry points.
set -euo pipefail
# A step that fails ends the script, naming the step.
trap 'echo "run-main.sh: failed (exit $?): $BASH_COMMAND" >&2' ERR
usage="usage: bash scripts/run-main.sh [DIR]"
case "${1:-}" in
  -h | --help) printf '%s\ninstalls, builds the release tree and prints the sample document into the machine root DIR\n(default build/release/machine)\n' "$usage"; exit 0 ;;
  -*) printf 'run-main.sh: unknown option "%s"\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if (($# > 1)); then printf 'run-main.sh: one argument, not "%s" too\n%s\n' "$2" "$usage" >&2; exit 2; fi
# A machine root given is a folder of the caller's working folder.
given_root="${1:+$(realpath -m "$1")}"
# A folder install will refuse is said before the build, as install says it.
if [[ -n $given_root && -L ${1%/} ]]; then
  printf 'run-main.sh: %s is a link (a link is not followed)\n' "$1" >&2; exit 2
fi
if [[ -n $given_root && -e $given_root && ! -d $given_root ]]; then
  printf 'run-main.sh: %s exists and is not a folder\n' "$given_root" >&2; exit 2
fi
if [[ -n $given_root && -d $given_root && ! -e $given_root/.prnhost-machine && -n "$(ls -A "$given_root")" ]]; then
  printf 'run-main.sh: %s is not empty and is no machine root made by prnhost install; give a new or empty folder\n' "$given_root" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
root="${given_root:-build/release/machine}"
# The default root of a build from before install marked its roots.
if [[ $# -eq 0 && -d "$root" && ! -e "$root/.prnhost-machine" ]]; then rm -rf "$root"; fi
build/release/bin/prnhost install --root "$root" --trace
build/release/bin/prnhost print --root "$root" tools/prnhost/scripts/document.txt
echo "machine root: $root"
