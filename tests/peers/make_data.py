"""Writes the files every test peer serves into DATA.

usage: /usr/bin/python3 make_data.py DATA NGINX_PORT PYFTPD_PORT

  data-N.bin            N bytes of deterministic pseudo-random data, for N in
                        0, 1, 500000, 500001, 1000000 and 4194311 (a few MB,
                        an odd size that no part count divides)
  name with space.bin   1000 bytes, for names that need percent-escapes
  sub/nested.bin        2000 bytes, one directory down
  page.html             an HTML page without a redirect
  location.html         an HTML page with location="http://127.0.0.1:NGINX/data-500000.bin"
  location-self.html    an HTML page whose location names itself
  three-files.metalink  three files (first.bin, second.bin, third.bin) served by
                        nginx as data-500000.bin, data-500001.bin, data-1000000.bin
  bad-md5.metalink      one file (bad-md5.bin = data-500000.bin) with a wrong MD5
  ftp.metalink          one file (over-ftp.bin = data-500001.bin) from pyftpdlib
  hostile-names.metalink  files named "../escape.bin", "sub/dir.bin", "." and ""
  local.metalink        one file whose only addresses name local files
  decoy-1000000.bin     1000000 other bytes, the size of data-1000000.bin
  guide.torrents.pdf    1000 bytes, ".torrent" inside the name
  odd-*.metalink        documents as other tools write them, and hostile ones
                        (see odd_metalinks)
  MD5SUMS               "md5  name" for every file above
"""
import hashlib
import os
import sys

SIZES = (0, 1, 500000, 500001, 1000000, 4194311)


def pseudo_random(seed, size):
    out = bytearray()
    counter = 0
    key = seed.encode()
    while len(out) < size:
        out += hashlib.sha256(key + counter.to_bytes(8, "big")).digest()
        counter += 1
    return bytes(out[:size])


def metalink(files):
    entries = []
    for name, url_list, md5, size in files:
        urls = "\n".join("        <url>%s</url>" % u for u in url_list)
        size_line = "      <size>%d</size>\n" % size if size else ""
        entries.append(
            '    <file name="%s">\n%s'
            '      <verification><hash type="md5">%s</hash></verification>\n'
            "      <resources>\n%s\n      </resources>\n    </file>" % (name, size_line, md5, urls))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<metalink version="3.0" xmlns="http://www.metalinker.org/" generator="tarnvale tests">\n'
            "  <publisher><name>Tarnvale tests</name><url>http://127.0.0.1/</url></publisher>\n"
            "  <description>Files of the loopback test peers</description>\n"
            "  <files>\n%s\n  </files>\n</metalink>\n" % "\n".join(entries)).encode()


def odd_metalinks(web, md5):
    """Documents that other tools write, and hostile ones."""
    head = '<?xml version="1.0" encoding="UTF-8"?>\n'

    def doc(entries):
        return (head + '<metalink version="3.0" xmlns="http://www.metalinker.org/">\n'
                "  <files>\n%s  </files>\n</metalink>\n" % entries).encode()

    def entry(name, inner):
        return '    <file name="%s">\n%s    </file>\n' % (name, inner)

    def md5_of(name):
        return '      <verification><hash type="md5">%s</hash></verification>\n' % md5[name]

    def urls(*lines):
        return "      <resources>\n%s      </resources>\n" % "".join("        %s\n" % u for u in lines)

    # 150,000 nested elements inside a file entry, about 1 MB.
    deep = 150000
    nested = entry("deep.bin", urls("<url>%sdata-1.bin</url>" % web) + "<a>" * deep + "</a>" * deep + "\n")
    return {
        "odd-deep.metalink": doc(nested),
        # The first address is typed as a torrent; it serves other bytes.
        "odd-typed.metalink": doc(entry("typed.bin", md5_of("data-1000000.bin") + urls(
            '<url type="bittorrent">%sdecoy-1000000.bin</url>' % web,
            '<url type="http">%sdata-1000000.bin</url>' % web))),
        "odd-torrent-names.metalink": doc(entry("guide.torrents.pdf", urls(
            "<url>%sguide.torrents.pdf</url>" % web,
            "<url>%sguide.torrents.pdf?file=x.torrents</url>" % web))),
        # The first entry has no address this program fetches.
        "odd-first-unusable.metalink": doc(
            entry("unusable.bin", urls('<url type="bittorrent">%sdata-1.bin</url>' % web,
                                       "<url>https://127.0.0.1/data-1.bin</url>",
                                       "<url>%sdata-1.bin.TORRENT</url>" % web)) +
            entry("second.bin", md5_of("data-500001.bin") + urls("<url>%sdata-500001.bin</url>" % web)) +
            entry("third.bin", md5_of("data-1.bin") + urls("<url>%sdata-1.bin</url>" % web))),
        "odd-prefixed.metalink": (
            head + '<m:metalink version="3.0" xmlns:m="http://www.metalinker.org/">\n'
            '  <m:files><m:file name="prefixed.bin">\n'
            '    <m:verification><m:hash type="md5">%s</m:hash></m:verification>\n'
            "    <m:resources><m:url>%sdata-500001.bin</m:url></m:resources>\n"
            "  </m:file></m:files>\n</m:metalink>\n" % (md5["data-500001.bin"], web)).encode(),
        # An empty hash after a real one, and a hash that is no digest.
        "odd-digests.metalink": doc(
            entry("kept-md5.bin", md5_of("data-1.bin") +
                  '      <verification><hash type="md5"/></verification>\n' +
                  urls("<url>%sdata-1.bin</url>" % web)) +
            entry("no-md5.bin", '      <verification><hash type="md5">not-a-digest</hash></verification>\n' +
                  urls("<url>%sdata-1.bin</url>" % web))),
    }


