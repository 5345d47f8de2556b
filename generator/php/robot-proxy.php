<?php
// SPDX-License-Identifier: MIT
// The visitor behind a proxy the owner trusts (a CDN, a load balancer, the
// host's own proxy). Such a proxy adds the address it was reached from to
// the end of X-Forwarded-For (or of Forwarded as for=), so the visitor is
// the right-most address there that is not itself a trusted proxy; what
// stands further left came from the client and could be anything. A post
// from any other address is its own visitor, and its forwarded headers
// are never read.

// Whether an address (text) lies in a network "ADDRESS/PREFIX". An
// IPv4-mapped IPv6 address is taken as its IPv4 address.
function mailvane_in_network($address, $network) {
  list($base, $prefix) = explode('/', $network, 2);
  $packed = @inet_pton($address);
  $wanted = @inet_pton($base);
  if (!is_string($packed) || !is_string($wanted)) {
    return false;
  }
  if (strlen($packed) === 16 && strncmp($packed, "\0\0\0\0\0\0\0\0\0\0\xFF\xFF", 12) === 0) {
    $packed = substr($packed, 12);
  }
  if (strlen($packed) !== strlen($wanted)) {
    return false;
  }
  $bits = (int) $prefix;
  $whole = $bits >> 3;
  if (strncmp($packed, $wanted, $whole) !== 0) {
    return false;
  }
  if ($bits & 7) {
    $mask = (0xFF << (8 - ($bits & 7))) & 0xFF;
    return (ord($packed[$whole]) & $mask) === (ord($wanted[$whole]) & $mask);
  }
  return true;
}

function mailvane_trusted($address, $proxies) {
  foreach ($proxies as $network) {
    if (mailvane_in_network($address, $network)) {
      return true;
    }
  }
  return false;
}

// The addresses a Forwarded header names in its for= parameters, in
// order: "for=192.0.2.60", "for=\"[2001:db8::1]:4711\"".
function mailvane_forwarded_for($header) {
  $addresses = array();
  foreach (explode(',', $header) as $element) {
    foreach (explode(';', $element) as $pair) {
      $pair = trim($pair);
      if (strncasecmp($pair, 'for=', 4) !== 0) {
        continue;
      }
      $value = trim(substr($pair, 4), '"');
      if ($value !== '' && $value[0] === '[') {
        $value = substr($value, 1, strcspn($value, ']') - 1);
      } elseif (substr_count($value, ':') === 1) {
        $value = substr($value, 0, strpos($value, ':'));
      }
      $addresses[] = $value;
    }
  }
  return $addresses;
}

// The address a post counts for: REMOTE_ADDR, or behind a trusted proxy
// the right-most forwarded address that isn't trusted. A proxy that names
// no such address (or one that is no address) leaves REMOTE_ADDR.
function mailvane_client_address($remote, $forwarded_for, $forwarded, $proxies) {
  if (!mailvane_trusted($remote, $proxies)) {
    return $remote;
  }
  $chain = $forwarded_for !== '' ? array_map('trim', explode(',', $forwarded_for))
    : mailvane_forwarded_for($forwarded);
  for ($i = count($chain) - 1; $i >= 0; $i--) {
    if (filter_var($chain[$i], FILTER_VALIDATE_IP) === false) {
      return $remote;
    }
    if (!mailvane_trusted($chain[$i], $proxies)) {
      return $chain[$i];
    }
  }
  return $remote;
}
