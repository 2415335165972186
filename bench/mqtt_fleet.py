#!/usr/bin/env python3
"""A fleet on one machine: a broker (Debian's mosquitto on a free loopback port), N services
(`morvane serve --mqtt`, 20 by default), each owning a pseudo-terminal read here as a display
reads it, and one text published to PREFIX/all/text. Measured from the moment the publish is
written to the broker's socket: until every display has its complete frame (the fleet), and
until the first byte on one display (the latency), median over the rounds. The ratio is to the
frame's nominal time at the sender's pace (65,000 dots a second: 472.6 ms for 240 x 128).
Run: bench/mqtt_fleet.py build/morvane [services] [rounds]"""

import os
import pty
import re
import select
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import tty

W, H = 240, 128
FRAME = 2 + H * (W + 1)
NOMINAL_MS = W * H / 65000 * 1000


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def mqtt_string(text):
    data = text.encode()
    return struct.pack("!H", len(data)) + data


def mqtt_packet(kind, body):
    length, encoded = len(body), b""
    while True:
        digit, length = length % 128, length // 128
        encoded += bytes([digit | (0x80 if length else 0)])
        if not length:
            return bytes([kind]) + encoded + body


def publisher(port):
    """A connected MQTT 3.1.1 client of its own, so that a publish is one write."""
    client = socket.create_connection(("127.0.0.1", port))
    client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    client.sendall(mqtt_packet(0x10, mqtt_string("MQTT") + bytes([4, 2, 0, 60])
                               + mqtt_string("fleet-bench")))
    if client.recv(4)[:1] != b"\x20":
        raise SystemExit("the broker did not take the publisher")
    return client


def wait_for(process, pattern, deadline):
    log = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stderr], [], [], 0.1)
        if ready:
            log += os.read(process.stderr.fileno(), 4096)
            if re.search(pattern, log):
                return
    raise SystemExit(f"a service did not say {pattern!r}: {log.decode(errors='replace')}")


def round_of(client, masters, text):
    """Publishes text to every display; seconds to the first byte on the first display, and
    until the last display has its whole frame."""
    got = {m: 0 for m in masters}
    first, done = None, {}
    payload = text.encode()
    start = time.monotonic()
    client.sendall(mqtt_packet(0x30, mqtt_string("bench/all/text") + payload))
    while len(done) < len(masters):
        left = start + 60 - time.monotonic()
        if left <= 0:
            raise SystemExit(f"timed out: {len(done)} of {len(masters)} displays had the frame")
        ready, _, _ = select.select([m for m in masters if m not in done], [], [], left)
        now = time.monotonic()
        for m in ready:
            got[m] += len(os.read(m, 65536))
            if m == masters[0] and first is None:
                first = now - start
            if got[m] >= FRAME:
                done[m] = now - start
    return first, max(done.values())


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    port = free_port()
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o700)
        config = os.path.join(folder, "mosquitto.conf")
        with open(config, "w") as out:
            out.write(f"listener {port} 127.0.0.1\nallow_anonymous true\n")
        broker = subprocess.Popen(["/usr/sbin/mosquitto", "-c", config],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        services, masters = [], []
        try:
            deadline = time.monotonic() + 10
            while True:  # ready once it takes a connection
                try:
                    socket.create_connection(("127.0.0.1", port)).close()
                    break
                except OSError:
                    if time.monotonic() > deadline:
                        raise SystemExit("the broker did not start")
                    time.sleep(0.05)
            environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)
            for i in range(count):
                master, slave = pty.openpty()
                tty.setraw(master)
                masters.append(master)
                services.append(subprocess.Popen(
                    [program, "serve", "--port", os.ttyname(slave), "--mqtt",
                     f"127.0.0.1:{port}", "--mqtt-prefix", "bench", "--name", f"d{i:02}", "-q"],
                    env=environment, stderr=subprocess.PIPE))
            for service in services:
                wait_for(service, rb"MQTT: connected", time.monotonic() + 60)
            client = publisher(port)
            firsts, fleets = [], []
            for r in range(rounds):
                first, fleet = round_of(client, masters, f"Round {r}: all well")
                firsts.append(first * 1000)
                fleets.append(fleet * 1000)
        finally:
            for service in services:
                service.terminate()
            for service in services:
                service.wait()
            broker.terminate()
            broker.wait()
    fleet = statistics.median(fleets)
    print(f"{count} services, {rounds} rounds, one publish to bench/all/text:")
    print(f"every display's frame complete: median {fleet:.0f} ms (min {min(fleets):.0f}, "
          f"max {max(fleets):.0f}), {fleet / NOMINAL_MS:.2f} of the frame's nominal "
          f"{NOMINAL_MS:.1f} ms")
    print(f"publish to the first byte on one display: median {statistics.median(firsts):.1f} ms "
          f"(min {min(firsts):.1f}, max {max(firsts):.1f})")


if __name__ == "__main__":
    main()
