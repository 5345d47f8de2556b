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

// What keeps the post from counting as one from a page open for at least
// $least seconds in the last day: '' for nothing, 'missing' without a
// token (the page's script never ran, or the page is older than it), 'soon' for one too young, 'stale'
// for one older than a day, from the future or not signed by this
// script's secret.
function mailvane_token_problem($token, $secret, $now, $least) {
  if ($token === null || $token === '') {
    return 'missing';
  }
  $age = mailvane_token_age($token, $secret, $now);
  if ($age === null || $age < 0 || $age > 86400) {
    return 'stale';
  }
  return $age < $least ? 'soon' : '';
}

function mailvane_token_refused($token, $secret, $now, $least) {
  return mailvane_token_problem($token, $secret, $now, $least) !== '';
}

// The line the error page shows for a problem, in words for the visitor.
function mailvane_token_refusal($problem) {
  if ($problem === 'soon') {
    return 'Your message was not sent because it came too quickly after the page opened. Please wait a few seconds and send it again.';
  }
  if ($problem === 'missing') {
    return 'Your message was not sent because the form was not ready: the page may be out of date, or its script could not run. Please reload the page and send it again.';
  }
  return 'Your message was not sent because the form\'s page is out of date. Please reload the page and send your message again.';
}
