"""A fault-injecting FTP server for the tests, on Python's standard library.

usage: /usr/bin/python3 fault_ftp.py DATA STATE PORT

Serves the files of DATA read-only on 127.0.0.1:PORT to any user and password
(anonymous included), except the user "refused", whose PASS gets 530. Every
command line received is recorded raw, with its line end, under the tag of
the session (fault_common.py: STATE/records/TAG.log; one record per line, the
lines before the tag is known are written when it is). Passive mode only
(PASV, EPSV), on a free port of 127.0.0.1 that the system picks.

Paths: [/t/TAG]/SCENARIO/NAME, NAME a file of DATA. The session's tag is the
one of the first path it names (CWD included); its scenario that of the
path of each command, else of its working directory. The greeting is always
multi-line, with a continuation line that does not start with the code.

Scenarios (directories of the root and of every /t/TAG):
  normal            SIZE gives "213 N"; REST N gives 350 and the position holds
                    until the next RETR, whatever comes between (as vsftpd)
  rest-refused      REST gives "502 Command not implemented."
  rest-forgotten    REST gives 350, but any command other than PASV, EPSV or
                    RETR in between drops the position: RETR then sends from 0
  rest-strict       REST gives 350, but only a RETR right after it uses it
                    (RFC 3659); any command in between, PASV too, drops it
  size-500          SIZE gives 500; LIST NAME gives one Unix line of 9 words:
                    "-rw-r--r--   1 ftp ftp SIZE Jan 01  2024 NAME"
  size-500-windows  SIZE gives 500; LIST NAME gives one Windows line of 4 words:
                    "01-01-24  10:00AM  SIZE NAME"
  size-three-words  SIZE gives "213 N bytes"; LIST as size-500
  no-size           SIZE gives 500 and LIST is empty: no size to be had
  upper-case        the files carry upper-cased names (DATA-1.BIN): SIZE, RETR,
                    NLST and LIST know only those; NLST of another name is an
                    empty listing, plain NLST lists the upper-cased names
  multiline         the replies to CWD, PWD, TYPE, REST and the 150 and 226 of
                    a transfer span several lines (SIZE and PASV stay one line)
  crlf-names        SIZE gives 500; NLST and LIST hold names with a bare CR, an
                    LF-split name and a NUL byte beside the real name
  drop              the tag's first RETR of NAME: half of the rest, then the data
                    connection closes and 426 follows; later RETRs proper
  stall             the tag's first RETR of NAME: half of the rest, then silence
                    until the client leaves (at most 120 s); later RETRs proper
  grows             NAME grown by the tag's growth (fault_common.py)
  grows-each        each control connection of the tag sees NAME 1000 bytes
                    longer than the one before
  grows-each-drop   as grows-each, and every RETR sends half of the rest, then
                    the data connection closes and 426 follows
  endless-reply     the reply to CWD runs on for 40000 "250-" lines (2.6 MB)
                    before its last line
  garbled-reply     the reply to CWD is a line without a code
  nested-code       the reply to CWD holds a line "550 ..." (another code and a
                    blank) before its own last line "250 ..."
  pasv-elsewhere    PASV names 127.0.0.2 with the port of the real data
                    connection on 127.0.0.1; whoever connects to 127.0.0.2 there
                    gets 1000000 bytes "X" (as the file or its listing)
  pasv-full         every PASV of a session after its first names a port of
                    127.0.0.1 whose accept queue is full: no connection completes
  listing-stall     NLST and LIST say 150, take the data connection and then
                    send nothing until the client leaves (at most 120 s)
  drop-silent       the tag's first RETR of NAME: half of the rest, then the data
                    connection closes and no reply follows; later RETRs proper
  latin1-names      the files are known only by Latin-1 names: "caf\xe9-" (the
                    byte E9, not UTF-8) in front of NAME, in SIZE, RETR and the
                    listings alike
Replies elsewhere: NLST without a name lists the files of the scenario;
a missing file gives 550; unknown commands 500; PORT and EPRT 502.
"""
import os
import socket
import socketserver
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_common import NO_TAG, Counter, Files, Recorder, grown, split_tag  # noqa: E402

