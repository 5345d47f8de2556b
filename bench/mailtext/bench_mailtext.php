<?php
// SPDX-License-Identifier: MIT
// Cost of the handler script's text work on big posts, against the forms
// it replaced: the check for lines over 998 octets (a regex that restarts
// at every offset), the UTF-8 clean-up (an HTML-entity round trip that
// grows "&" fivefold) and the header copy of a long name. Medians of wall
// time, and peak memory of each form run on its own.
//
//   php bench_mailtext.php FRAGMENT_DIR RUNS [CASE]
// (peak memory needs PHP 8.2's memory_reset_peak_usage; before it the
// input's own size is counted in too)

require $argv[1] . '/message.php';
$runs = (int) $argv[2];

function bench_old_long_line($text) {
  return preg_match('/[^\r\n]{999}/', $text) === 1;
}

function bench_old_clean($text) {
  return htmlspecialchars_decode(htmlspecialchars($text, ENT_NOQUOTES | ENT_SUBSTITUTE, 'UTF-8'),
    ENT_NOQUOTES);
}

function bench_inputs() {
  return [
    'lines' => str_repeat(str_repeat('x', 998) . "\r\n", 8 << 10),
    'amps' => str_repeat('&', 8 << 20),
    'invalid' => str_repeat("caf\xe9 ", 1 << 20),
  ];
}

$cases = [
  'long-line check, 8 MB of 998-octet lines' => ['lines', 'bench_old_long_line', 'mailvane_has_long_line'],
  'UTF-8 clean-up, 8 MB of "&"' => ['amps', 'bench_old_clean', 'mailvane_clean_utf8'],
  'UTF-8 clean-up, 5 MB with invalid bytes' => ['invalid', 'bench_old_clean', 'mailvane_clean_utf8'],
];

if (isset($argv[3])) {
  // One form on its own, for its peak memory: CASE is "title|function".
  list($title, $function) = explode('|', $argv[3]);
  $input = bench_inputs()[$cases[$title][0]];
  // Only what the form itself takes: the input is there before.
  $before = memory_get_usage();
  if (function_exists('memory_reset_peak_usage')) {
    memory_reset_peak_usage();
  }
  $result = $function($input);
  echo memory_get_peak_usage() - $before, "\n";
  exit;
}

function bench_median($values) {
  sort($values);
  $n = count($values);
  return $n % 2 ? $values[intdiv($n, 2)] : ($values[$n / 2 - 1] + $values[$n / 2]) / 2;
}

foreach ($cases as $title => list($input, $old, $new)) {
  $times = [$old => [], $new => []];
  for ($i = 0; $i < $runs; $i++) {
    foreach ([$old, $new] as $function) {
      // A fresh string each time: PHP remembers that a string was found
      // to be valid UTF-8.
      $text = bench_inputs()[$input];
      $started = hrtime(true);
      $function($text);
      $times[$function][] = (hrtime(true) - $started) / 1e6;
    }
  }
  $peak = [];
  foreach ([$old, $new] as $function) {
    $peak[$function] = (int) shell_exec(escapeshellarg(PHP_BINARY) . ' -n -d memory_limit=-1 '
      . escapeshellarg(__FILE__) . ' ' . escapeshellarg($argv[1]) . ' 1 '
      . escapeshellarg($title . '|' . $function));
  }
  $oldMs = bench_median($times[$old]);
  $newMs = bench_median($times[$new]);
  printf("%s\n  before: %8.1f ms %6.1f MB   now: %8.1f ms %6.1f MB   ratio %.3f (time) %.2f (memory)\n",
    $title, $oldMs, $peak[$old] / 1048576, $newMs, $peak[$new] / 1048576, $newMs / $oldMs,
    $peak[$new] / max(1, $peak[$old]));
}

// The header block a 100 kB name gives: today's folding against every
// line of the name's words kept.
$name = str_repeat('Zoë 山田 ', 10000);
$display = mailvane_header_text($name, 'UTF-8');
$header = mailvane_address_header('From', $display, 'forms@example.com', 'UTF-8');
printf("From header of a %d kB name: %d octets in %d lines of at most %d\n",
  strlen($name) >> 10, strlen($header), substr_count($header, "\r\n") + 1,
  max(array_map('strlen', explode("\r\n", $header))));
