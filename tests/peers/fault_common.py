"""What the two fault-injecting servers share: tags, recordings, files, growth.

A test puts a tag of its own in every address, /t/TAG/..., so that tests
running side by side keep their recordings and their state apart. A tag is
1 to 64 characters of A-Z a-z 0-9 . _ -; requests without one (or with a bad
one) share the tag "_".

Recordings: STATE/records/TAG.log holds every request (HTTP) or command line
(FTP) received under that tag, exactly as received, each as
    "#record CONNECTION LENGTH\n" + LENGTH raw bytes + "\n"
where CONNECTION numbers the connections (control connections for FTP) in
the order the server accepted them.

Growth: a file under a "grows" scenario is served LENGTH + 1000 * G bytes
long, G being the number written in STATE/control/TAG.grow (0 when absent).
"""
import os
import re
import threading

TAG_RE = re.compile(rb"^[A-Za-z0-9._-]{1,64}$")
NO_TAG = "_"


def valid_tag(raw):
    return raw.decode("ascii") if TAG_RE.match(raw) else NO_TAG


def split_tag(segments):
    """([b"t", b"TAG", rest...]) -> ("TAG", [rest...]); otherwise ("_", segments)."""
    if len(segments) >= 2 and segments[0] == b"t" and TAG_RE.match(segments[1]):
        return segments[1].decode("ascii"), segments[2:]
    return NO_TAG, segments


class Recorder:
    def __init__(self, state_dir):
        self.dir = os.path.join(state_dir, "records")
        os.makedirs(self.dir, exist_ok=True)
        self.lock = threading.Lock()
        self.connections = 0

    def next_connection(self):
        with self.lock:
            self.connections += 1
            return self.connections

    def record(self, tag, connection, raw):
        entry = b"#record %d %d\n" % (connection, len(raw)) + raw + b"\n"
        with self.lock:
            with open(os.path.join(self.dir, tag + ".log"), "ab") as f:
                f.write(entry)


class Files:
    """The served files of DATA; names are paths below it, never outside."""

    def __init__(self, data_dir, state_dir):
        self.data = os.path.realpath(data_dir)
        self.control = os.path.join(state_dir, "control")
        os.makedirs(self.control, exist_ok=True)

    def path(self, segments):
        if not segments or any(s in (b"", b".", b"..") or b"\0" in s for s in segments):
            return None
        path = os.path.realpath(os.path.join(self.data.encode(), *segments))
        if not path.startswith(self.data.encode() + b"/") or not os.path.isfile(path):
            return None
        return path

    def read(self, segments):
        path = self.path(segments)
        if path is None:
            return None
        with open(path, "rb") as f:
            return f.read()

    def names(self):
        return sorted(n for n in os.listdir(self.data) if os.path.isfile(os.path.join(self.data, n)))

    def growth(self, tag):
        try:
            with open(os.path.join(self.control, tag + ".grow")) as f:
                return max(0, int(f.read().strip() or 0))
        except (OSError, ValueError):
            return 0


def grown(body, steps):
    """The file after STEPS growths: its bytes plus 1000 * STEPS bytes more."""
    extra = bytes((i * 7 + steps) & 0xFF for i in range(1000 * steps))
    return body + extra


class Counter:
    """Counts per key, for faults that hit only the first request."""

    def __init__(self):
        self.lock = threading.Lock()
        self.counts = {}

    def next(self, key):
        with self.lock:
            n = self.counts.get(key, 0)
            self.counts[key] = n + 1
            return n
