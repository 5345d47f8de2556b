<?php
// SPDX-License-Identifier: MIT
// Links in the posted text: every http:// or https:// address, every
// www. not right after one of those (http://www.example.com is one link),
// and every <a tag.

function mailvane_link_count($texts) {
  $count = 0;
  foreach ($texts as $text) {
    $found = preg_match_all('/https?:\/\/(?:www\.)?|www\.|<a\b/i', $text);
    $count += $found === false ? 0 : $found;
  }
  return $count;
}
