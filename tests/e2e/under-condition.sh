#!/usr/bin/env bash
# Runs a command, typically the tests, as on a machine unlike this one: as it is, slowed to
# a quarter of one CPU by a CFS quota on a cgroup of its own, or with every core kept busy
# by stress-ng. The usage below says what each condition does.
set -uo pipefail

usage() {
    cat <<'USAGE'
usage: tests/e2e/under-condition.sh quiet|slow|busy COMMAND [ARGUMENT...]

Runs COMMAND in the current folder, in one condition:
  quiet  as this machine is
  slow   COMMAND and every process it starts held together to a quarter of one CPU: a CFS
         quota of 25 ms in every 100 ms on a cgroup of their own (cgroup v1 or v2, as
         root; elsewhere through systemd-run, where systemd runs). The cgroup is removed
         afterwards, with whatever COMMAND left running in it.
  busy   two CPU-bound processes of stress-ng beside COMMAND on every CPU it may use
         (2 x nproc, at the normal priority), started before it and ended after it.

Exits with COMMAND's status, after one line on stderr with the condition, the wall time
and the status; with 125, COMMAND not run, when the condition cannot be made. busy needs
stress-ng: as root it is installed if missing; otherwise the apt-get line to run is shown.

  e.g.  CI=true bash tests/e2e/under-condition.sh busy bash .ci/run
        bash tests/e2e/under-condition.sh slow ctest --preset release -R e2e_window_widening
USAGE
}

case ${1:-} in
    -h|--help) usage; exit 0 ;;
    quiet|slow|busy) [ $# -ge 2 ] ;;
    *) false ;;
esac || { echo "usage: tests/e2e/under-condition.sh quiet|slow|busy COMMAND [ARGUMENT...]   (--help says more)" >&2; exit 2; }
condition=$1
shift
top=$(cd "$(dirname "$0")/../.." && pwd)

# A quarter of one CPU: the quota and the period, in microseconds.
QUOTA=25000
PERIOD=100000

cgroup=        # slow: the cgroup made for the command, removed at the end
launcher=()    # slow without a cgroup of our own: systemd-run, which makes one
stress=        # busy: stress-ng's process, whose workers it ends when it ends
child=         # the command
why=           # why the last step of making the condition failed

# The cpu controller's hierarchy as "v2 MOUNT" or "v1 MOUNT", from the mount table: a
# cgroup v2 mount whose root offers the controller, or else the cgroup v1 mount of it (a
# machine with both has the controller in one of them only).
cpu_hierarchy() {
    local device mount type options rest
    while read -r device mount type options rest; do
        if [ "$type" = cgroup2 ] && grep -qw cpu "$mount/cgroup.controllers" 2>/dev/null; then
            echo "v2 $mount"
            return
        fi
    done </proc/mounts
    while read -r device mount type options rest; do
        case $type,$options, in
            cgroup,*,cpu,*) echo "v1 $mount"; return ;;
        esac
    done </proc/mounts
}

# VALUE FILE: VALUE written to FILE, or false with the reason in $why.
write() {
    local error
    error=$( { printf '%s\n' "$1" >"$2"; } 2>&1 ) && return 0
    why="cannot write $1 to $2: ${error##*: }"
    return 1
}

# Makes $cgroup at the hierarchy's root with the quota, or false with the reason in $why.
make_cgroup() {
    local version root error
    read -r version root < <(cpu_hierarchy)
    if [ -z "${root:-}" ]; then
        why="no cgroup hierarchy with the cpu controller is mounted (/proc/mounts)"
        return 1
    fi
    if [ "$version" = v2 ] && ! grep -qw cpu "$root/cgroup.subtree_control"; then
        write +cpu "$root/cgroup.subtree_control" || return 1
    fi
    if ! error=$(mkdir "$root/tembrel-slow.$$" 2>&1); then
        why=$error
        return 1
    fi
    cgroup=$root/tembrel-slow.$$
    if [ "$version" = v2 ]; then
        write "$QUOTA $PERIOD" "$cgroup/cpu.max" && return 0
    else
        write "$PERIOD" "$cgroup/cpu.cfs_period_us" && write "$QUOTA" "$cgroup/cpu.cfs_quota_us" && return 0
    fi
    remove_cgroup
    return 1
}

