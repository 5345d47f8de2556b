<?php
// SPDX-License-Identifier: MIT
// At most so many mails an hour from one visitor address. The counters are
// one file of "SECONDS KEY" lines, KEY being the address's HMAC under the
// build's secret, so no address is ever written down. Every update holds
// an exclusive lock on a file of its own and replaces the counters through
// a sibling file, so two posts at once are both counted and a crash leaves
// the old counters whole.

// The folder of the counters, or null when it can't be used safely: when
// it lies inside the document root (where the web server would hand its
// files out) or, without a configured folder, when it isn't ours alone.
// That one is a folder of the temporary folder named after the script and
// tagged by the secret, since counters under another secret are of no use;
// it is made with mode 0700, and an existing one taken only when it is no
// link and chmod, which only its owner can do, makes it 0700 again.
function mailvane_state_folder($configured, $script, $secret, $docroot) {
  $own = $configured === '';
  $dir = $own ? rtrim(sys_get_temp_dir(), '/\\') . DIRECTORY_SEPARATOR . 'mailvane-' .
    preg_replace('/[^A-Za-z0-9._-]/', '_', basename($script)) . '-' .
    substr(hash_hmac('sha256', 'folder', $secret), 0, 12) : $configured;
  $root = $docroot !== '' ? @realpath($docroot) : false;
  $real = @realpath($dir);
  if ($real === false) {
    $parent = @realpath(dirname($dir));
    $real = $parent === false ? false : rtrim($parent, '/\\') . DIRECTORY_SEPARATOR . basename($dir);
  }
  if ($real === false || ($root !== false
    && mailvane_path_within($real, $root, DIRECTORY_SEPARATOR == '\\'))) {
    return null;
  }
  if (!@is_dir($dir) && !@mkdir($dir, 0700) && !@is_dir($dir)) {
    return null;
  }
  if ($own && (@is_link($dir) || !@chmod($dir, 0700))) {
    return null;
  }
  return $dir;
}

// Counts one mail from $address unless $limit were counted in the hour up
// to $now: true when counted (the mail may go), false when over the limit,
// null when the counters could not be read or written.
function mailvane_rate_take($dir, $secret, $address, $limit, $now) {
  $key = hash_hmac('sha256', 'address ' . $address, $secret);
  $lock = @fopen($dir . DIRECTORY_SEPARATOR . 'lock', 'c');
  if ($lock === false) {
    return null;
  }
  if (!flock($lock, LOCK_EX)) {
    fclose($lock);
    return null;
  }
  $path = $dir . DIRECTORY_SEPARATOR . 'counters';
  $kept = array();
  $mine = 0;
  $text = @is_file($path) ? @file_get_contents($path) : '';
  $result = is_string($text) ? true : null;
  if ($result) {
    foreach (explode("\n", $text) as $line) {
      if (preg_match('/^([0-9]{1,12}) ([0-9a-f]{64})$/D', $line, $entry) === 1 &&
        $now - (int) $entry[1] < 3600) {
        $kept[] = $line;
        $mine += $entry[2] === $key ? 1 : 0;
      }
    }
    $result = $mine < $limit;
  }
  if ($result) {
    $kept[] = $now . ' ' . $key;
    $next = $path . '.new';
    if (@file_put_contents($next, implode("\n", $kept) . "\n") === false || !@chmod($next, 0600) ||
      !@rename($next, $path)) {
      $result = null;
    }
  }
  flock($lock, LOCK_UN);
  fclose($lock);
  return $result;
}
