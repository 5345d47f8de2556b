<?php
// SPDX-License-Identifier: MIT
// Runs the mail fragments of the handler script on one request read as
// JSON from standard input and prints the result as JSON. Byte strings
// travel base64-encoded in both directions, as {"b64": "..."}.
//
//   php driver.php FRAGMENT_DIR < request.json

foreach (['message', 'send', 'smtp', 'archive', 'fields'] as $fragment) {
  require $argv[1] . '/' . $fragment . '.php';
}

function driver_in($value) {
  if (is_array($value)) {
    if (count($value) == 1 && isset($value['b64'])) {
      return base64_decode($value['b64']);
    }
    return array_map('driver_in', $value);
  }
  return $value;
}

function driver_out($value) {
  if (is_string($value)) {
    return ['b64' => base64_encode($value)];
  }
  return is_array($value) ? array_map('driver_out', $value) : $value;
}

$request = driver_in(json_decode(stream_get_contents(STDIN), true));
if (isset($request['server'])) {
  $_SERVER = array_merge($_SERVER, $request['server']);
}
$args = $request['args'];
switch ($request['op']) {
  case 'clean':
    $result = array_map('mailvane_clean_utf8', $args['texts']);
    break;
  case 'message':
    $message = mailvane_message($args['to'], $args['subject'], $args['body'], $args['name'],
      $args['email'], $args['sender'], $args['utf8']);
    $result = ['text' => mailvane_message_text($message, $args['eightbit']),
      'envelope' => $message['envelope'], 'peak' => memory_get_peak_usage()];
    break;
  case 'smtp':
    $message = mailvane_message($args['to'], $args['subject'], $args['body'], $args['name'],
      $args['email'], $args['sender'], $args['utf8']);
    $started = microtime(true);
    $sent = mailvane_smtp_send($args['settings'], $message, $text);
    $result = ['sent' => $sent, 'text' => $text, 'seconds' => microtime(true) - $started];
    break;
  case 'password':
    $result = mailvane_smtp_password($args['file']);
    break;
  case 'send':
    $result = mailvane_send($args['options'], $args['to'], $args['subject'], $args['body'],
      $args['name'], $args['email']);
    break;
  case 'url':
    $result = [];
    foreach ($args['values'] as $value) {
      $problem = mailvane_url_problem($value, $ascii);
      $result[] = [$problem, $ascii];
    }
    break;
  case 'length':
    $result = array_map('mailvane_field_length', $args['values']);
    break;
  case 'punycode':
    $result = array_map('mailvane_ascii_host', $args['hosts']);
    break;
  case 'tel':
    $result = [];
    foreach ($args['values'] as $value) {
      $result[] = mailvane_field_wrong(['type' => 'tel'], $value);
    }
    break;
  default:
    $result = null;
}
echo json_encode(driver_out($result));
