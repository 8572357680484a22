#!/usr/bin/env bash
# device-sheet-net.sh BIN: the device sheet's Get Information button of an
# installed machine, through prnhost sheet, against the faulty responders of
# with-netns.sh (run only inside it, with "responders"). The printer's port
# resolves to each agent in turn; each time the progress dialog runs until
# the SNMP core gives up, the search wizard that follows is cancelled, and
# the sheet closes with OK, within the core's time-outs and retries.
set -euo pipefail
bin=$1
[[ -n ${DRV_TEST_NETNS:-} ]] || { echo "device-sheet-net: runs only inside with-netns.sh" >&2; exit 77; }
work=${DRV_NETNS_RUN:?}/device-sheet
mkdir -p "$work"
cat >"$work/steps.txt" <<'STEPS'
tab "Device Options"
click 1749
expect dialog 0 {
  wait 16000
}
expect sheet "Search Printer" answer 0
ok
STEPS
status=0
# agent address, what the core logs of it
while read -r n line; do
  root=$work/m$n
  "$bin/prnhost" install --root "$root" >/dev/null
  printf '[Ports]\nFILE:=0,10.231.0.%s\n' "$n" >"$root/c/drv/portlib.ini"
  start=$SECONDS
  rc=0
  timeout 60 "$bin/prnhost" sheet --root "$root" --host device --script "$work/steps.txt" >"$work/out$n.txt" 2>&1 || rc=$?
  took=$((SECONDS - start))
  if [[ $rc != 0 ]] || ! grep -q "the sheet closed as the script said" "$work/out$n.txt" ||
    ! grep -qF "$line" "$root/log/pmcnet.log" || ((took > 40)); then
    echo "agent 10.231.0.$n: exit $rc after $took s" >&2
    grep -v "REG_\|Software" "$work/out$n.txt" >&2 || true
    cat "$root/log/pmcnet.log" >&2 || true
    status=1
  fi
done <<'AGENTS'
9 DROP 10.231.0.9:161 undecodable
10 DROP 10.231.0.10:161 undecodable
11 TIMEOUT 10.231.0.11:161 after 2 sends of 3000 ms
12 1.3.6.1.4.1.58817.8.64.4.2.1.7.2.19159104 null] code=104
30 TIMEOUT 10.231.0.30:161 after 2 sends of 3000 ms
AGENTS
exit $status
