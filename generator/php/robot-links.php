<?php
// SPDX-License-Identifier: MIT
// Links in the posted text. Anywhere: http://, https://, ftp://, <a and
// [url. At the start of a word: www., and a bare domain name (labels of
// letters, digits and hyphens, a final label of 2 to 24 letters, then a
// slash, a space, punctuation or the end), such as bit.ly/x or
// cheap-pills.ru. A domain right after "@" is an e-mail address's, and a
// name followed by "@" its local part: neither counts. The rest of an
// address (http://www.example.com/a.html) belongs to its link, up to a
// space, a quote, a bracket or the next marker that counts anywhere.
// Bytes from 0x80 up are taken for letters (so café.example is a domain),
// and the text needs no valid UTF-8.

function mailvane_link_count($texts) {
  static $pattern = null;
  if ($pattern === null) {
    $anywhere = '(?:https?|ftp):\/\/|<a\b|\[url';
    $rest = '(?:(?!' . $anywhere . ')[^\s<>"\'\[\]])*';
    $start = '(?<![A-Za-z0-9_\x80-\xFF.@-])';
    $domain = '(?:[a-z0-9\x80-\xFF](?:[a-z0-9\x80-\xFF-]*[a-z0-9\x80-\xFF])?\.)+[a-z\x80-\xFF]{2,24}' .
      '(?![A-Za-z0-9_\x80-\xFF@-])';
    $pattern = '/(?:(?:https?|ftp):\/\/' . $rest . '|<a\b|\[url|' . $start . 'www\.' . $rest .
      '|' . $start . $domain . $rest . ')/i';
  }
  $count = 0;
  foreach ($texts as $text) {
    $found = preg_match_all($pattern, $text);
    $count += $found === false ? 0 : $found;
  }
  return $count;
}
