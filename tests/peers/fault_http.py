"""A fault-injecting HTTP server for the tests, on Python's standard library.

usage: /usr/bin/python3 fault_http.py DATA STATE PORT FTP_PORT USER PASSWORD

Serves the files of DATA on 127.0.0.1:PORT, one request per connection (every
reply ends with Connection: close). Every request is recorded, raw, under its
tag (see fault_common.py: STATE/records/TAG.log), so a test can check the
request line, the header order and where credentials went. A request target
in absolute form (GET http://host:port/path ..., also ftp://) is served from
its path: pointed at as a proxy, the server records what a proxy would get.

Addresses: [/t/TAG]/plain/NAME or [/t/TAG]/fault/SCENARIO/.../NAME, where
NAME is a file of DATA (sub/nested.bin included). "A proper reply" honours
"Range: bytes=S-" or "bytes=S-E" with a 206 and Content-Range, a 416 past the
end, a 200 without Range; both carry Accept-Ranges: bytes. An empty file gets
a 200 of length 0.

  /                          an HTML page (200, text/html)
  plain/NAME                 a proper reply
  plain/                     an HTML page (a directory)
  fault/no-range/NAME        ignores Range: 200 with the whole file, no Accept-Ranges
  fault/fake-ranges/NAME     Accept-Ranges: bytes, but a 200 with the whole file
  fault/accept-ranges-none/NAME  Accept-Ranges: none; 200 with the whole file
  fault/split-header/NAME    a proper reply whose header arrives in four pieces
                             0.2 s apart (inside the status line, mid-header,
                             between the last CR LF CR and LF)
  fault/interim-100/NAME     "100 Continue" and "102 Processing" (with a header
                             line) first, then a proper reply
  fault/chunked/NAME         200, Transfer-Encoding: chunked, no length, Range
                             ignored; chunks of 1, 10, 4096, 65536... bytes,
                             one with an extension, hex digits of both cases,
                             then a trailer line
  fault/zero-length/NAME     200 with Content-Length: 0 and Accept-Ranges, whatever NAME
  fault/no-length/NAME       HTTP/1.0 200 without length: the body ends at close
  fault/lf-only/NAME         a proper reply whose header lines end in LF alone
  fault/redirect-loop/NAME   302 to itself, forever
  fault/redirect-count/N/NAME  302 to redirect-count/N-1/NAME; at 0 a proper reply
  fault/redirect-status/CODE/NAME  status CODE with Location: /t/TAG/plain/NAME
  fault/location/VARIANT/NAME  302 with a Location of VARIANT, written here for an
                             address under /t/TAG (without a tag, "/t/TAG" drops out):
      relative        ../../../plain/NAME (one more ../ per folder in NAME), which
                      resolves to /t/TAG/plain/NAME
      path            /t/TAG/plain/NAME
      absolute        http://127.0.0.1:PORT/t/TAG/plain/NAME
      protocol-relative  //127.0.0.1:PORT/t/TAG/plain/NAME
      other-host      http://localhost:PORT/t/TAG/plain/NAME (this server under
                      another host name: credentials must not follow)
      ftp             ftp://127.0.0.1:FTP_PORT/t/TAG/normal/NAME (the fault FTP server,
                      which records whether a login followed)
      root            /
      slash           /t/TAG/plain/   (no file name at the end)
      query           /t/TAG/plain/NAME?from=redirect
      empty           an empty Location value
      none            no Location header at all
      file            file:///etc/passwd
      blank-before-colon  "Location : /t/TAG/plain/NAME" (a blank before the colon)
      on-200          not a redirect: a proper reply carrying Location: /t/TAG/plain/NAME
  fault/disposition/VARIANT/NAME  a proper reply with Content-Disposition (DISPOSITIONS below)
  fault/grows/NAME           a proper reply of the file grown by the tag's growth
                             (fault_common.py): the test sets it between starts
  fault/grows-each/NAME      each request of the tag for NAME sees 1000 bytes more
  fault/stall/NAME           the tag's first request for NAME: the header and half
                             the body, then silence (until the client leaves, at
                             most 120 s); later ones proper replies
  fault/stall-always/NAME    every request stalls so
  fault/drop/NAME            the tag's first request for NAME: the header and half
                             the body, then the connection closes; later ones proper
  fault/drop-always/NAME     every request drops so
  fault/html-retry/NAME      the tag's first request for NAME: the header of a proper
                             reply and 1000 bytes, then the connection closes; the first
                             request from a byte in the file's first quarter (a part 0
                             retry) then gets a 200 text/html page; the rest proper
  fault/trickle/NAME         the header of a reply, a byte every 0.2 s, and no more
  fault/later/VARIANT/NAME   a proper reply to a request from byte 0 (or without Range);
                             every request from a later byte fails: VARIANT 503 (a 503),
                             cut (the header of a proper reply and one byte, then the
                             connection closes), wrong-206 (a 206 from one byte later)
  fault/wrong-range-offset/NAME  squid's FTP gateway: bytes=0- gives a 200 without
                             range headers; bytes=S- a 206 claiming "bytes S-END/SIZE"
                             and SIZE-S bytes, whose body starts at 2S (and so is
                             S bytes short) before the connection closes
  fault/range-from-zero/NAME  every Range answered with a 206 of the whole file
                             ("bytes 0-END/SIZE")
  fault/wrong-range-total/NAME  a proper 206 whose Content-Range total is SIZE+1000
  fault/unsatisfiable/NAME   every request: 416 with "Content-Range: bytes */SIZE"
  fault/versions/KIND/NAME   every second request of the tag for NAME (the 2nd, 4th...)
                             gets other bytes of the same size (each byte inverted);
                             every reply is proper but ends after 300,000 bytes of
                             its body (the connection closes). KIND: etag (a strong
                             ETag and Last-Modified, both other for the other bytes),
                             last-modified (a weak ETag that never changes and a
                             Last-Modified that does), steady (the same bytes and
                             validators on every request)
  fault/big-header/NAME      a proper reply after 20 KiB of X-Filler header lines
  fault/long-header/NAME     200 with 100 KiB of X-Filler header lines, then the file
  fault/status/CODE/NAME     status CODE, a short text body, nothing else
  fault/auth/NAME            401 unless "Authorization: Basic" of USER:PASSWORD,
                             then a proper reply
  fault/proxy-auth/NAME      407 unless "Proxy-Authorization: Basic" of
                             USER:PASSWORD, then a proper reply

Anything else: 404. Requests whose header does not end within 64 KiB or 30 s
are recorded and closed without a reply.
"""
import base64
import os
import socket
import socketserver
import sys
import threading
import time
from urllib.parse import unquote_to_bytes

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_common import Counter, Files, Recorder, grown, split_tag  # noqa: E402

