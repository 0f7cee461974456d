"""A small client of the language server for the tests: it starts the
server, frames messages, and reads answers and notifications with a time
limit, so that a server that hangs fails the test instead of blocking it."""

import json
import os
import select
import subprocess
import time


class Client:
    def __init__(self, server, timeout=60, cwd=None):
        self.proc = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd)
        self.timeout = timeout
        self.buf = b""
        self.next_id = 0
        self.notes = []  # notifications read while waiting for an answer

    # ---- writing ----
    def raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request(self, method, params=None):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params or {}})
        return self.next_id

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params or {}})

    # ---- reading ----
    def _fill(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no answer from the server in %d s" % self.timeout)
        ready, _, _ = select.select([self.proc.stdout], [], [], left)
        if not ready:
            raise TimeoutError("no answer from the server in %d s" % self.timeout)
        chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
        if not chunk:
            raise EOFError("the server closed its output")
        self.buf += chunk

    def read(self):
        deadline = time.monotonic() + self.timeout
        while b"\r\n\r\n" not in self.buf:
            self._fill(deadline)
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        length = None
        for line in head.split(b"\r\n"):
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        assert length is not None, "a header without Content-Length: %r" % head
        while len(self.buf) < length:
            self._fill(deadline)
        body, self.buf = self.buf[:length], self.buf[length:]
        return json.loads(body)

    def answer(self, id):
        """The answer to request id; notifications on the way are kept."""
        while True:
            m = self.read()
            if "method" not in m and m.get("id") == id:
                return m
            if "method" in m:
                self.notes.append(m)
            else:
                raise AssertionError("an answer to another request: %r" % m)

    def call(self, method, params=None):
        return self.answer(self.request(method, params))

    def note(self, method):
        """The next notification of method, from those kept or read."""
        for i, m in enumerate(self.notes):
            if m.get("method") == method:
                return self.notes.pop(i)
        while True:
            m = self.read()
            if m.get("method") == method:
                return m
            self.notes.append(m)

    def wait(self):
        try:
            return self.proc.wait(self.timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()

    def rss_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0
