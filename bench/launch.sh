#!/bin/sh
# Round trip of running a program from the menus: choosing an item that runs `true` until the
# root menu is fully drawn again, through tavrun with pacing (the default) and without, beside
# shell loops that start `dialog --menu` or `whiptail --menu`, are answered, run the same `true`
# and start the dialog again. Each is driven through a pseudo-terminal of 80 x 25 whose far side
# (this script) answers the programs' queries as a terminal does: once as tmux (which repeats
# one-byte glyphs only) and once as libvterm or xterm (which repeat any glyph). Prints the time
# and the bytes of a round trip (medians) and the ratios.
#   sh bench/launch.sh BUILD_DIR
build=${1:-build/release}
bin=$(cd "$build/bin" 2>/dev/null && pwd)
rounds=${ROUNDS:-40}

if [ -z "$bin" ] || [ ! -x "$bin/tavrun" ]; then echo "launch bench: build first"; exit 0; fi
if ! command -v python3 >/dev/null 2>&1; then echo "launch bench: needs python3 (skipped)"; exit 0; fi
for peer in dialog whiptail; do
    if ! command -v $peer >/dev/null 2>&1; then echo "launch bench: needs $peer (make bench-deps) (skipped)"; exit 0; fi
done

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
BAR = "\u25ba".encode()  # the selection bar's pointer, drawn when the menu is complete
SYNC_END = b"\x1b[?2026l"

def spawn(argv):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color")
        for name in ("TAVPC_FD", "COLORTERM", "TAVPC"):
            env.pop(name, None)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd

class Terminal:
    def __init__(self, repeats_any):
        # The column the cursor reaches after a light shade and a repeat of it.
        self.column = b"3" if repeats_any else b"2"
    def answer(self, fd, data):
        if b"\x1b[c" in data or b"\x1b[0c" in data:
            os.write(fd, b"\x1b[?62;22c")
        if b"\x1b[6n" in data:
            os.write(fd, b"\x1b[25;" + self.column + b"R")

def read_until(fd, term, markers, timeout=10.0):
    # Reads until every marker has been seen, in order; returns the bytes read, or None.
    seen = b""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.5)
        if not r:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return None
        term.answer(fd, data)
        seen += data
        at = 0
        for m in markers:
            at = seen.find(m, at)
            if at < 0:
                break
            at += len(m)
        else:
            return seen
    return None

def drain(fd, term, quiet=0.1):
    data = b""
    while select.select([fd], [], [], quiet)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        term.answer(fd, chunk)
        data += chunk
    return data

def median(values):
    values = sorted(values)
    return values[len(values) // 2]

def measure(argv, term, ready, before, key, done):
    pid, fd = spawn(argv)
    if read_until(fd, term, ready) is None:
        print("  did not start:", " ".join(argv))
        return None
    time.sleep(0.3)
    drain(fd, term)
    times, sizes = [], []
    for _ in range(rounds):
        if before:
            os.write(fd, before)
            read_until(fd, term, [SYNC_END])
            drain(fd, term, 0.05)
        start = time.monotonic()
        os.write(fd, key)
        got = read_until(fd, term, done)
        if got is None:
            print("  a round did not come back")
            return None
        times.append(time.monotonic() - start)
        got += drain(fd, term, 0.05)
        sizes.append(len(got))
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return median(times) * 1000, median(sizes)

results = {}
for name, repeats_any in (("as tmux answers (repeats one-byte glyphs only)", False),
                          ("as libvterm and xterm answer (repeat any glyph)", True)):
    term = Terminal(repeats_any)
    row = {}
    for pace in ("on", "off"):
        # The bar is moved to the second entry first, so that the menus' return shows in the frame
        # that puts it back on the first (a program that prints nothing changes nothing else).
        row[pace] = measure([tavrun, "--pace=" + pace, "--drive", "D=" + work, "--menus", work + "/MENUS"],
                            term, [b"Dos"], b"\x1b[B", b"\x1bOP", [BAR, SYNC_END])
    for peer in ("dialog", "whiptail"):
        loop = ("while :; do %s --menu Bench 12 40 2 1 'Run true' 2 Other 2>/dev/null && '%s'; done"
                % (peer, truth))
        row[peer] = measure(["sh", "-c", loop], term, [b"Cancel"], None, b"\r", [b"Cancel"])
    results[name] = row

for name, row in results.items():
    print(name)
    print("  %-34s %10s %10s" % ("", "ms", "bytes"))
    for label, key in (("tavrun, pacing on (the default)", "on"), ("tavrun, pace=off", "off"),
                       ("dialog --menu shell loop", "dialog"), ("whiptail --menu shell loop", "whiptail")):
        if row[key]:
            print("  %-34s %10.1f %10d" % (label, row[key][0], row[key][1]))
    if row["on"] and row["off"] and row["dialog"]:
        grow = (136 + 230 + 348 + 490 + 518) * 0.064
        print("  pacing on / (grow effect %.1f + 5 ms): %.2f; pace=off / dialog: %.2f ms, %.2f bytes;"
              % (grow, row["on"][0] / (grow + 5), row["off"][0] / row["dialog"][0], row["off"][1] / row["dialog"][1]))
        print("  pacing on / dialog: %.2f bytes" % (row["on"][1] / row["dialog"][1]))
print("goals: a round trip no more bytes than the dialog shell loop; the return to the menus no longer than the")
print("grow effect + 5 ms")
PY