MAX_HEAD = 65536

DISPOSITIONS = {
    b"plain": b'attachment; filename="served.bin"',
    b"unquoted": b"attachment; filename=served.bin",
    b"unquoted-semicolon": b"attachment; filename=served.bin; size=1",
    b"upper": b'attachment; FILENAME="Upper.bin"',
    b"blank": b'attachment; filename="two words.bin"',
    b"one-quote": b'attachment; filename="unclosed.bin',
    b"dotdot-path": b'attachment; filename="../escape.bin"',
    b"dotdot": b'attachment; filename=".."',
    b"dot": b'attachment; filename="."',
    b"empty": b'attachment; filename=""',
    b"slash": b'attachment; filename="a/b.bin"',
    b"absolute": b'attachment; filename="/etc/passwd"',
    b"backslash": b'attachment; filename="..\\escape.bin"',
    b"hidden": b'attachment; filename=".bash_profile"',
    b"star": b'attachment; filename="a*b?.bin"',
    b"control": b'attachment; filename="a\x01b.bin"',
    b"latin1": b'attachment; filename="caf\xe9.bin"',
    b"utf8": b"attachment; filename*=UTF-8''caf%C3%A9.bin",
    b"long": b'attachment; filename="' + b"x" * 300 + b'.bin"',
}

REASONS = {100: "Continue", 102: "Processing", 200: "OK", 206: "Partial Content",
           301: "Moved Permanently", 302: "Found", 303: "See Other", 307: "Temporary Redirect",
           308: "Permanent Redirect", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
           407: "Proxy Authentication Required", 416: "Range Not Satisfiable",
           500: "Internal Server Error", 503: "Service Unavailable"}

PAGE = b"<html><head><title>Tarnvale fault server</title></head><body><p>%s</p></body></html>\n"


def content_type(name):
    if name.endswith(b".html"):
        return b"text/html"
    if name.endswith(b".metalink"):
        return b"application/metalink+xml"
    return b"application/octet-stream"


