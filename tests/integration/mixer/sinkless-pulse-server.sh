#!/usr/bin/env bash
# Starts or stops a private PulseAudio server that has no sink at all, for
# the tests of a machine whose sound server offers no output.
#   sinkless-pulse-server.sh start DIR | stop DIR
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?runtime directory}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
pidfile="$dir/pid"
socket="$dir/native"

stop() {
    if [[ -f $pidfile ]]; then
        pid=$(cat "$pidfile")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        rm -f "$pidfile"
    fi
}

case $cmd in
start)
    stop
    rm -f "$socket"
    export XDG_RUNTIME_DIR="$dir" HOME="$dir" PULSE_RUNTIME_PATH="$dir"
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=no --log-target=file:"$dir/log" \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
        >/dev/null 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
        if PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then exit 0; fi
        sleep 0.1
    done
    echo "sinkless-pulse-server: the server did not start; see $dir/log" >&2
    stop
    exit 1
    ;;
stop) stop ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
