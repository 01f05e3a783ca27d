#!/usr/bin/env bash
# Starts or stops a private PipeWire with its PulseAudio service and a null
# sink, as today's desktops run it: a session bus of its own, pipewire, the
# wireplumber session manager (which remembers and restores stream volumes)
# and pipewire-pulse.
#   pipewire-server.sh start DIR   prints the PULSE_SERVER address on success
#   pipewire-server.sh stop DIR
# Everything lives in DIR (runtime directory, state, sockets); each process is
# started and stopped by its pid. DIR/native is the PulseAudio socket, as with
# pulse-server.sh.
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?runtime directory}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
socket="$dir/native"
pids="$dir/pids"

source "$(dirname "$0")/processes.sh"

stop() {
    [[ -f $pids ]] || return 0
    # Last started first: the PulseAudio service, the session manager,
    # pipewire, then the bus.
    # One pid a line, split on purpose.
    end_processes $(tac "$pids")
    rm -f "$pids"
}

started() { echo "$1" >>"$pids"; }

case $cmd in
start)
    stop
    rm -rf "$dir/pulse" "$socket" "$dir/state"
    mkdir -p "$dir/state" "$dir/config"
    chmod 700 "$dir"
    export XDG_RUNTIME_DIR="$dir" HOME="$dir" XDG_STATE_HOME="$dir/state" \
        XDG_CONFIG_HOME="$dir/config" PIPEWIRE_RUNTIME_DIR="$dir"
    unset PULSE_SERVER PIPEWIRE_REMOTE
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    export DBUS_SESSION_BUS_ADDRESS
    started "$(sed -n 2p <<<"$bus")"
    pipewire >"$dir/pipewire.log" 2>&1 &
    started $!
    for _ in $(seq 50); do [[ -S $dir/pipewire-0 ]] && break; sleep 0.1; done
    wireplumber >"$dir/wireplumber.log" 2>&1 &
    started $!
    pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
    started $!
    ln -sf "$dir/pulse/native" "$socket"
    export PULSE_SERVER="unix:$socket"
    for _ in $(seq 100); do
        if pactl info >/dev/null 2>&1; then
            pactl load-module module-null-sink sink_name=tunebrix_null \
                sink_properties=device.description=Tunebrix_Null >/dev/null
            # The session manager may take a moment to see the new sink.
            for _ in $(seq 50); do
                pactl set-default-sink tunebrix_null 2>/dev/null &&
                    [[ $(pactl get-default-sink) == tunebrix_null ]] && break
                sleep 0.1
            done
            echo "$PULSE_SERVER"
            exit 0
        fi
        sleep 0.1
    done
    echo "pipewire-server: the server did not start; see the logs in $dir" >&2
    stop
    exit 1
    ;;
stop)
    # A process that ended before it was asked to is why the tests failed.
    ended=0
    if [[ -f $pids ]]; then
        for pid in $(cat "$pids"); do running "$pid" || ended=1; done
    fi
    if ((ended)); then
        echo "pipewire-server: a process had ended before the stop; the logs end:" >&2
        tail -n 20 "$dir"/*.log >&2 || true
    fi
    stop
    exit "$ended"
    ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
