#!/usr/bin/env python3
"""How long a whole frame takes to reach the display through a port on another machine, against
a port of this machine: `morvane send --pattern checker` from its start to the frame's last byte
at the far end of a pseudo-terminal, directly and through Debian's ser2net on loopback
(rfc2217:// and socket://). Median of several runs each, and the ratio to the local port.
Run: bench/netport_frame.py build/morvane [runs]"""

import os
import pty
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import tty

W, H = 240, 128
FRAME = 2 + H * (W + 1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def one_frame(program, port, master):
    received = 0
    start = time.monotonic()
    send = subprocess.Popen([program, "send", "--port", port, "--pattern", "checker", "--quiet"])
    deadline = start + 60
    while received < FRAME and time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if ready:
            received += len(os.read(master, 65536))
    took = time.monotonic() - start
    if send.wait(timeout=60) != 0 or received < FRAME:
        sys.exit(f"the frame to {port} did not arrive whole ({received} of {FRAME} bytes)")
    return took


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not shutil.which("ser2net"):
        sys.exit("ser2net is not installed")
    lines = {}
    for name in ("local", "rfc2217", "socket"):
        master, slave = pty.openpty()
        tty.setraw(slave)
        lines[name] = (master, slave, os.ttyname(slave))
    ports = {"rfc2217": free_port(), "socket": free_port()}
    work = tempfile.mkdtemp()
    config = os.path.join(work, "ser2net.yaml")
    with open(config, "w") as f:
        f.write(f"""connection: &a
  accepter: telnet(rfc2217),tcp,127.0.0.1,{ports['rfc2217']}
  connector: serialdev,{lines['rfc2217'][2]},115200n81,local
  options:
    mdns: false
connection: &b
  accepter: tcp,127.0.0.1,{ports['socket']}
  connector: serialdev,{lines['socket'][2]},115200n81,local
  options:
    mdns: false
""")
    server = subprocess.Popen(["ser2net", "-n", "-c", config, "-P", os.path.join(work, "pid")],
                              stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)  # ser2net says nothing when it listens
        targets = {"local": lines["local"][2],
                   "rfc2217": f"rfc2217://127.0.0.1:{ports['rfc2217']}",
                   "socket": f"socket://127.0.0.1:{ports['socket']}"}
        times = {name: [one_frame(program, port, lines[name][0]) for _ in range(runs)]
                 for name, port in targets.items()}
    finally:
        server.kill()
    local = statistics.median(times["local"])
    for name, values in times.items():
        median = statistics.median(values)
        print(f"{name:8} median {median * 1000:7.1f} ms (min {min(values) * 1000:.1f}, "
              f"max {max(values) * 1000:.1f})  ratio to local {median / local:.2f}")


main()
