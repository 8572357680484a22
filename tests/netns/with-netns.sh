#!/usr/bin/env bash
# with-netns.sh AGENTS -- CMD ...
#
# Runs CMD inside network namespaces of its own, with SNMP agents on hosts
# of its own: the test network 10.231.0.0/24 on the bridge br0 (this side
# 10.231.0.1), one namespace per agent N at 10.231.0.N. Nothing leaves the
# namespaces, nothing is written under /run, and whatever ends the run
# (CMD's end, a time-out, a signal) the kernel ends every agent with it.
# Process 1 of the run's process namespace stays in an empty network
# namespace of its own, apart from the test network.
#
# AGENTS: "snmpd" (Debian's snmpd as A2 to A5) or "responders" (ppagent as
# B2 to B11). CMD sees DRV_TEST_NETNS (its network namespace, which the SNMP
# core requires before it sends) and DRV_TEST_AGENTS (the agents' addresses).
#
# Environment: DRV_NETNS_BIN, the folder of ppagent, snmpprobe and the SNMP
# core (default: beside CMD); DRV_NETNS_WORK, the folder for the agents'
# files (default: ./netns-work; removed after a passing run unless
# DRV_NETNS_KEEP=1). Exits with CMD's code; 77 when namespaces cannot be
# made (1 under CI=true, where that is a failure).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

local_skip() {
  echo "with-netns: $*" >&2
  if [[ ${CI:-} == true ]]; then exit 1; fi
  exit 77
}

