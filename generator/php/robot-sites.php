<?php
// SPDX-License-Identifier: MIT
// The sites a post may come from. A browser names the page a form was
// posted from in Origin, or in older browsers and some privacy settings
// only in Referer; a post naming another site is a robot's, a post naming
// none can't be told apart and passes.

// A URL's site as the list holds it: scheme://host[:port] in lower case,
// the scheme's own port left out; '' for a text that names no site.
function mailvane_site_of($url) {
  $part = parse_url($url);
  if (!is_array($part) || !isset($part['scheme'], $part['host']) || $part['host'] === '') {
    return '';
  }
  $scheme = strtolower($part['scheme']);
  $site = $scheme . '://' . strtolower($part['host']);
  if (isset($part['port'])) {
    $port = (int) $part['port'];
    if (!($scheme === 'http' && $port === 80) && !($scheme === 'https' && $port === 443)) {
      $site .= ':' . $port;
    }
  }
  return $site;
}

// True when Origin (or, without it, Referer) names a site off the list.
// "null" is what a browser sends when it won't say, so Referer decides then.
function mailvane_site_refused($origin, $referer, $sites) {
  if ($origin !== '' && $origin !== 'null') {
    return !in_array(mailvane_site_of($origin), $sites, true);
  }
  if ($referer !== '') {
    return !in_array(mailvane_site_of($referer), $sites, true);
  }
  return false;
}
