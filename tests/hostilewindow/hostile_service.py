#!/usr/bin/env python3
"""A stand-in for the service on loopback that answers every request with
hostile JSON, in turn: 100,000 nested arrays, 20 MB, a truncated envelope.
Prints its port on the first line of stdout; appends the kind of each answer
to the file named by its argument. Serves until it is ended."""
import http.server
import sys

DEEP = b"[" * 100000 + b"]" * 100000
HUGE = b'{"success": true, "status": "OK", "country": [' + b'{"name": "x", "ID": 1},' * 900000 + b"{}]}"
MALFORMED = b'{"success": true, "status": "OK", "country": [{"name": "\xff\xfe\x00'
KINDS = [("deep", DEEP), ("huge", HUGE), ("malformed", MALFORMED)]
served = 0


class Hostile(http.server.BaseHTTPRequestHandler):
    def answer(self):
        global served
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        kind, body = KINDS[served % len(KINDS)]
        served += 1
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        with open(sys.argv[1], "a") as log:
            log.write(kind + " " + self.path + "\n")

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Hostile)
print(server.server_address[1], flush=True)
server.serve_forever()