if [[ -z ${WITH_NETNS_INSIDE:-} ]]; then
  [[ $# -ge 3 && $2 == -- ]] || { echo "usage: with-netns.sh AGENTS -- CMD ..." >&2; exit 2; }
  command -v unshare >/dev/null && command -v nsenter >/dev/null && command -v ip >/dev/null ||
    local_skip "unshare, nsenter and ip are needed"
  export WITH_NETNS_OUTER=$(readlink /proc/self/ns/net)
  export WITH_NETNS_INSIDE=1
  flags=(--net --mount --pid --fork --kill-child --mount-proc --propagation private)
  if [[ $(id -u) != 0 ]]; then flags+=(--map-root-user); fi
  # A probe first, so a refusal is told apart from a failing command.
  unshare "${flags[@]}" true 2>/dev/null || local_skip "unshare ${flags[*]} is refused here"
  exec unshare "${flags[@]}" bash "$0" "$@"
fi

# ------------------------------------------------------------ process 1
# Process 1 of the new process namespace keeps a network namespace of its
# own, with nothing in it: the SNMP core never sends from the namespace of
# process 1, and the test network lives in a second one, made here.
if [[ ${WITH_NETNS_INSIDE} == 1 ]]; then
  export WITH_NETNS_FIRST=$(readlink /proc/self/ns/net)
  export WITH_NETNS_INSIDE=2
  status=0
  unshare --net bash "$0" "$@" || status=$?
  exit "$status"
fi

# ------------------------------------------------------------ inside
agents=$1
shift 2
own=$(readlink /proc/self/ns/net)
[[ -n $own && $own != "${WITH_NETNS_OUTER:-}" && $own != "${WITH_NETNS_FIRST:-}" ]] ||
  { echo "with-netns: still in the outer network namespace" >&2; exit 1; }
links=$(ip -o link | awk -F': ' '{print $2}')
[[ $links == lo ]] || { echo "with-netns: the new namespace holds more than lo: $links" >&2; exit 1; }

bin=${DRV_NETNS_BIN:-$(cd "$(dirname "$1")" && pwd)}
base=${DRV_NETNS_WORK:-$PWD/netns-work}
mkdir -p "$base"
work=$(mktemp -d "$base/run-XXXXXX")

ip link set lo up
ip link add br0 type bridge
ip addr add 10.231.0.1/24 dev br0
ip link set br0 up
# The limited broadcast leaves through the bridge only.
ip route add default dev br0

# local_host N [SECOND]: a namespace for host N (held by a sleeping
# process), its veth pair on the bridge, and its address(es).
declare -A holder
local_host() {
  local n=$1 second=${2:-}
  unshare --net sleep infinity &
  holder[$n]=$!
  local tries=0
  while [[ $(readlink /proc/${holder[$n]}/ns/net 2>/dev/null) == "$own" || -z $(readlink /proc/${holder[$n]}/ns/net 2>/dev/null) ]]; do
    ((++tries <= 50)) || { echo "with-netns: host $n has no namespace" >&2; exit 1; }
    sleep 0.02
  done
  ip link add "vh$n" type veth peer name "va$n"
  ip link set "va$n" netns "${holder[$n]}"
  ip link set "vh$n" master br0 up
  nsenter -t "${holder[$n]}" -n ip link set lo up
  nsenter -t "${holder[$n]}" -n ip addr add "10.231.0.$n/24" dev "va$n"
  if [[ -n $second ]]; then nsenter -t "${holder[$n]}" -n ip addr add "$second/24" dev "va$n"; fi
  nsenter -t "${holder[$n]}" -n ip link set "va$n" up
}

# local_snmpd N CONF: Debian's snmpd on host N with the configuration
# tests/netns/snmpd/CONF, whose @PPAGENT@, @FIXTURES@ and @WORK@ name the
# responder, the fixtures and this run's folder.
local_snmpd() {
  local n=$1 conf=$2
  command -v snmpd >/dev/null || { echo "with-netns: snmpd is not installed (scripts/setup.sh)" >&2; exit 1; }
  local_host "$n"
  mkdir -p "$work/a$n"
  sed -e "s|@PPAGENT@|$bin/ppagent|g" -e "s|@FIXTURES@|$here/fixtures|g" -e "s|@WORK@|$work|g" \
    "$here/snmpd/$conf" >"$work/a$n.conf"
  nsenter -t "${holder[$n]}" -n env SNMP_PERSISTENT_DIR="$work/a$n" MIBS= \
    snmpd -f -C -c "$work/a$n.conf" -Lf "$work/a$n.log" -p "$work/a$n.pid" \
    -I -hr_system,hrh_storage,hr_device,hr_other,hr_proc,hr_network,hr_print,hr_disk,hr_partition,hrh_filesys,hrSWRunTable,hrSWInstalledTable,hrSWRunPerfTable \
    </dev/null >>"$work/a$n.out" 2>&1 &
}

# local_responder N FIXTURE [ppagent options]: our own agent on host N.
local_responder() {
  local n=$1 fixture=$2
  shift 2
  local second=
  if [[ ${1:-} == --second ]]; then second=$2; fi
  local_host "$n" "$second"
  nsenter -t "${holder[$n]}" -n "$bin/ppagent" --udp "$here/fixtures/$fixture" --address "10.231.0.$n" \
    --log "$work/b$n.log" "$@" </dev/null >>"$work/b$n.out" 2>&1 &
}

probe_community=()
case $agents in
  snmpd)
    local_snmpd 2 a2.conf
    local_snmpd 3 a3.conf
    local_snmpd 4 a4.conf
    local_snmpd 5 a5.conf
    hosts=(2 3 4 5)
    communities=(public public public private)
    ;;
  responders)
    local_responder 2 b2.txt
    local_responder 3 b3.txt
    local_responder 4 b4.txt
    local_responder 5 b2.txt --community private
    local_responder 6 b2.txt --fault request-id
    local_responder 7 b2.txt --second 10.231.0.17 --fault second-address
    local_responder 8 b2.txt --fault source-port
    local_responder 9 b-printer.txt --fault garbage
    local_responder 10 b-printer.txt --fault truncated
    local_responder 11 b-printer.txt --fault late --delay 4000
    local_responder 12 b-part.txt --fault unicast-only
    hosts=(2 3 4 5)  # the faulty ones cannot be probed
    communities=(public public public private)
    ;;
  *)
    echo "with-netns: unknown agents $agents" >&2
    exit 2
    ;;
esac

export DRV_TEST_NETNS=$own
addresses=()
for n in "${!holder[@]}"; do addresses+=("10.231.0.$n"); done
export DRV_TEST_AGENTS="${addresses[*]}"
export DRV_NETNS_RUN=$work

# Each agent answers sysName before the command runs: at most 50 tries of 100 ms.
mkdir -p "$work/probe"
for i in "${!hosts[@]}"; do
  n=${hosts[$i]}
  ok=0
  for ((try = 0; try < 50; ++try)); do
    if DRV_MACHINE_ROOT="$work/probe" "$bin/snmpprobe" "10.231.0.$n" "${communities[$i]}" >/dev/null 2>&1; then
      ok=1
      break
    fi
    sleep 0.1
  done
  if [[ $ok != 1 ]]; then
    echo "with-netns: agent 10.231.0.$n does not answer; its files are in $work" >&2
    exit 1
  fi
done

status=0
"$@" || status=$?
# A passing run leaves nothing; a failing one keeps the agents' files.
if [[ $status == 0 && ${DRV_NETNS_KEEP:-} != 1 ]]; then rm -rf "$work"; fi
exit $status
