#!/bin/sh
# The speaker on a sound server beside paplay, in the same run: a PulseAudio daemon of our own
# (private runtime directory, no system or user configuration, a null sink), and speaker_probe,
# which runs each sound as a program of its own (its player started by its first sound) and
# counts every process of the run, beside paplay playing what the monitor heard of the same sound:
#  - the delay from a tone's port write to its first sound on the server's monitor: the first tone
#    of a run, one after a second of silence, one while the stream is open;
#  - the processor time of sound effect 2 and of a 10 s tone, ours and paplay's in turn (ROUNDS
#    times, 3 unless set), and of a run that makes no sound.
# Usage: sh bench/speaker.sh BUILD_DIR [TRIALS]. Never fails the build: problems are printed and
# skipped.

BUILD=${1:-build/release}
TRIALS=${2:-15}
BUILD_ABS=$(cd "$BUILD" 2>/dev/null && pwd)
PROBE="$BUILD_ABS/bench/speaker_probe"
PLAYER_DIR="${PLAYER_DIR:-$BUILD_ABS/bin}"

if [ ! -x "$PROBE" ] || [ ! -x "$PLAYER_DIR/tavsound" ]; then
    echo "speaker: speaker_probe or tavsound not built (libpulse-dev missing?); skipped"
    exit 0
fi
for tool in pulseaudio pactl paplay; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "speaker: $tool missing (Debian packages pulseaudio, pulseaudio-utils); skipped"
        exit 0
    fi
done

WORK=$(mktemp -d)
DAEMON=
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [ -n "$DAEMON" ]; then kill "$DAEMON" 2>/dev/null; wait "$DAEMON" 2>/dev/null; fi
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

mkdir -m 700 "$WORK/run" "$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home" PULSE_SERVER="unix:$WORK/run/pulse/native"
unset PULSE_SINK
pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$WORK/run/pulse/native" \
    -L "module-null-sink sink_name=tavbench rate=48000 channels=1" >"$WORK/daemon.log" 2>&1 &
DAEMON=$!
i=0
until pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$DAEMON" 2>/dev/null; then
        echo "speaker: the PulseAudio daemon did not start; skipped"
        exit 0
    fi
    sleep 0.1
done
pactl set-default-sink tavbench >/dev/null 2>&1

TAVPC=pace=off "$PROBE" "$PLAYER_DIR" tavbench.monitor "$WORK" "$TRIALS" "${ROUNDS:-3}" </dev/null ||
    echo "speaker: the probe failed"
exit 0
