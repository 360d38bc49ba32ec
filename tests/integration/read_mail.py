#!/usr/bin/env python3
"""Reads one outbox message with the standard MIME parser: writes its HTML
part and its picture next to it and prints the scene id, the picture's type
and the recipient, one per line."""
import email
import email.policy
import sys

path, out = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
html = msg.get_body(preferencelist=("html",))
with open(out + ".html", "w", encoding="utf-8") as f:
    f.write(html.get_content() if html else "")
kind = ""
for part in msg.iter_attachments():
    if part.get_content_maintype() == "image":
        kind = part.get_content_type()
        with open(out + ".img", "wb") as f:
            f.write(part.get_payload(decode=True))
        break
print(msg.get("X-Skarvo-Scene-ID", ""))
print(kind)
print(msg.get("To", ""))
