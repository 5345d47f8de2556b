# SPDX-License-Identifier: MIT
"""The owner's and the visitors' values the form suites post and build
with: plain ones, an address with every character allowed before its @,
a name full of quotes and backslashes, and text far from ASCII."""

OWNER = "owner@example.com"
SENDER = "forms@example.com"
# Every character an address may hold before its @ besides letters and
# digits, so that mail()'s shell quoting of the envelope sender is tried.
ODD_SENDER = "web.forms!#$%&'*+/=?^_`{|}~-x@mail.example-site.com"
THANKS = "/thanks.html"

VISITOR = {
    "name": "Ada Lovelace",
    "email": "ada@example.org",
    "subject": "Opening hours",
    "message": "Are you open on Sunday?\r\nI would like to visit.",
}
TRICKY_NAME = 'Ada "The Countess" \\ Lovelace \\"x'
NON_ASCII = {
    "name": "Zoë Ünal-Çelik 山田 \"Q\" \\",
    "email": "zoe@example.org",
    "subject": "Grüße aus Köln – こんにちは 🙂",
    "message": "Straße, café, naïve.\r\n日本語のメッセージ。",
}