SCENARIOS = {b"normal", b"rest-refused", b"rest-forgotten", b"rest-strict", b"size-500",
             b"size-500-windows", b"size-three-words", b"no-size", b"upper-case", b"multiline",
             b"crlf-names", b"drop", b"stall", b"grows", b"grows-each", b"endless-reply",
             b"garbled-reply", b"nested-code", b"pasv-elsewhere", b"pasv-full", b"listing-stall",
             b"drop-silent", b"latin1-names", b"grows-each-drop"}
MAX_LINE = 4096
LATIN1_PREFIX = b"caf\xe9-"
DECOY_BYTES = b"X" * 1000000


class Session(socketserver.StreamRequestHandler):
    timeout = 120

    def setup(self):
        super().setup()
        self.connection_no = self.server.recorder.next_connection()
        self.tag = None
        self.pending = []
        self.cwd = []
        self.rest = 0
        self.scenario = None
        self.passive = None
        self.generation = None
        self.passive_requests = 0

    # --- recording and replies -------------------------------------------

    def record(self, raw):
        if self.tag is None:
            self.pending.append(raw)
            return
        self.server.recorder.record(self.tag, self.connection_no, raw)

    def learn_tag(self, tag):
        if self.tag is None and tag != NO_TAG:
            self.tag = tag
            for raw in self.pending:
                self.server.recorder.record(tag, self.connection_no, raw)
            self.pending = []

    def finish(self):
        if self.tag is None:
            self.tag = NO_TAG
            for raw in self.pending:
                self.server.recorder.record(NO_TAG, self.connection_no, raw)
        if self.passive:
            self.passive.close()
        super().finish()

    def say(self, code, text, multi=False):
        """One reply; with MULTI in the multi-line form, with a plain text line inside."""
        out = "%d %s\r\n" % (code, text)
        if multi:
            out = "%d-This reply spans several lines.\r\n An indented text line.\r\n" % code + out
        self.wfile.write(out.encode("latin-1"))

    # --- paths -----------------------------------------------------------

    def resolve(self, arg):
        """(tag, scenario, name segments) of a path argument, against the cwd."""
        segs = [] if arg.startswith(b"/") else list(self.cwd)
        for s in arg.split(b"/"):
            if s in (b"", b"."):
                continue
            if s == b"..":
                if segs:
                    segs.pop()
            else:
                segs.append(s)
        tag, rest = split_tag(segs)
        self.learn_tag(tag)
        scenario = rest[0] if rest and rest[0] in SCENARIOS else None
        if scenario:
            self.scenario = scenario
        return tag, scenario, rest[1:] if scenario else rest, segs

    def scenario_here(self):
        """The scenario of the last path named (the working directory included)."""
        return self.scenario or b"normal"

    def forget_rest(self, verb):
        """Whether a REST position survives the command VERB depends on the scenario."""
        if not self.rest or verb in (b"REST", b"RETR"):
            return
        scenario = self.scenario_here()
        if scenario == b"rest-strict" or (scenario == b"rest-forgotten" and verb not in (b"PASV", b"EPSV")):
            self.rest = 0

    def file(self, arg):
        """(scenario, shown name, body) of a file argument, or None."""
        tag, scenario, names, _ = self.resolve(arg)
        scenario = scenario or b"normal"
        if not names:
            return None
        if scenario == b"upper-case":
            real = []
            for n in names:
                if n != n.upper():
                    return None
                real.append(n.lower())
            names = real
        elif scenario == b"latin1-names":
            if not names[-1].startswith(LATIN1_PREFIX):
                return None
            names = names[:-1] + [names[-1][len(LATIN1_PREFIX):]]
        body = self.server.files.read(names)
        if body is None:
            return None
        if scenario == b"grows":
            body = grown(body, self.server.files.growth(tag))
        elif scenario in (b"grows-each", b"grows-each-drop"):
            if self.generation is None:
                self.generation = 1 + self.server.counter.next((tag, b"grows-each-session"))
            body = grown(body, self.generation)
        return scenario, self.served_name(scenario, names[-1]), body, names

    @staticmethod
    def served_name(scenario, name):
        """The name a file of DATA has under SCENARIO."""
        if scenario == b"upper-case":
            return name.upper()
        if scenario == b"latin1-names":
            return LATIN1_PREFIX + name
        return name

    # --- data connections ------------------------------------------------

    def open_passive(self):
        if self.passive:
            self.passive.close()
        self.passive = socket.socket()
        self.passive.bind(("127.0.0.1", 0))
        self.passive.listen(1)
        self.passive.settimeout(30)
        return self.passive.getsockname()[1]

    def data_connection(self):
        if not self.passive:
            self.say(425, "Use PASV or EPSV first.")
            return None
        try:
            conn, _ = self.passive.accept()
        except OSError:
            self.say(425, "No data connection.")
            return None
        finally:
            self.passive.close()
            self.passive = None
        return conn

    def send_listing(self, lines, multi):
        self.say(150, "Here comes the directory listing.", multi=multi)
        conn = self.data_connection()
        if conn is None:
            return
        with conn:
            if self.scenario_here() == b"listing-stall":
                self.stall(conn)
                return
            conn.sendall(b"".join(line + b"\r\n" for line in lines))
        self.say(226, "Directory send OK.", multi=multi)

    # --- commands --------------------------------------------------------

    def handle(self):
        self.wfile.write(b"220-Tarnvale fault-injecting FTP server.\r\n"
                         b"220-Replies of the multiline scenario span several lines.\r\n"
                         b" A continuation line of plain text.\r\n"
                         b"220 Ready.\r\n")
        while True:
            try:
                raw = self.rfile.readline(MAX_LINE)
            except OSError:
                return
            if not raw:
                return
            self.record(raw)
            if not raw.endswith(b"\n"):
                self.say(500, "Line too long.")
                return
            line = raw.rstrip(b"\r\n")
            verb, _, arg = line.partition(b" ")
            verb = verb.upper()
            if verb == b"QUIT":
                self.say(221, "Goodbye.")
                return
            handler = getattr(self, "cmd_" + verb.decode("latin-1"), None)
            if handler is None or not verb.isalpha():
                self.say(500, "Unknown command.")
                continue
            self.forget_rest(verb)
            handler(arg)

    def cmd_USER(self, arg):
        self.user = arg
        self.say(331, "Password required.")

    def cmd_PASS(self, arg):
        if getattr(self, "user", b"") == b"refused":
            self.say(530, "Login incorrect.")
        else:
            self.say(230, "Logged in.")

    def cmd_SYST(self, arg):
        self.say(215, "UNIX Type: L8")

    def cmd_FEAT(self, arg):
        self.wfile.write(b"211-Features:\r\n SIZE\r\n REST STREAM\r\n EPSV\r\n PASV\r\n211 End\r\n")

    def cmd_NOOP(self, arg):
        self.say(200, "NOOP ok.")

    def cmd_PWD(self, arg):
        self.say(257, '"/%s" is the current directory.' % b"/".join(self.cwd).decode("latin-1"),
                 multi=self.scenario_here() == b"multiline")

    def is_directory(self, segs):
        """Directories: /, /t, /t/TAG, then a scenario and the folders of DATA below it."""
        if segs[:1] == [b"t"]:
            if len(segs) == 1:
                return True
            tag, rest = split_tag(segs)
            if tag == NO_TAG:
                return False
            segs = rest
        if not segs:
            return True
        if segs[0] not in SCENARIOS:
            return False
        folders = [n.lower() for n in segs[1:]] if segs[0] == b"upper-case" else segs[1:]
        return os.path.isdir(os.path.join(self.server.files.data.encode(), *folders))

    def cmd_CWD(self, arg):
        segs = self.resolve(arg or b"/")[3]
        if self.scenario_here() == b"endless-reply":
            try:
                for _ in range(40000):
                    self.wfile.write(b"250-" + b"x" * 60 + b"\r\n")
            except OSError:
                return  # the client gave up on the reply
            self.say(250, "Directory successfully changed.")
        elif self.scenario_here() == b"garbled-reply":
            self.wfile.write(b"Directory changed, and no code said so.\r\n")
        elif self.scenario_here() == b"nested-code" and self.is_directory(segs):
            self.cwd = segs
            self.wfile.write(b"250-The reply goes on past a line with another code:\r\n"
                             b"550 Not the end: this line carries another code.\r\n"
                             b"250 Directory successfully changed.\r\n")
        elif self.is_directory(segs):
            self.cwd = segs
            self.say(250, "Directory successfully changed.", multi=self.scenario_here() == b"multiline")
        else:
            self.say(550, "Failed to change directory.")

    def cmd_CDUP(self, arg):
        self.cmd_CWD(b"..")

    def cmd_TYPE(self, arg):
        if arg.upper() in (b"I", b"A", b"L 8", b"A N"):
            self.say(200, "Switching to %s mode." % ("Binary" if arg.upper().startswith(b"I") else "ASCII"),
                     multi=self.scenario_here() == b"multiline")
        else:
            self.say(504, "Unknown type.")

    def cmd_MODE(self, arg):
        self.say(200, "Mode set.") if arg.upper() == b"S" else self.say(504, "Bad mode.")

    def cmd_STRU(self, arg):
        self.say(200, "Structure set.") if arg.upper() == b"F" else self.say(504, "Bad structure.")

    def cmd_REST(self, arg):
        scenario = self.scenario_here()
        if scenario == b"rest-refused":
            self.say(502, "Command not implemented.")
            return
        if not arg.isdigit():
            self.say(501, "REST needs a number.")
            return
        self.rest = int(arg)
        self.say(350, "Restarting at %d. Send RETR to start the transfer." % self.rest,
                 multi=scenario == b"multiline")

    def cmd_SIZE(self, arg):
        found = self.file(arg)
        scenario = found[0] if found else self.scenario_here()
        if scenario in (b"size-500", b"size-500-windows", b"no-size", b"crlf-names"):
            self.say(500, "SIZE not understood.")
        elif found is None:
            self.say(550, "Could not get file size.")
        elif scenario == b"size-three-words":
            self.say(213, "%d bytes" % len(found[2]))
        else:
            self.say(213, "%d" % len(found[2]))

    def cmd_MDTM(self, arg):
        self.say(213, "20240101000000") if self.file(arg) else self.say(550, "Could not get time.")

    def cmd_PASV(self, arg):
        self.passive_requests += 1
        port = self.open_passive()
        host = "127,0,0,1"
        if self.scenario_here() == b"pasv-elsewhere":
            self.server.decoy(port)
            host = "127,0,0,2"
        elif self.scenario_here() == b"pasv-full" and self.passive_requests > 1:
            port = self.server.full_port()
        self.say(227, "Entering Passive Mode (%s,%d,%d)." % (host, port >> 8, port & 0xFF))

    def cmd_EPSV(self, arg):
        self.say(229, "Entering Extended Passive Mode (|||%d|)." % self.open_passive())

    def cmd_PORT(self, arg):
        self.say(502, "Active mode is not offered.")

    cmd_EPRT = cmd_PORT

    def listing(self, arg, details):
        target = arg
        if details and target.startswith(b"-"):  # "LIST -la": options, no name
            target = b""
        scenario = self.resolve(target or b".")[1] or self.scenario_here()
        if target:
            found = self.file(target)
            entries = [(found[1], len(found[2]))] if found else []
        else:
            entries = []
            for name in self.server.files.names():
                found = self.file(self.served_name(scenario, name.encode()))
                if found:
                    entries.append((found[1], len(found[2])))
        if scenario == b"no-size" and details:
            entries = []
        lines = []
        for name, size in entries:
            if not details:
                lines.append(name)
            elif scenario == b"size-500-windows":
                lines.append(b"01-01-24  10:00AM  %d %s" % (size, name))
            else:
                lines.append(b"-rw-r--r--   1 ftp ftp %d Jan 01  2024 %s" % (size, name))
        if scenario == b"crlf-names":
            odd = [b"evil\rDELE data-1.bin", b"split", b"name.bin", b"nul\0name.bin"]
            if details:
                odd = [b"-rw-r--r--   1 ftp ftp 1 Jan 01  2024 " + n for n in odd]
            lines = odd + lines
        self.send_listing(lines, scenario == b"multiline")

    def cmd_NLST(self, arg):
        self.listing(arg, False)

    def cmd_LIST(self, arg):
        self.listing(arg, True)

    def cmd_RETR(self, arg):
        found = self.file(arg)
        offset, self.rest = self.rest, 0
        if found is None:
            self.say(550, "Failed to open file.")
            return
        scenario, shown, body, names = found
        multi = scenario == b"multiline"
        rest = body[offset:] if offset < len(body) else b""
        fault = None
        if scenario in (b"drop", b"stall", b"drop-silent"):
            key = (self.tag, scenario, b"/".join(names))
            if self.server.counter.next(key) == 0:
                fault = scenario
        elif scenario == b"grows-each-drop":
            fault = b"drop"
        self.say(150, "Opening BINARY mode data connection for %s (%d bytes)."
                 % (shown.decode("latin-1"), len(body)), multi=multi)
        conn = self.data_connection()
        if conn is None:
            return
        try:
            with conn:
                if fault:
                    conn.sendall(rest[:len(rest) // 2])
                    if fault == b"stall":
                        self.stall(conn)
                    if fault == b"drop-silent":
                        return
                    self.say(426, "Connection closed; transfer aborted.")
                    return
                conn.sendall(rest)
        except OSError:
            self.say(426, "Connection closed; transfer aborted.")
            return
        self.say(226, "Transfer complete.", multi=multi)

    def stall(self, conn):
        """Sends nothing more until the client closes either connection."""
        deadline = time.time() + 120
        conn.settimeout(1)
        self.request.settimeout(1)
        try:
            while time.time() < deadline:
                try:
                    if not conn.recv(4096):
                        return
                except socket.timeout:
                    pass
                try:
                    if not self.request.recv(1, socket.MSG_PEEK):
                        return
                    return  # a command arrived (ABOR, QUIT): stop stalling
                except socket.timeout:
                    pass
        finally:
            self.request.settimeout(self.timeout)

    def cmd_ABOR(self, arg):
        self.say(226, "Nothing to abort.")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, *args):
        super().__init__(*args)
        self.lock = threading.Lock()
        self.full = None

    def full_port(self):
        """A port of 127.0.0.1 that listens but never accepts, its queue filled."""
        with self.lock:
            if self.full is None:
                listener = socket.socket()
                listener.bind(("127.0.0.1", 0))
                listener.listen(0)
                fillers = []
                for _ in range(3):
                    filler = socket.socket()
                    filler.setblocking(False)
                    filler.connect_ex(listener.getsockname())
                    fillers.append(filler)
                self.full = (listener, fillers)
            return self.full[0].getsockname()[1]

    def decoy(self, port):
        """Serves DECOY_BYTES once on 127.0.0.2:PORT, for 30 s at most."""
        listener = socket.socket()
        try:
            listener.bind(("127.0.0.2", port))
        except OSError:
            listener.close()
            return
        listener.listen(1)
        listener.settimeout(30)

        def serve():
            with listener:
                try:
                    conn, _ = listener.accept()
                except OSError:
                    return
                with conn:
                    try:
                        conn.sendall(DECOY_BYTES)
                    except OSError:
                        pass
        threading.Thread(target=serve, daemon=True).start()


def main():
    data, state, port = sys.argv[1:4]
    server = Server(("127.0.0.1", int(port)), Session)
    server.files = Files(data, state)
    server.recorder = Recorder(state)
    server.counter = Counter()
    server.serve_forever()


if __name__ == "__main__":
    main()
