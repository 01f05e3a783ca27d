#!/usr/bin/env bash
# Starts or stops a private PulseAudio server with a null sink, for tests.
#   pulse-server.sh start DIR [--no-sink] [--shared-memory]
#                                  prints the PULSE_SERVER address on success
#   pulse-server.sh stop DIR
# Like a desktop's server, it remembers each program's stream volume and gives
# it to the program's next stream (module-stream-restore). With --no-sink
# the server offers no output at all, as a machine without sound devices.
# Sound travels over the socket unless --shared-memory is given: PulseAudio
# 16 aborts (memblock.c, stat_remove) when a block a player handed over in
# shared memory is still queued for a recorder of the sink's monitor (parec
# in the tests) as the player goes; with the data copied there is nothing
# shared to outlive. Programs see no difference; the playback benchmark
# keeps shared memory, as a desktop's server has it.
# The server lives in DIR (its runtime directory and socket); nothing of the
# user's own sound setup is touched. It runs at normal priority: run as root,
# PulseAudio would make its sink thread real-time under a 200 ms CPU limit,
# and the kernel kills it outright when a loaded (or paused) machine lets the
# thread run past that limit in one stretch.
# With TUNEBRIX_SOUND_SERVER=pipewire the server is PipeWire's PulseAudio
# service instead (pipewire-server.sh); a server without sinks is always
# PulseAudio, as PipeWire's service offers a placeholder sink of its own.
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?runtime directory}
here=$(dirname "$0")
sink=("--load=module-null-sink sink_name=tunebrix_null sink_properties=device.description=Tunebrix_Null")
disable_shm=yes
for option in "${@:3}"; do
    case $option in
    --no-sink) sink=() ;;
    --shared-memory) disable_shm=no ;;
    *) echo "pulse-server: unknown option $option" >&2; exit 2 ;;
    esac
done
if [[ $cmd == start && ${TUNEBRIX_SOUND_SERVER:-pulseaudio} == pipewire && ${#sink[@]} -gt 0 ]]; then
    exec "$here/pipewire-server.sh" start "$dir"
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
pidfile="$dir/pid"
socket="$dir/native"

source "$here/processes.sh"

stop() {
    if [[ -f $pidfile ]]; then
        end_processes "$(cat "$pidfile")"
        rm -f "$pidfile"
    fi
}

case $cmd in
start)
    stop
    rm -f "$socket"
    # Each start is a fresh server: no stream volume a run before left behind.
    rm -rf "$dir/.config/pulse"
    export XDG_RUNTIME_DIR="$dir" HOME="$dir" PULSE_RUNTIME_PATH="$dir"
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit \
        --realtime=no --high-priority=no --use-pid-file=no --log-target=file:"$dir/log" \
        --disable-shm="$disable_shm" \
        "${sink[@]}" \
        --load=module-stream-restore \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
        >"$dir/stderr" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
        if PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then
            ((${#sink[@]})) && PULSE_SERVER="unix:$socket" pactl set-default-sink tunebrix_null
            echo "unix:$socket"
            exit 0
        fi
        sleep 0.1
    done
    echo "pulse-server: the server did not start; see $dir/log" >&2
    stop
    exit 1
    ;;
stop)
    # A server that ended before it was asked to is why its tests failed.
    if [[ -f $pidfile ]] && ! running "$(cat "$pidfile")"; then
        echo "pulse-server: the server had ended before the stop; its log and output end:" >&2
        tail -n 20 "$dir/log" "$dir/stderr" >&2 || true
        rm -f "$pidfile"
        "$here/pipewire-server.sh" stop "$dir"
        exit 1
    fi
    stop
    "$here/pipewire-server.sh" stop "$dir"
    ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
