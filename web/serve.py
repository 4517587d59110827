#!/usr/bin/env python3
"""Serves the browser build's site folder on 127.0.0.1 only, with the types browsers insist on
for wasm, and the precompressed .br or .gz copy of a file to a browser that accepts it."""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".svg": "image/svg+xml",
        ".txt": "text/plain; charset=utf-8",
    }
    encodings = (("br", ".br"), ("gzip", ".gz"))

    def accepted(self):
        wanted = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.partition(";")
            q = 1.0
            for param in params.split(";"):
                key, _, value = param.strip().partition("=")
                if key == "q":
                    try:
                        q = float(value)
                    except ValueError:
                        q = 0.0
            if q > 0:
                wanted.add(name.strip().lower())
        return wanted

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if os.path.isfile(path):
            wanted = self.accepted()
            for name, suffix in self.encodings:
                # A copy older than its file is stale (the file was rebuilt or edited): unused.
                if (name in wanted and os.path.isfile(path + suffix)
                        and os.path.getmtime(path + suffix) >= os.path.getmtime(path)):
                    f = open(path + suffix, "rb")
                    stat = os.fstat(f.fileno())
                    self.send_response(200)
                    # The copy goes out with its original's type.
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Encoding", name)
                    self.send_header("Content-Length", str(stat.st_size))
                    self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
                    self.end_headers()
                    return f
        return super().send_head()

    def end_headers(self):
        # One URL answers with different bytes by what the browser accepts.
        self.send_header("Vary", "Accept-Encoding")
        # A fresh build must reach the page; the service worker keeps the offline copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if "--quiet" not in sys.argv:
            super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A page closed mid-download is no fault of the server.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.dir)
    with Server(("127.0.0.1", args.port), handler) as server:
        print(f"serving {args.dir} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
