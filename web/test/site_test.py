#!/usr/bin/env python3
"""The site folder holds only the page's files (and their compressed copies), and serve.py sends a
precompressed copy only to a browser that accepts it. With --dist, the release archive holds the
same files under one folder, with its README."""
import gzip
import os
import subprocess
import sys
import tarfile
import tempfile
import urllib.error
import urllib.request

PAGE = {"index.html", "railslide_page.js", "railslide.js", "railslide.wasm", "railslide.data",
        "manifest.webmanifest", "service_worker.js", "icon.svg", "icon-192.png", "icon-512.png",
        "LICENSE.txt", "NOTICES.txt"}
LARGE = 1400  # web/precompress.sh's threshold
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def check_folder(site):
    names = set(os.listdir(site))
    missing = PAGE - names
    check(not missing, f"missing from the site: {sorted(missing)}")
    stray = {n for n in names - PAGE if not (n[-3:] in (".gz", ".br") and n[:-3] in PAGE)}
    check(not stray, f"not the page's files: {sorted(stray)}")
    for name in sorted(PAGE & names):
        path = os.path.join(site, name)
        big = os.path.getsize(path) >= LARGE and not name.endswith(".png")
        for suffix in (".gz", ".br"):
            check(os.path.exists(path + suffix) == big,
                  f"{name}{suffix}: {'missing' if big else 'made for a small or compressed file'}")
        if big and os.path.exists(path + ".gz"):
            with open(path, "rb") as f, gzip.open(path + ".gz") as g:
                check(f.read() == g.read(), f"{name}.gz does not hold {name}")
    return names


def get(port, path, encoding=None):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}")
    if encoding is not None:
        request.add_header("Accept-Encoding", encoding)
    try:
        with urllib.request.urlopen(request) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, b""


def start_server(site):
    serve = os.path.join(os.path.dirname(__file__), "..", "serve.py")
    server = subprocess.Popen([sys.executable, serve, "--port", "0", "--dir", site, "--quiet"],
                              stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline().rsplit(":", 1)[1].strip("/\n"))


def check_stale_copy():
    # A file edited after its copies were made is sent as it is now, never as the old copy.
    with tempfile.TemporaryDirectory() as site:
        with open(os.path.join(site, "railslide.js"), "wb") as f:
            f.write(b"new" * 1000)
        with open(os.path.join(site, "railslide.js.gz"), "wb") as f:
            f.write(gzip.compress(b"old" * 1000))
        later = os.path.getmtime(os.path.join(site, "railslide.js.gz")) + 10
        os.utime(os.path.join(site, "railslide.js"), (later, later))
        server, port = start_server(site)
        try:
            status, headers, body = get(port, "/railslide.js", "gzip")
            check(status == 200 and body == b"new" * 1000 and not headers.get("Content-Encoding"),
                  "a stale .gz copy was sent in place of its newer file")
        finally:
            server.terminate()
            server.wait()


def check_server(site):
    server, port = start_server(site)
    try:
        raw = open(os.path.join(site, "railslide.wasm"), "rb").read()
        cases = [  # (accepted encodings, the file the body must be, its encoding header)
            (None, "railslide.wasm", None),
            ("gzip, deflate", "railslide.wasm.gz", "gzip"),
            ("gzip, deflate, br", "railslide.wasm.br", "br"),
            ("br;q=0, gzip", "railslide.wasm.gz", "gzip"),
            ("identity", "railslide.wasm", None),
        ]
        for accept, expected, header in cases:
            status, headers, body = get(port, "/railslide.wasm", accept)
            want = open(os.path.join(site, expected), "rb").read()
            check(status == 200 and body == want, f"Accept-Encoding {accept!r}: not {expected}")
            check(headers.get("Content-Encoding") == header,
                  f"Accept-Encoding {accept!r}: Content-Encoding {headers.get('Content-Encoding')}")
            check(headers.get("Content-Type") == "application/wasm",
                  f"Accept-Encoding {accept!r}: type {headers.get('Content-Type')}")
            check("Accept-Encoding" in headers.get("Vary", ""), f"{accept!r}: no Vary header")
        check(gzip.decompress(get(port, "/railslide.wasm", "gzip")[2]) == raw, "gzip body differs")
        status, headers, body = get(port, "/", "gzip")
        page = open(os.path.join(site, "index.html"), "rb").read()
        check(status == 200 and (body == page or gzip.decompress(body) == page), "/ is not the page")
        for stray in ("/CMakeCache.txt", "/build.ninja", "/compile_commands.json"):
            check(get(port, stray)[0] == 404, f"{stray} is served")
    finally:
        server.terminate()
        server.wait()


def check_dist(archive, site_names):
    with tarfile.open(archive) as tar:
        names = tar.getnames()
    tops = {n.split("/")[0] for n in names}
    check(len(tops) == 1, f"{archive}: more than one top folder: {sorted(tops)}")
    files = {n.split("/", 1)[1] for n in names if "/" in n}
    check(files == site_names | {"README.md"},
          f"{archive}: differs from the site: extra {sorted(files - site_names - {'README.md'})}, "
          f"missing {sorted((site_names | {'README.md'}) - files)}")


def main():
    site = sys.argv[1]
    names = check_folder(site)
    if "--dist" in sys.argv:
        check_dist(sys.argv[sys.argv.index("--dist") + 1], names)
    else:
        check_server(site)
        check_stale_copy()
    for f in failures:
        print("site:", f, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"site: {len(names)} files, only the page's; the server honours the compressed copies")


if __name__ == "__main__":
    main()
