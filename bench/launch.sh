#!/bin/sh
# Round trip of running a program from the menus: choosing an item that runs `true` until the
# root menu is fully drawn again (tavrun, pacing off), beside a shell loop that starts
# `dialog --menu`, is answered, runs the same `true` program and starts dialog again. Both are
# driven through a pseudo-terminal of 80 x 25; a round ends when the menu's last line is drawn.
# Prints both and the ratio.
#   sh bench/launch.sh BUILD_DIR
build=${1:-build/release}
bin=$(cd "$build/bin" 2>/dev/null && pwd)
rounds=${ROUNDS:-40}

if [ -z "$bin" ] || [ ! -x "$bin/tavrun" ]; then echo "launch bench: build first"; exit 0; fi
if ! command -v python3 >/dev/null 2>&1; then echo "launch bench: needs python3 (skipped)"; exit 0; fi
if ! command -v dialog >/dev/null 2>&1; then echo "launch bench: needs dialog (make bench-deps) (skipped)"; exit 0; fi

work=$(mktemp -d /tmp/tav-launch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/BIN" "$work/MENUS"
# The program `true`, not the shell's built-in of that name.
truth=
for dir in $(echo "$PATH" | tr ':' ' ') /usr/bin /bin; do
    if [ -x "$dir/true" ]; then truth=$dir/true; break; fi
done
ln -s "$truth" "$work/BIN/TRUE"
printf '%s\r\n' "Bench" 'Run true||D:\BIN\TRUE|' 'Other||D:\BIN\TRUE|' > "$work/MENUS/TAVREN.TMU"

python3 - "$bin/tavrun" "$work" "$rounds" "$truth" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time

tavrun, work, rounds, truth = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]

def spawn(argv):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color")
        env.pop("TAVPC_FD", None)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

def answer_queries(fd, data):
    # Stand in for a terminal: answer device-attribute and cursor-position queries.
    if b"\x1b[c" in data or b"\x1b[0c" in data:
        os.write(fd, b"\x1b[?62;22c")
    if b"\x1b[6n" in data:
        os.write(fd, b"\x1b[25;1R")
    if b"\x1b[?u" in data:
        pass  # no kitty keyboard protocol here

def read_until(fd, marker, timeout=10.0):
    seen = b""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.5)
        if not r:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        answer_queries(fd, data)
        seen += data
        if marker in seen:
            return True
    return False

def measure(argv, marker, key):
    pid, fd = spawn(argv)
    if not read_until(fd, marker):
        print("  did not start:", " ".join(argv))
        return None
    time.sleep(0.2)
    # Drain whatever is left of the first frame.
    while select.select([fd], [], [], 0.05)[0]:
        answer_queries(fd, os.read(fd, 65536))
    start = time.monotonic()
    for _ in range(rounds):
        os.write(fd, key)
        if not read_until(fd, marker):
            print("  a round did not come back")
            return None
    elapsed = (time.monotonic() - start) / rounds
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed

tav = measure([tavrun, "--pace=off", "--drive", "D=" + work, "--menus", work + "/MENUS"], b"it to Dos", b"\x1bOP")
loop = "while :; do dialog --menu Bench 12 40 2 1 'Run true' 2 Other 2>/dev/null && '%s'; done" % truth
dia = measure(["sh", "-c", loop], b"Cancel", b"\r")
if tav:
    print("tavrun: item running true to the root menu again: %.1f ms per round trip" % (tav * 1000))
if dia:
    print("dialog --menu loop, answered and started again:   %.1f ms per round trip" % (dia * 1000))
if tav and dia:
    print("ratio tavrun / dialog: %.2f (below 1 is faster)" % (tav / dia))
PY
