#!/usr/bin/env python3
"""New clients' wait beside slow and idle ones.

Opens 3,000 idle connections and 100 that send one header line every 2 s
(never finishing their request head), then, for --seconds, connects a new
client every 20 ms and times its get_datetime.py from connect to the whole
answer. Prints "served N of N new clients, p50 X ms, p99 Y ms, worst Z ms".

  slow-clients.py --port PORT [--host 127.0.0.1] [--seconds 5] [--idle 3000] [--slow 100]
"""
import argparse
import socket
import threading
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--seconds", type=float, default=5)
    ap.add_argument("--idle", type=int, default=3000)
    ap.add_argument("--slow", type=int, default=100)
    args = ap.parse_args()
    addr = (args.host, args.port)

    idle = [socket.create_connection(addr) for _ in range(args.idle)]
    slow = [socket.create_connection(addr) for _ in range(args.slow)]
    for s in slow:
        s.sendall(b"GET /get_datetime.py HTTP/1.1\r\nHost: x\r\n")
    stop = threading.Event()

    def trickle():
        n = 0
        while not stop.wait(2.0):
            n += 1
            for s in slow:
                try:
                    s.sendall(b"X-Slow-%d: 1\r\n" % n)
                except OSError:
                    pass  # the server gave up on it: that is allowed

    t = threading.Thread(target=trickle, daemon=True)
    t.start()
    time.sleep(0.5)

    waits = []
    failed = 0
    end = time.time() + args.seconds
    request = b"GET /get_datetime.py HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
    while time.time() < end:
        start = time.perf_counter()
        try:
            c = socket.create_connection(addr, timeout=5)
            c.sendall(request)
            data = b""
            while True:
                chunk = c.recv(65536)
                if not chunk:
                    break
                data += chunk
            c.close()
            if data.startswith(b"HTTP/1.1 200"):
                waits.append((time.perf_counter() - start) * 1000)
            else:
                failed += 1
        except OSError:
            failed += 1
        time.sleep(0.02)
    stop.set()
    for s in idle + slow:
        s.close()
    waits.sort()
    n = len(waits) + failed
    if not waits:
        print(f"served 0 of {n} new clients")
        return
    p = lambda q: waits[min(len(waits) - 1, int(q * len(waits)))]
    print(f"served {len(waits)} of {n} new clients, p50 {p(0.5):.2f} ms, p99 {p(0.99):.2f} ms, worst {waits[-1]:.2f} ms")


if __name__ == "__main__":
    main()
