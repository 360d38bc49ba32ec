#!/usr/bin/env python3
"""Reads one outbox message with the standard MIME parser: writes its HTML
part and its picture next to it and prints the scene id, the picture's type,
the recipient and, as one line of JSON, what a mail reader shows of the HTML:
the text of every table row's cells and the address of every link."""
import email
import email.policy
import html.parser
import json
import sys


class Shown(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.links = [], []
        self._cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self._cell = ""
        elif tag == "a":
            self.links.append(dict(attrs).get("href", ""))

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None and self.rows:
            self.rows[-1].append(self._cell)
            self._cell = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data


path, out = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
html_part = msg.get_body(preferencelist=("html",))
body = html_part.get_content() if html_part else ""
with open(out + ".html", "w", encoding="utf-8") as f:
    f.write(body)
kind = ""
for part in msg.iter_attachments():
    if part.get_content_maintype() == "image":
        kind = part.get_content_type()
        with open(out + ".img", "wb") as f:
            f.write(part.get_payload(decode=True))
        break
shown = Shown()
shown.feed(body)
shown.close()
print(msg.get("X-Skarvo-Scene-ID", ""))
print(kind)
print(msg.get("To", ""))
print(json.dumps({"rows": shown.rows, "links": shown.links}, ensure_ascii=False))
