<?php
// SPDX-License-Identifier: MIT
// At most so many posts an hour from one visitor. A visitor is an IPv4
// address or the /64 an IPv6 address lies in; the /48 around it (one
// customer's usual allocation) has a limit of its own, 8 times as high.
// A name that is counted is written down only as 8 bytes of its HMAC
// under the build's secret. The counters are 4096 bucket files, "rate-"
// and three hex digits of that HMAC, each a run of 16-byte entries, oldest
// first: the 8 bytes, the second a post was counted in and how many were
// counted in it (32-bit big-endian). So one count reads one bucket of at
// most 64 kB, however many visitors came: entries older than an hour go
// when their bucket is next written, and a full bucket loses its oldest
// entries first. An update holds the bucket's lock, waited for at most
// 2 s, so two posts at once are both counted. A bucket that can't be
// read, locked or written answers null, never a refusal: a full disk
// must not turn visitors away.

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

// The visitor a post counts for: an IPv4 address as itself, an IPv6
// address as its /64 (one server is given 2^64 of them), an IPv4-mapped
// IPv6 address as its IPv4 address; a text that is no address as itself.
function mailvane_visitor($address) {
  $packed = @inet_pton($address);
  if (!is_string($packed) || strlen($packed) !== 16) {
    return $address;
  }
  if (strncmp($packed, "\0\0\0\0\0\0\0\0\0\0\xFF\xFF", 12) === 0) {
    return inet_ntop(substr($packed, 12));
  }
  return bin2hex(substr($packed, 0, 8)) . '::/64';
}

// The /48 network of an IPv6 visitor, null for any other.
function mailvane_visitor_network($address) {
  $visitor = mailvane_visitor($address);
  return substr($visitor, -5) === '::/64' ? substr($visitor, 0, 12) . '::/48' : null;
}

// Counts one post from $address against the limits of its visitor and,
// for IPv6, its /48: true when counted (the post may go on), false when
// over a limit, null when a counter could not be kept. The /64 is counted
// first, so a /64 over its own limit never uses up its neighbours' share
// of the /48.
function mailvane_rate_take($dir, $secret, $address, $limit, $now) {
  $taken = mailvane_count_take($dir, $secret, 'visitor ' . mailvane_visitor($address), $limit, $now);
  $network = mailvane_visitor_network($address);
  if ($taken !== true || $network === null) {
    return $taken;
  }
  return mailvane_count_take($dir, $secret, 'network ' . $network, 8 * $limit, $now);
}

// Counts one more for $name unless $limit were counted in the hour up to
// $now: true when counted, false when over the limit, null when its bucket
// could not be read or written, or its lock not taken within 2 s.
function mailvane_count_take($dir, $secret, $name, $limit, $now) {
  $hash = hash_hmac('sha256', $name, $secret, true);
  $key = substr($hash, 2, 8);
  $path = $dir . DIRECTORY_SEPARATOR . 'rate-' . substr(bin2hex($hash), 0, 3);
  $mask = umask(0077);
  $handle = @fopen($path, 'c+');
  umask($mask);
  if ($handle === false) {
    return null;
  }
  $deadline = microtime(true) + 2;
  while (!flock($handle, LOCK_EX | LOCK_NB, $busy)) {
    if (!$busy || microtime(true) >= $deadline) {
      fclose($handle);
      return null;
    }
    usleep(5000);
  }
  $data = stream_get_contents($handle, 65536, 0);
  $result = is_string($data) ? true : null;
  if ($result) {
    $size = strlen($data) - strlen($data) % 16;
    // The first entry of the last hour; the entries are in time order.
    $low = 0;
    $high = $size >> 4;
    while ($low < $high) {
      $middle = ($low + $high) >> 1;
      if ($now - unpack('N', $data, ($middle << 4) + 8)[1] >= 3600) {
        $low = $middle + 1;
      } else {
        $high = $middle;
      }
    }
    $first = $low << 4;
    $mine = 0;
    $last = -1;
    for ($at = strpos($data, $key, $first); $at !== false && $at < $size; $at = strpos($data, $key, $at + 1)) {
      if (($at & 15) === 0) {
        $entry = unpack('Nsecond/Ncount', $data, $at + 8);
        $mine += $entry['count'];
        $last = $entry['second'] === $now ? $at : -1;
      }
    }
    $result = $mine < $limit;
    $written = true;
    if ($result && $last >= 0 && $first === 0 && $size === strlen($data)) {
      $entry = unpack('Ncount', $data, $last + 12);
      $written = fseek($handle, $last + 12) === 0 && @fwrite($handle, pack('N', $entry['count'] + 1)) === 4;
    } elseif ($result && $first === 0 && $size === strlen($data) && $size + 16 <= 65536) {
      $written = fseek($handle, $size) === 0 && @fwrite($handle, $key . pack('NN', $now, 1)) === 16;
    } elseif ($result || $first > 0) {
      $kept = (string) substr($data, $first, $size - $first) . ($result ? $key . pack('NN', $now, 1) : '');
      $kept = strlen($kept) > 65536 ? substr($kept, -65536) : $kept;
      $written = @rewind($handle) && @fwrite($handle, $kept) === strlen($kept) && ftruncate($handle, strlen($kept));
    }
    // A write that failed (a full disk, a quota) counted nothing, and a
    // visitor is never refused for it.
    $result = $result && !(@fflush($handle) && $written) ? null : $result;
  }
  flock($handle, LOCK_UN);
  fclose($handle);
  return $result;
}
