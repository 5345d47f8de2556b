<?php
// SPDX-License-Identifier: MIT
// The mail as the handler script builds it: the sender's header with the
// visitor's name, Reply-To, Date, Message-ID, the MIME headers, header
// texts as RFC 2047 words folded to short lines, and the body with CR LF
// line breaks. Core PHP only (7.4 and later), no mbstring.

// Each maximal ill-formed subsequence becomes one U+FFFD, as browsers and
// Python decode it. The text is taken in pieces of 64 kB, cut before a
// byte that starts a character (or, in a run of stray continuation
// bytes, anywhere), so that the pattern's work per piece stays within
// PCRE's limits and the cost is linear in the text.
function mailvane_clean_utf8($text) {
  if (preg_match('//u', $text) === 1) {
    return $text;
  }
  $pattern = '/(?:[\x00-\x7F]|[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]'
    . '|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}|\xED[\x80-\x9F][\x80-\xBF]'
    . '|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}|\xF4[\x80-\x8F][\x80-\xBF]{2})++'
    . '(*SKIP)(*FAIL)'
    . '|\xE0[\xA0-\xBF]?|[\xE1-\xEC\xEE\xEF][\x80-\xBF]?|\xED[\x80-\x9F]?'
    . '|\xF0(?:[\x90-\xBF][\x80-\xBF]?)?|[\xF1-\xF3](?:[\x80-\xBF][\x80-\xBF]?)?'
    . '|\xF4(?:[\x80-\x8F][\x80-\xBF]?)?|[\x80-\xFF]/';
  $clean = '';
  for ($at = 0, $length = strlen($text); $at < $length; $at = $cut) {
    $cut = min($at + 65536, $length);
    for ($back = 0; $back < 4 && $cut - $back > $at && $cut < $length; $back++) {
      if ((ord($text[$cut - $back]) & 0xC0) != 0x80) {
        $cut -= $back;
        break;
      }
    }
    $clean .= preg_replace($pattern, "\xEF\xBF\xBD", substr($text, $at, $cut - $at));
  }
  return $clean;
}

// Without the UTF-8 option the page's encoding is unknown: text that is
// valid UTF-8 throughout almost surely is UTF-8, anything else is taken
// as windows-1252, which browsers use for pages labelled Latin-1.
function mailvane_charset($utf8, $texts) {
  if ($utf8) {
    return 'UTF-8';
  }
  foreach ($texts as $text) {
    if (preg_match('//u', $text) !== 1) {
      return 'windows-1252';
    }
  }
  return 'UTF-8';
}

// The copy of a visitor's text that goes into a header: no control
// characters (readers that split lines at U+0085, U+2028 or U+2029 would
// otherwise see an injected header), at most 200 characters.
function mailvane_header_text($text, $charset) {
  if ($charset == 'UTF-8') {
    $text = preg_replace('/[\x00-\x1F\x7F]|\xC2\x85|\xE2\x80[\xA8\xA9]/', '', $text);
    if (strlen($text) > 200 && preg_match('/^.{200}/su', $text, $cut) === 1) {
      $text = $cut[0];
    }
    return $text;
  }
  return substr(preg_replace('/[\x00-\x1F\x7F]/', '', $text), 0, 200);
}

// Joins pieces with single spaces after "Name:", starting a folded line
// before a piece that would take the line past 78 octets. An empty piece
// stands for a second space in a row and stays on its line, so no folded
// line is white space only. Address headers may fold right after the
// name; an unstructured text may not, since readers would keep the space
// of that fold as the text's first character.
function mailvane_fold($name, $pieces, $foldAfterName) {
  $out = $name . ':';
  $line = strlen($out);
  foreach ($pieces as $piece) {
    $size = strlen($piece);
    if ($piece !== '' && $line + 1 + $size > 78
        && ($foldAfterName || $line > strlen($name) + 1)) {
      $out .= "\r\n";
      $line = 0;
    }
    $out .= ' ' . $piece;
    $line += 1 + $size;
  }
  return $out;
}

// RFC 2047 B-words of at most 75 octets, each holding whole characters;
// the first is shorter when it shares its line with "Name: ".
function mailvane_encoded_words($text, $charset, $name) {
  $frame = strlen('=?' . $charset . '?B??=');
  $room = min(75, 78 - strlen($name) - 2) - $frame;
  $words = [];
  for ($at = 0, $length = strlen($text); $at < $length; $at += $size) {
    $size = min(intdiv($room, 4) * 3, $length - $at);
    while ($charset == 'UTF-8' && $size > 1 && $at + $size < $length
        && (ord($text[$at + $size]) & 0xC0) == 0x80) {
      $size--;
    }
    $words[] = '=?' . $charset . '?B?' . base64_encode(substr($text, $at, $size)) . '?=';
    $room = 75 - $frame;
  }
  return $words;
}

// Printable ASCII goes as it is, unless it holds "=?", which a reader
// would take for the start of an encoded word.
function mailvane_is_plain($text) {
  return preg_match('/^[\x20-\x7E]*$/D', $text) === 1 && strpos($text, '=?') === false;
}

