<?php
// SPDX-License-Identifier: MIT
// Links in the posted text, found as a mail program would make them
// clickable. Anywhere: http://, https://, ftp://, <a and [url. At the start
// of a word: www., a bare domain name whose last label is a real top-level
// domain ($tlds, keyed by label in lower case, in its own script and in
// its xn-- form), and a bare IPv4 address followed by a path. A domain
// right after "@" is an e-mail address's, and a name followed by "@" its
// local part: neither counts, nor does a link to one of the form's own
// hosts ($hosts, keyed likewise). The rest of an address
// (http://www.example.com/a.html) belongs to its link, up to a space, a
// quote, a bracket or the next marker that counts anywhere. The full stops
// of other scripts (U+3002, U+FF0E, U+FF61) are read as ".". Bytes from
// 0x80 up are taken for letters, and the text needs no valid UTF-8.
//
// The scan reads each text once, with no regular expression, so its cost
// is linear in the text and it can't give up part way.

// What ends the rest of a link.
const MAILVANE_LINK_STOPS = " \t\r\n\f\v<>\"'[]";

// The characters of a word a bare domain is made of.
function mailvane_link_word_chars() {
  static $chars = null;
  if ($chars === null) {
    $chars = 'abcdefghijklmnopqrstuvwxyz0123456789.-';
    for ($byte = 0x80; $byte <= 0xFF; $byte++) {
      $chars .= chr($byte);
    }
  }
  return $chars;
}

// The scheme ("https", "http", "ftp") that ends at $at, right before
// "://", and starts no sooner than $from; '' for none.
function mailvane_link_scheme_before($text, $at, $from) {
  foreach (array('https', 'http', 'ftp') as $scheme) {
    $start = $at - strlen($scheme);
    if ($start >= $from && substr($text, $start, strlen($scheme)) === $scheme) {
      return $scheme;
    }
  }
  return '';
}

// Where the rest of a link from $at ends: at a space, a quote, a bracket
// or the start of the next scheme marker.
function mailvane_link_end($text, $at) {
  $end = $at + strcspn($text, MAILVANE_LINK_STOPS, $at);
  $stretch = substr($text, $at, $end - $at);
  for ($from = 0; ($colon = strpos($stretch, '://', $from)) !== false; $from = $colon + 1) {
    $scheme = mailvane_link_scheme_before($stretch, $colon, 0);
    if ($scheme !== '') {
      return $at + $colon - strlen($scheme);
    }
  }
  return $end;
}

function mailvane_is_digits($text) {
  return $text !== '' && strspn($text, '0123456789') === strlen($text);
}

// Whether a word (lower case, dots at its end taken off) is a bare domain
// of a real top-level domain, or, when a path follows ($path), an IPv4
// address.
function mailvane_link_bare($word, $path, $tlds) {
  $labels = explode('.', $word);
  if (count($labels) < 2) {
    return false;
  }
  $numbers = 0;
  foreach ($labels as $label) {
    if ($label === '' || $label[0] === '-' || substr($label, -1) === '-') {
      return false;
    }
    $numbers += mailvane_is_digits($label) ? 1 : 0;
  }
  if ($numbers === count($labels)) {
    if (!$path || $numbers !== 4) {
      return false;
    }
    foreach ($labels as $label) {
      if (strlen($label) > 3 || (int) $label > 255) {
        return false;
      }
    }
    return true;
  }
  return isset($tlds[end($labels)]);
}

function mailvane_link_count($texts, $tlds, $hosts) {
  $chars = mailvane_link_word_chars();
  $word = array_flip(str_split($chars));
  $stops = array('.' => true, '-' => true);
  $count = 0;
  foreach ($texts as $text) {
    $text = strtr(strtolower($text), array("\xE3\x80\x82" => '.', "\xEF\xBC\x8E" => '.', "\xEF\xBD\xA1" => '.'));
    $length = strlen($text);
    $at = 0;
    while ($at < $length) {
      $c = $text[$at];
      // "<a" as a whole word, not "<abbr>".
      if ($c === '<' && $at + 1 < $length && $text[$at + 1] === 'a'
        && ($at + 2 === $length || strpos('abcdefghijklmnopqrstuvwxyz0123456789_', $text[$at + 2]) === false)) {
        $count++;
        $at += 2;
        continue;
      }
      if ($c === '[' && substr($text, $at, 4) === '[url') {
        $count++;
        $at += 4;
        continue;
      }
      $scheme = substr($text, $at, 8) === 'https://' ? 8 : 0;
      if ($scheme === 0 && (substr($text, $at, 7) === 'http://' || substr($text, $at, 6) === 'ftp://')) {
        $scheme = $c === 'h' ? 7 : 6;
      }
      if ($scheme > 0) {
        $end = mailvane_link_end($text, $at + $scheme);
        $address = substr($text, $at + $scheme, $end - $at - $scheme);
        if (!isset($hosts[substr($address, 0, strcspn($address, '/:?#'))])) {
          $count++;
        }
        $at = $end > $at + $scheme ? $end : $at + $scheme;
        continue;
      }
      $before = $at > 0 ? $text[$at - 1] : ' ';
      if (!isset($word[$c]) || isset($stops[$c]) || isset($word[$before]) || $before === '_' || $before === '@') {
        $at++;
        continue;
      }
      // A word, and what follows it; a scheme at its end belongs to the
      // link after it.
      $end = $at + strspn($text, $chars, $at);
      $next = $end < $length ? $text[$end] : '';
      $own = $end;
      if (substr($text, $end, 3) === '://') {
        $own = $end - strlen(mailvane_link_scheme_before($text, $end, $at));
        $next = $own < $end ? '' : $next;
      }
      $raw = substr($text, $at, $own - $at);
      $candidate = rtrim($raw, '.');
      $link = $next !== '@' && $next !== '_'
        && (strncmp($raw, 'www.', 4) === 0 || mailvane_link_bare($candidate, $next === '/', $tlds));
      if ($link && !isset($hosts[$candidate])) {
        $count++;
      }
      $at = $link && $own === $end ? mailvane_link_end($text, $end) : max($own, $at + 1);
    }
  }
  return $count;
}
