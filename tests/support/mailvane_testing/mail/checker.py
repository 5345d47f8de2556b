# SPDX-License-Identifier: MIT
"""A strict reading of one message, the way a careful mail reader sees it.

Parsed with Python's email package (policy.default). `MailCheck(raw)` keeps
the decoded From, Reply-To, Subject and body, and `Problems()` lists every
way the message breaks the rules a mail must keep to arrive intact:
parser defects, raw 8-bit header bytes, header lines over 78 octets that
could have been folded, any line over 998, a missing or malformed Date or
Message-ID, and MIME headers that are missing or don't match the body.

    python3 -m mailvane_testing.mail.checker FILE...   prints each file's report
"""

import email
import email.header
import email.policy
import email.utils
import json
import re
import sys

DAY = r"(Mon|Tue|Wed|Thu|Fri|Sat|Sun)"
MONTH = r"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
# RFC 5322 section 3.3, without the obsolete forms and comments.
DATE_FORM = re.compile(rf"^(?:{DAY}, )?\d{{1,2}} {MONTH} \d{{4}} "
                       r"\d\d:\d\d(?::\d\d)? [+-]\d{4}$")
ATEXT = r"[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+"
DOT_ATOM = rf"{ATEXT}(?:\.{ATEXT})*"
# msg-id: "<" id-left "@" id-right ">", with a dot-atom or a literal right.
MESSAGE_ID_FORM = re.compile(rf"^<({DOT_ATOM})@({DOT_ATOM}|\[[\x21-\x5a\x5e-\x7e]*\])>$")
ENCODINGS = ("7bit", "8bit", "quoted-printable", "base64")
ONE_EACH = ("From", "To", "Subject", "Date", "Message-ID")


def HeaderAndBody(raw):
    """The header block and the body, split at the first empty line."""
    m = re.search(rb"\r?\n\r?\n", raw)
    if not m:
        return raw, b""
    return raw[:m.start()], raw[m.end():]


def PhysicalLines(block):
    return re.split(rb"\r?\n", block) if block else []


