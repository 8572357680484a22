#!/usr/bin/env bash
# Installs what the build and the tests need, from the distribution's packages.
set -euo pipefail
# A step that fails ends the script, naming the step.
trap 'echo "setup.sh: failed (exit $?): $BASH_COMMAND" >&2' ERR
usage="usage: bash scripts/setup.sh"
case "${1:-}" in
  -h | --help) printf '%s\ninstalls the Debian packages the build and the tests need (as root), none already installed\n' "$usage"; exit 0 ;;
  -*) printf 'setup.sh: unknown option "%s"\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if (($#)); then printf 'setup.sh: takes no arguments, not "%s"\n%s\n' "$1" "$usage" >&2; exit 2; fi
need=(cmake ninja-build g++ g++-multilib libgtest-dev libgmock-dev googletest libbenchmark-dev libcups2-dev clang
  libclang-rt-14-dev icc-profiles-free colord-data liblcms2-utils snmpd iproute2 util-linux libpng-dev
  libfreetype-dev fonts-liberation2 fonts-wqy-microhei)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # snmpd is a peer of the network tests only: no agent may start on the
  # host while it installs, so the service start is refused for the install.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod 755 "$policy"
    own_policy=1
  fi
  trap '[[ $own_policy == 1 ]] && rm -f "$policy"' EXIT
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
else
  echo "setup.sh: the ${#need[@]} packages the build and the tests need are installed"
fi
