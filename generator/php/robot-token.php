<?php
// SPDX-License-Identifier: MIT
// Time on the page: the script hands out a signed time when the form's
// page asks for one, and a post has to bring it back no sooner than the
// least number of seconds and within a day. The signature is an HMAC under
// the build's secret, so a client can only fetch a token and wait, never
// make one up or move its time back.

// The time and its signature, "SECONDS.HEX".
function mailvane_token_make($secret, $now) {
  return $now . '.' . hash_hmac('sha256', 'token ' . $now, $secret);
}

// Seconds since the token was made, or null for anything this build did
// not sign (a missing field, an array, a changed time or signature).
function mailvane_token_age($token, $secret, $now) {
  if (!is_string($token) || preg_match('/^([0-9]{1,12})\.([0-9a-f]{64})$/D', $token, $part) !== 1) {
    return null;
  }
  if (!hash_equals(hash_hmac('sha256', 'token ' . $part[1], $secret), $part[2])) {
    return null;
  }
  return $now - (int) $part[1];
}

// True when the post did not come from a page open for at least $least
// seconds in the last day.
function mailvane_token_refused($token, $secret, $now, $least) {
  $age = mailvane_token_age($token, $secret, $now);
  return $age === null || $age < $least || $age > 86400;
}