class Request:
    def __init__(self, raw):
        self.raw = raw
        lines = raw.replace(b"\r\n", b"\n").split(b"\n")
        parts = lines[0].split(b" ")
        self.method = parts[0] if parts else b""
        target = parts[1] if len(parts) > 1 else b"/"
        self.headers = []
        for line in lines[1:]:
            if b":" in line:
                name, value = line.split(b":", 1)
                self.headers.append((name.strip().lower(), value.strip()))
        # Absolute form, as sent to a proxy: keep the path only.
        scheme_end = target.find(b"://")
        if scheme_end > 0 and b"/" not in target[:scheme_end]:
            slash = target.find(b"/", scheme_end + 3)
            target = target[slash:] if slash >= 0 else b"/"
        self.path = target.split(b"?", 1)[0]
        self.tag, self.segments = split_tag(
            [unquote_to_bytes(s) for s in self.path.split(b"/")[1:]])
        self.prefix = (b"/t/" + self.tag.encode()) if self.path.startswith(b"/t/") and self.tag != "_" else b""

    def header(self, name):
        for n, v in self.headers:
            if n == name:
                return v
        return None

    def range(self):
        """(start, end or None) of a single "bytes=S-[E]" range, else None."""
        value = self.header(b"range")
        if not value or not value.startswith(b"bytes=") or b"," in value:
            return None
        first, _, last = value[6:].partition(b"-")
        try:
            start = int(first)
            end = int(last) if last.strip() else None
        except ValueError:
            return None
        if start < 0 or (end is not None and end < start):
            return None
        return start, end


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        self.sock = self.request
        self.sock.settimeout(30)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        server = self.server
        connection = server.recorder.next_connection()
        raw, complete = self.read_head()
        req = Request(raw)
        server.recorder.record(req.tag, connection, raw)
        if not complete:
            return
        try:
            self.dispatch(req)
        except (BrokenPipeError, ConnectionResetError, socket.timeout):
            pass

    def read_head(self):
        data = b""
        while len(data) < MAX_HEAD:
            end = min((i for i in (data.find(b"\r\n\r\n"), data.find(b"\n\n")) if i >= 0), default=-1)
            if end >= 0:
                end += 4 if data[end:end + 4] == b"\r\n\r\n" else 2
                return data[:end], True
            try:
                chunk = self.sock.recv(8192)
            except OSError:
                return data, False
            if not chunk:
                return data, False
            data += chunk
        return data, False

    # --- replies ---------------------------------------------------------

    def head(self, code, headers, version=b"HTTP/1.1", eol=b"\r\n"):
        reason = REASONS.get(code, "Status").encode()
        lines = [version + b" %d " % code + reason, b"Server: tarnvale-fault"]
        lines += [name + b": " + value for name, value in headers]
        return eol.join(lines) + eol + eol

    def send(self, data):
        self.sock.sendall(data)

    def reply(self, code, headers, body=b"", **kw):
        headers = list(headers) + [(b"Content-Length", b"%d" % len(body)), (b"Connection", b"close")]
        self.send(self.head(code, headers, **kw) + body)

    def text(self, code, message, extra=()):
        self.reply(code, [(b"Content-Type", b"text/plain")] + list(extra), message + b"\n")

    def proper(self, req, body, name, extra=(), eol=b"\r\n", pieces=None):
        """A correct ranged reply; PIECES splits its header for split-header."""
        headers = [(b"Content-Type", content_type(name)), (b"Accept-Ranges", b"bytes")] + list(extra)
        size = len(body)
        rng = req.range()
        code = 200
        if rng and size > 0:
            start, end = rng
            if start >= size:
                self.reply(416, headers + [(b"Content-Range", b"bytes */%d" % size)], eol=eol)
                return
            end = size - 1 if end is None or end >= size else end
            headers.append((b"Content-Range", b"bytes %d-%d/%d" % (start, end, size)))
            body = body[start:end + 1]
            code = 206
        headers += [(b"Content-Length", b"%d" % len(body)), (b"Connection", b"close")]
        head = self.head(code, headers, eol=eol)
        if pieces:
            cuts = [0] + [c(head) for c in pieces] + [len(head)]
            for a, b in zip(cuts, cuts[1:]):
                self.send(head[a:b])
                time.sleep(0.2)
            self.send(body)
        else:
            self.send(head + body)

    def whole(self, body, name, extra=(), version=b"HTTP/1.1", length=True):
        headers = [(b"Content-Type", content_type(name))] + list(extra)
        if length:
            headers.append((b"Content-Length", b"%d" % len(body)))
        headers.append((b"Connection", b"close"))
        self.send(self.head(200, headers, version=version) + body)

    def partial_then(self, req, body, name, after, cut=None):
        """The header of a proper reply and half its body (CUT bytes), then AFTER."""
        rng = req.range()
        start = rng[0] if rng and rng[0] < len(body) else 0
        rest = body[start:]
        headers = [(b"Content-Type", content_type(name)), (b"Accept-Ranges", b"bytes")]
        code = 200
        if start:
            code = 206
            headers.append((b"Content-Range", b"bytes %d-%d/%d" % (start, len(body) - 1, len(body))))
        headers += [(b"Content-Length", b"%d" % len(rest)), (b"Connection", b"close")]
        self.send(self.head(code, headers) + rest[:len(rest) // 2 if cut is None else cut])
        after()

    def stall(self):
        deadline = time.time() + 120
        self.sock.settimeout(1)
        while time.time() < deadline:
            try:
                if not self.sock.recv(4096):
                    return
            except socket.timeout:
                continue
            except OSError:
                return

    def redirect(self, code, location, name=b"Location"):
        headers = [(b"Content-Type", b"text/html")]
        if location is not None:
            headers.append((name, location))
        self.reply(code, headers, PAGE % b"Moved")

    # --- dispatch --------------------------------------------------------

    def dispatch(self, req):
        segs = req.segments
        if req.method not in (b"GET", b"HEAD"):
            self.text(405, b"only GET")
            return
        if segs in ([], [b""]):
            self.reply(200, [(b"Content-Type", b"text/html")], PAGE % b"Index")
            return
        if segs[0] == b"plain":
            if segs[1:] in ([], [b""]):
                self.reply(200, [(b"Content-Type", b"text/html")], PAGE % b"Directory")
                return
            body = self.server.files.read(segs[1:])
            if body is None:
                self.text(404, b"no such file")
            else:
                self.proper(req, body, segs[-1])
            return
        if segs[0] == b"fault" and len(segs) >= 3:
            self.fault(req, segs[1], segs[2:])
            return
        self.text(404, b"no such address")

    def fault(self, req, scenario, rest):
        server = self.server
        files = server.files
        # Scenarios that take one argument before the file name.
        arg = None
        if scenario in (b"redirect-count", b"redirect-status", b"location", b"disposition", b"status",
                        b"later", b"versions"):
            if len(rest) < 2:
                self.text(404, b"missing argument")
                return
            arg, rest = rest[0], rest[1:]
        name_path = b"/".join(rest)
        name = rest[-1]
        plain = req.prefix + b"/plain/" + name_path
        here = b"127.0.0.1:%d" % server.port

        if scenario == b"zero-length":
            self.reply(200, [(b"Content-Type", b"application/octet-stream"), (b"Accept-Ranges", b"bytes")])
            return
        if scenario == b"redirect-loop":
            self.redirect(302, req.path)
            return
        if scenario == b"redirect-status":
            self.redirect(int(arg) if arg.isdigit() else 302, plain)
            return
        if scenario == b"status":
            self.text(int(arg) if arg.isdigit() else 500, b"status " + arg)
            return
        if scenario == b"location" and arg != b"on-200":
            locations = {
                b"relative": b"../" * (3 + name_path.count(b"/")) + b"plain/" + name_path,
                b"path": plain,
                b"absolute": b"http://" + here + plain,
                b"protocol-relative": b"//" + here + plain,
                b"other-host": b"http://localhost:%d" % server.port + plain,
                b"ftp": b"ftp://127.0.0.1:%d" % server.ftp_port + req.prefix + b"/normal/" + name_path,
                b"root": b"/",
                b"slash": req.prefix + b"/plain/",
                b"query": plain + b"?from=redirect",
                b"empty": b"",
                b"none": None,
                b"file": b"file:///etc/passwd",
                b"blank-before-colon": plain,
            }
            if arg not in locations:
                self.text(404, b"no such location variant")
                return
            self.redirect(302, locations[arg], b"Location " if arg == b"blank-before-colon" else b"Location")
            return
        if scenario == b"redirect-count":
            n = int(arg) if arg.isdigit() else 0
            if n > 0:
                self.redirect(302, req.prefix + b"/fault/redirect-count/%d/" % (n - 1) + name_path)
                return

        body = files.read(rest)
        if body is None:
            self.text(404, b"no such file")
            return
        key = (req.tag, scenario, name_path)

        if scenario == b"redirect-count" or scenario == b"plain":
            self.proper(req, body, name)
        elif scenario == b"no-range":
            self.whole(body, name)
        elif scenario == b"fake-ranges":
            self.whole(body, name, [(b"Accept-Ranges", b"bytes")])
        elif scenario == b"accept-ranges-none":
            self.whole(body, name, [(b"Accept-Ranges", b"none")])
        elif scenario == b"split-header":
            self.proper(req, body, name, pieces=[lambda h: 5, lambda h: len(h) // 2, lambda h: len(h) - 1])
        elif scenario == b"interim-100":
            self.send(b"HTTP/1.1 100 Continue\r\n\r\n")
            time.sleep(0.1)
            self.send(b"HTTP/1.1 102 Processing\r\nX-Interim: yes\r\n\r\n")
            time.sleep(0.1)
            self.proper(req, body, name)
        elif scenario == b"chunked":
            self.chunked(body, name)
        elif scenario == b"no-length":
            self.whole(body, name, version=b"HTTP/1.0", length=False)
        elif scenario == b"lf-only":
            self.proper(req, body, name, eol=b"\n")
        elif scenario == b"location":  # on-200
            self.proper(req, body, name, [(b"Location", plain)])
        elif scenario == b"disposition":
            if arg not in DISPOSITIONS:
                self.text(404, b"no such disposition variant")
                return
            self.proper(req, body, name, [(b"Content-Disposition", DISPOSITIONS[arg])])
        elif scenario == b"grows":
            self.proper(req, grown(body, files.growth(req.tag)), name)
        elif scenario == b"grows-each":
            self.proper(req, grown(body, 1 + server.counter.next(key)), name)
        elif scenario in (b"stall", b"stall-always"):
            if scenario == b"stall-always" or server.counter.next(key) == 0:
                self.partial_then(req, body, name, self.stall)
            else:
                self.proper(req, body, name)
        elif scenario in (b"drop", b"drop-always"):
            if scenario == b"drop-always" or server.counter.next(key) == 0:
                self.partial_then(req, body, name, lambda: None)
            else:
                self.proper(req, body, name)
        elif scenario == b"html-retry":
            rng = req.range()
            start = rng[0] if rng else 0
            count = server.counter.next(key)
            if count == 0:
                self.partial_then(req, body, name, lambda: None, cut=1000)
            elif 0 < start < len(body) // 4 and server.counter.next(key + (b"page",)) == 0:
                self.reply(200, [(b"Content-Type", b"text/html")], PAGE % b"Busy, try later")
            else:
                self.proper(req, body, name)
        elif scenario == b"trickle":
            # The status line a byte every 0.2 s: a header of half a minute.
            for byte in self.head(200, [(b"Content-Length", b"%d" % len(body))])[:150]:
                self.send(bytes([byte]))
                time.sleep(0.2)
        elif scenario == b"later":
            rng = req.range()
            if not rng or rng[0] == 0:
                self.proper(req, body, name)
            elif arg == b"503":
                self.text(503, b"busy")
            elif arg == b"cut":
                self.partial_then(req, body, name, lambda: None, cut=1)
            elif arg == b"wrong-206":
                self.reply(206, [(b"Content-Type", content_type(name)), (b"Accept-Ranges", b"bytes"),
                                 (b"Content-Range", b"bytes %d-%d/%d" % (rng[0] + 1, len(body) - 1, len(body)))],
                           body[rng[0] + 1:])
            else:
                self.text(404, b"no such later variant")
        elif scenario == b"unsatisfiable":
            self.reply(416, [(b"Content-Type", b"text/plain"), (b"Content-Range", b"bytes */%d" % len(body))])
        elif scenario == b"versions":
            self.versions(req, body, name, arg, server.counter.next(key) % 2 == 1)
        elif scenario == b"wrong-range-offset":
            self.wrong_offset(req, body, name)
        elif scenario == b"range-from-zero":
            if req.range():
                self.reply(206, [(b"Content-Type", content_type(name)), (b"Accept-Ranges", b"bytes"),
                                 (b"Content-Range", b"bytes 0-%d/%d" % (len(body) - 1, len(body)))], body)
            else:
                self.proper(req, body, name)
        elif scenario == b"wrong-range-total":
            self.wrong_total(req, body, name)
        elif scenario in (b"big-header", b"long-header"):
            filler = [(b"X-Filler-%05d" % i, b"f" * 100) for i in
                      range((20 if scenario == b"big-header" else 100) * 1024 // 116)]
            if scenario == b"big-header":
                self.proper(req, body, name, filler)
            else:
                self.whole(body, name, filler)
        elif scenario == b"auth":
            self.guarded(req, body, name, b"authorization", 401, b"WWW-Authenticate")
        elif scenario == b"proxy-auth":
            self.guarded(req, body, name, b"proxy-authorization", 407, b"Proxy-Authenticate")
        else:
            self.text(404, b"no such scenario")

    def chunked(self, body, name):
        self.send(self.head(200, [(b"Content-Type", content_type(name)),
                                  (b"Transfer-Encoding", b"chunked"), (b"Connection", b"close")]))
        sizes = (1, 10, 4096, 65536)
        pos = i = 0
        while pos < len(body):
            n = min(sizes[i % len(sizes)], len(body) - pos)
            size = (b"%x" if i % 2 == 0 else b"%X") % n
            if i == 1:
                size += b";note=extension"
            self.send(size + b"\r\n" + body[pos:pos + n] + b"\r\n")
            pos += n
            i += 1
        self.send(b"0\r\nX-Trailer: done\r\n\r\n")

    VERSION_CUT = 300000
    INVERTED = bytes(255 - i for i in range(256))

    def versions(self, req, body, name, kind, other):
        if kind not in (b"etag", b"last-modified", b"steady"):
            self.text(404, b"no such versions variant")
            return
        other = other and kind != b"steady"
        if other:
            body = body.translate(self.INVERTED)
        days = b"02" if other else b"01"
        validators = [(b"Last-Modified", b"Mon, %s Jan 2024 10:00:00 GMT" % days)]
        if kind == b"last-modified":
            validators.append((b"ETag", b'W/"same"'))
        else:
            validators.append((b"ETag", b'"version-%s"' % days))
        rng = req.range()
        start = rng[0] if rng and rng[0] < len(body) else 0
        headers = [(b"Content-Type", content_type(name)), (b"Accept-Ranges", b"bytes")] + validators
        code = 200
        if start:
            code = 206
            headers.append((b"Content-Range", b"bytes %d-%d/%d" % (start, len(body) - 1, len(body))))
        headers += [(b"Content-Length", b"%d" % (len(body) - start)), (b"Connection", b"close")]
        self.send(self.head(code, headers) + body[start:start + self.VERSION_CUT])

    def wrong_offset(self, req, body, name):
        rng = req.range()
        if not rng or rng[0] == 0 or rng[0] >= len(body):
            self.whole(body, name)
            return
        start = rng[0]
        headers = [(b"Content-Type", content_type(name)),
                   (b"Content-Range", b"bytes %d-%d/%d" % (start, len(body) - 1, len(body))),
                   (b"Content-Length", b"%d" % (len(body) - start)), (b"Connection", b"close")]
        self.send(self.head(206, headers) + body[2 * start:])

    def wrong_total(self, req, body, name):
        rng = req.range()
        start = rng[0] if rng and rng[0] < len(body) else 0
        headers = [(b"Content-Type", content_type(name)), (b"Accept-Ranges", b"bytes"),
                   (b"Content-Range", b"bytes %d-%d/%d" % (start, len(body) - 1, len(body) + 1000))]
        self.reply(206, headers, body[start:])

    def guarded(self, req, body, name, header, code, challenge):
        server = self.server
        expected = b"Basic " + base64.b64encode(server.user + b":" + server.password)
        if req.header(header) != expected:
            self.text(code, b"credentials wanted", [(challenge, b'Basic realm="tarnvale"')])
        else:
            self.proper(req, body, name)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def main():
    data, state, port, ftp_port, user, password = sys.argv[1:7]
    server = Server(("127.0.0.1", int(port)), Handler)
    server.port = int(port)
    server.ftp_port = int(ftp_port)
    server.user, server.password = user.encode(), password.encode()
    server.files = Files(data, state)
    server.recorder = Recorder(state)
    server.counter = Counter()
    server.serve_forever()


if __name__ == "__main__":
    main()