// A header of unstructured text, such as Subject, without its name.
function mailvane_text_header($name, $text, $charset) {
  $pieces = mailvane_is_plain($text) ? explode(' ', $text)
    : mailvane_encoded_words($text, $charset, $name);
  return substr(mailvane_fold($name, $pieces, false), strlen($name) + 2);
}

// "Name: DISPLAY <address>", the display name a quoted string or encoded
// words, left out when there is none.
function mailvane_address_header($name, $display, $address, $charset) {
  $pieces = [];
  if ($display !== '') {
    $pieces = mailvane_is_plain($display)
      ? explode(' ', '"' . addcslashes($display, '"\\') . '"')
      : mailvane_encoded_words($display, $charset, $name);
  }
  $pieces[] = '<' . $address . '>';
  return mailvane_fold($name, $pieces, true);
}

// The addresses of a comma-separated list such as $to.
function mailvane_addresses($list) {
  return preg_split('/\s*,\s*/', trim($list), -1, PREG_SPLIT_NO_EMPTY);
}

// The sender as an address a header can hold. An owner address that is
// no plain address (say o"ne@example.com) keeps its text in a quoted
// local part, so that the From header still reads as one mailbox.
function mailvane_mailbox($address) {
  if (filter_var($address, FILTER_VALIDATE_EMAIL) !== false) {
    return $address;
  }
  $at = strrpos($address, '@');
  $domain = $at === false ? '' : substr($address, $at + 1);
  if (preg_match('/^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$/D', $domain) !== 1) {
    $at = strlen($address);
    $domain = 'localhost';
  }
  $local = preg_replace('/[^\x20-\x7E]/', '', substr($address, 0, $at));
  return '"' . addcslashes($local, '"\\') . '"@' . $domain;
}

// Whether some line of a CR LF text is longer than 998 octets, in one
// pass over the text.
function mailvane_has_long_line($text) {
  for ($at = 0, $length = strlen($text); $at <= $length; $at = $end + 2) {
    $end = strpos($text, "\r\n", $at);
    if ($end === false) {
      $end = $length;
    }
    if ($end - $at > 998) {
      return true;
    }
  }
  return false;
}

// Everything the mail is made of, decided once: the SMTP path may still
// have to send the body quoted-printable (mailvane_message_text).
function mailvane_message($to, $subject, $body, $name, $email, $sender, $utf8) {
  $charset = mailvane_charset($utf8, [$subject, $body, $name, $email]);
  if ($charset == 'UTF-8') {
    $subject = mailvane_clean_utf8($subject);
    $body = mailvane_clean_utf8($body);
    $name = mailvane_clean_utf8($name);
  }
  $display = mailvane_header_text($name, $charset);
  $mailbox = mailvane_mailbox($sender);
  $headers = [mailvane_address_header('From', $display, $mailbox, $charset)];
  if (filter_var($email, FILTER_VALIDATE_EMAIL) !== false) {
    $headers[] = mailvane_address_header('Reply-To', $display, $email, $charset);
  }
  $headers[] = 'Date: ' . date('r');
  $headers[] = 'Message-ID: <' . bin2hex(random_bytes(16)) . strrchr($mailbox, '@') . '>';
  $headers[] = 'MIME-Version: 1.0';
  $headers[] = 'Content-Type: text/plain; charset=' . $charset;
  $body = preg_replace('/\r\n?|\n/', "\r\n", $body);
  return [
    'to' => $to,
    'subject' => mailvane_text_header('Subject', mailvane_header_text($subject, $charset), $charset),
    'headers' => implode("\r\n", $headers),
    'body' => $body,
    'eightbit' => preg_match('/[\x80-\xFF]/', $body) === 1,
    'long' => mailvane_has_long_line($body),
    'envelope' => filter_var($sender, FILTER_VALIDATE_EMAIL) !== false ? $sender : '',
  ];
}

// The header block after To and Subject, and the body, in the encoding
// the way out allows: quoted-printable for a line over 998 octets, and
// for 8-bit text where the server can't take 8-bit.
function mailvane_message_parts($message, $eightbitAllowed) {
  $body = $message['body'];
  $encoding = '8bit';
  if ($message['long'] || ($message['eightbit'] && !$eightbitAllowed)) {
    $encoding = 'quoted-printable';
    $body = quoted_printable_encode($body);
  }
  return [$message['headers'] . "\r\nContent-Transfer-Encoding: " . $encoding, $body];
}

// The whole mail as one text, To and Subject first, as PHP's mail()
// hands it to sendmail.
function mailvane_message_text($message, $eightbitAllowed) {
  list($headers, $body) = mailvane_message_parts($message, $eightbitAllowed);
  return 'To: ' . $message['to'] . "\r\nSubject: " . $message['subject'] . "\r\n"
    . $headers . "\r\n\r\n" . $body . "\r\n";
}