class MailCheck:
    def __init__(self, raw):
        self.raw = raw
        self.head, self.body_bytes = HeaderAndBody(raw)
        self.msg = email.message_from_bytes(raw, policy=email.policy.default)
        self._legacy = email.message_from_bytes(raw)

    # -- decoded values ----------------------------------------------------------

    def Addresses(self, name):
        """(display name, address) for each address in every field of that name."""
        found = []
        for field in self.msg.get_all(name, []):
            found += [(a.display_name, a.addr_spec) for a in field.addresses]
        return found

    def Decoded(self, name):
        """The field decoded as RFC 2047 says, white space between encoded words
        dropped (policy.default keeps it inside a display name)."""
        value = self._legacy.get(name)
        if value is None:
            return None
        return str(email.header.make_header(email.header.decode_header(value)))

    def DisplayName(self, name):
        """The display name of a one-address field, decoded by RFC 2047."""
        text = self.Decoded(name)
        if text is None:
            return None
        display, _ = email.utils.parseaddr(text)
        return display

    def Subject(self):
        value = self.msg.get("Subject")
        return None if value is None else self.Decoded("Subject")

    def Body(self):
        """The body as text, line breaks as "\\n"."""
        return self.msg.get_content().replace("\r\n", "\n")

    def Charset(self):
        return self.msg.get_content_charset()

    def MessageIdDomain(self):
        m = MESSAGE_ID_FORM.match(str(self.msg.get("Message-ID", "")).strip())
        return m.group(2) if m else None

    # -- the rules -----------------------------------------------------------------

    def Problems(self, fold_limit=78):
        # Decoding the body (in the MIME checks) records its defects too.
        mime = self._MimeProblems()
        problems = [f"message: {type(d).__name__}: {d}" for d in self.msg.defects]
        for name, value in self.msg.items():
            problems += [f"{name}: {type(d).__name__}: {d}"
                         for d in getattr(value, "defects", [])]
        return problems + self._LineProblems(fold_limit) + self._FieldProblems() + mime

    def _LineProblems(self, fold_limit):
        problems = []
        for line in PhysicalLines(self.head):
            if any(b > 0x7F for b in line):
                problems.append(f"raw 8-bit octets in a header line: {line[:60]!r}")
            for word in re.findall(rb"=\?[^?\s]+\?[BbQq]\?[^?\s]*\?=", line):
                if len(word) > 75:
                    problems.append(f"encoded word of {len(word)} characters (limit 75)")
            if len(line) > 998:
                problems.append(f"header line of {len(line)} octets (limit 998)")
            elif len(line) > fold_limit and re.search(rb"\S[ \t]+\S", line[1:fold_limit]):
                # Only a line with a blank inside its first part could have
                # been folded before the limit.
                problems.append(f"header line of {len(line)} octets could be folded: "
                                f"{line[:60]!r}")
        for n, line in enumerate(PhysicalLines(self.body_bytes)):
            if len(line) > 998:
                problems.append(f"body line {n + 1} is {len(line)} octets (limit 998)")
        if re.search(rb"(?<!\r)\n", self.raw) and b"\r\n" in self.raw:
            problems.append("line breaks mix CR LF and bare LF")
        if re.search(rb"\r(?!\n)", self.raw):
            problems.append("a bare CR")
        return problems

    def _FieldProblems(self):
        problems = []
        for name in ONE_EACH:
            count = len(self.msg.get_all(name, []))
            if count != 1:
                problems.append(f"{count} {name} fields (exactly one expected)")
        date = self.msg.get("Date")
        if date is not None:
            text = re.sub(r"\s+", " ", str(date)).strip()
            raw_text = self._RawValue("Date")
            if not DATE_FORM.match(raw_text):
                problems.append(f"Date not in RFC 5322 form: {raw_text!r}")
            elif email.utils.parsedate_to_datetime(text) is None:
                problems.append(f"Date does not parse: {raw_text!r}")
        mid = self.msg.get("Message-ID")
        if mid is not None and not MESSAGE_ID_FORM.match(self._RawValue("Message-ID")):
            problems.append(f"Message-ID not of the form <left@right>: "
                            f"{self._RawValue('Message-ID')!r}")
        return problems

    def _RawValue(self, name):
        value = self._legacy.get(name, "")
        return re.sub(r"\s+", " ", str(value)).strip()

    def _MimeProblems(self):
        problems = []
        version = self._RawValue("MIME-Version")
        if not version:
            problems.append("no MIME-Version")
        elif not re.match(r"^1\.0(\s*\(.*\))?$", version):
            problems.append(f"MIME-Version is {version!r}")
        if self.msg.get("Content-Type") is None:
            problems.append("no Content-Type")
        elif self.msg.get_content_type() == "text/plain" and not self.Charset():
            problems.append("text/plain without a charset")
        cte = self.msg.get("Content-Transfer-Encoding")
        if cte is None:
            problems.append("no Content-Transfer-Encoding")
        elif str(cte).strip().lower() not in ENCODINGS:
            problems.append(f"Content-Transfer-Encoding {str(cte)!r}")
        elif str(cte).strip().lower() == "7bit" and any(b > 0x7F for b in self.body_bytes):
            problems.append("8-bit octets in a body declared 7bit")
        if self.msg.get_content_maintype() == "text":
            try:
                payload = self.msg.get_payload(decode=True) or b""
                payload.decode(self.Charset() or "us-ascii")
            except (LookupError, UnicodeDecodeError) as e:
                problems.append(f"the body does not decode as {self.Charset()}: {e}")
        return problems

    def Report(self):
        return {
            "problems": self.Problems(),
            "from": self.Addresses("From"),
            "reply_to": self.Addresses("Reply-To"),
            "to": self.Addresses("To"),
            "from_name": self.DisplayName("From"),
            "subject": self.Subject(),
            "date": self._RawValue("Date") or None,
            "message_id": self._RawValue("Message-ID") or None,
            "mime": {name: self._RawValue(name) or None for name in
                     ("MIME-Version", "Content-Type", "Content-Transfer-Encoding")},
            "longest_header_line": max((len(l) for l in PhysicalLines(self.head)), default=0),
            "body": self.Body() if self.msg.get_content_maintype() == "text" else None,
        }


def main(argv):
    status = 0
    for path in argv[1:]:
        with open(path, "rb") as f:
            report = MailCheck(f.read()).Report()
        status |= bool(report["problems"])
        print(json.dumps({path: report}, ensure_ascii=False, indent=2))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