# What the command left running in its cgroup ends with it, as systemd ends a unit's
# processes; then the cgroup, empty, can go.
remove_cgroup() {
    local left tries
    for tries in {1..100}; do
        left=$(cat "$cgroup/cgroup.procs" 2>/dev/null)
        [ -z "$left" ] && break
        kill -KILL $left 2>/dev/null
        sleep 0.1
    done
    rmdir "$cgroup" || echo "under-condition: could not remove the cgroup $cgroup; still in it: $left" >&2
    cgroup=
}

# Starts stress-ng's workers and returns once they all run. Each ends with stress-ng, and
# stress-ng with this script, also when it is killed (the parent's death signal).
start_stress() {
    local workers=$1 running tries
    setpriv --pdeathsig TERM stress-ng --cpu "$workers" --timeout 0 --quiet </dev/null &
    stress=$!
    for tries in {1..300}; do
        running=$(pgrep -c -P "$stress")
        [ "$running" -ge "$workers" ] && return 0
        kill -0 "$stress" 2>/dev/null || break
        sleep 0.1
    done
    why="stress-ng started $running of its $workers workers"
    return 1
}

stop_stress() {
    kill -TERM "$stress" 2>/dev/null
    wait "$stress"
    stress=
}

finish() {
    [ -n "$cgroup" ] && remove_cgroup
    [ -n "$stress" ] && stop_stress
}
trap finish EXIT

# A signal for this script goes on to the command, which ends as it will; before the
# command runs it ends the script. Ctrl+C reaches the command itself.
on_signal() { # NAME NUMBER
    [ -n "$child" ] || exit $((128 + $2))
    [ "$1" = INT ] || kill -s "$1" "$child" 2>/dev/null
}
trap 'on_signal TERM 15' TERM
trap 'on_signal HUP 1' HUP
trap 'on_signal INT 2' INT

case $condition in
    quiet) described="quiet (as this machine is)" ;;
    slow)
        if make_cgroup; then
            described="slow (a quarter of one CPU, cgroup $cgroup)"
        elif [ -d /run/systemd/system ]; then
            echo "under-condition: slow: $why; through systemd-run instead" >&2
            launcher=(systemd-run --scope --quiet --collect -p CPUQuota=25% --)
            [ "$(id -u)" -eq 0 ] || launcher=(systemd-run --user "${launcher[@]:1}")
            described="slow (a quarter of one CPU, systemd-run's scope)"
        else
            echo "under-condition: slow: $why. Run it as root, or where systemd runs (systemd-run -p CPUQuota=25%)." >&2
            exit 125
        fi ;;
    busy)
        . "$top/tools/packages.sh"
        install_missing_packages "${busy_machine_packages[@]}"
        workers=$((2 * $(nproc)))
        start_stress "$workers" || { echo "under-condition: busy: $why" >&2; exit 125; }
        described="busy ($workers stress-ng workers, 2 for each CPU)" ;;
esac

started=${EPOCHREALTIME/[.,]/}
# Asynchronous, so that the traps above run while it runs; with this script's input, and
# hearing Ctrl+C, as in the foreground. Its processes join the cgroup with it.
(
    if [ -n "$cgroup" ]; then
        write "$BASHPID" "$cgroup/cgroup.procs" || { echo "under-condition: slow: $why" >&2; exit 125; }
    fi
    exec "${launcher[@]}" "$@"
) <&0 &
child=$!
# wait returns early when a trap ran; -p names the process only when the command ended.
while unset finished; wait -n -p finished "$child"; status=$?; [ -z "${finished:-}" ]; do :; done
elapsed=$((${EPOCHREALTIME/[.,]/} - started))

if [ -n "$stress" ] && ! kill -0 "$stress" 2>/dev/null; then
    echo "under-condition: stress-ng ended before the command did: the machine was not busy all along" >&2
fi
finish
printf 'under-condition: %s: %d.%02d s, status %d\n' "$described" $((elapsed / 1000000)) \
    $((elapsed % 1000000 / 10000)) "$status" >&2
exit "$status"