def main():
    data, nginx_port, ftp_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    web = "http://127.0.0.1:%d/" % nginx_port
    ftp = "ftp://127.0.0.1:%d/" % ftp_port
    files = {}
    for size in SIZES:
        files["data-%d.bin" % size] = pseudo_random("data-%d" % size, size)
    files["name with space.bin"] = pseudo_random("space", 1000)
    files["decoy-1000000.bin"] = pseudo_random("decoy", 1000000)
    files["guide.torrents.pdf"] = pseudo_random("guide", 1000)
    files["sub/nested.bin"] = pseudo_random("nested", 2000)
    md5 = {name: hashlib.md5(body).hexdigest() for name, body in files.items()}

    page = "<html><head><title>%s</title></head><body><p>%s</p></body></html>\n"
    files["page.html"] = (page % ("Plain page", "No redirect here.")).encode()
    files["location.html"] = (page % ("Moved", 'window.location="%sdata-500000.bin";' % web)).encode()
    files["location-self.html"] = (page % ("Loop", 'location="%slocation-self.html"' % web)).encode()

    files["three-files.metalink"] = metalink([
        ("first.bin", [web + "data-500000.bin"], md5["data-500000.bin"], 500000),
        ("second.bin", [web + "data-500001.bin"], md5["data-500001.bin"], 500001),
        ("third.bin", [web + "data-1000000.bin"], md5["data-1000000.bin"], 1000000),
    ])
    files["bad-md5.metalink"] = metalink([
        ("bad-md5.bin", [web + "data-500000.bin"], "0" * 32, 500000),
    ])
    files["ftp.metalink"] = metalink([
        ("over-ftp.bin", [ftp + "data-500001.bin"], md5["data-500001.bin"], 500001),
    ])
    files["hostile-names.metalink"] = metalink([
        ("../escape.bin", [web + "data-1.bin"], md5["data-1.bin"], 1),
        ("sub/dir.bin", [web + "data-1.bin"], md5["data-1.bin"], 1),
        (".", [web + "data-1.bin"], md5["data-1.bin"], 1),
        ("", [web + "data-1.bin"], md5["data-1.bin"], 1),
    ])
    files["local.metalink"] = metalink([
        ("local.bin", ["file:///etc/passwd", "/etc/passwd"], md5["data-1.bin"], 1),
    ])
    files.update(odd_metalinks(web, md5))

    for name, body in files.items():
        path = os.path.join(data, name)
        os.makedirs(os.path.dirname(path), mode=0o755, exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
        os.chmod(path, 0o644)
    with open(os.path.join(data, "MD5SUMS"), "w") as f:
        for name in sorted(files):
            f.write("%s  %s\n" % (hashlib.md5(files[name]).hexdigest(), name))


if __name__ == "__main__":
    main()
