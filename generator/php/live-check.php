<?php
// SPDX-License-Identifier: MIT
// The owner's check of the live form: a post of the check field signed
// with the key only the owner's copy of the script holds is answered with
// the state of the host as JSON (the PHP, the way out, the folders, the
// upload and memory limits, the settings that show warnings or leave
// HTTPS), and with a test mail when the signature asks for one. It reads
// and connects, and writes nothing else. Any other post of the field goes
// on as a visitor's.

// What the signature asks for: 'report', 'send-test', or null for a field
// this key did not sign within five minutes of $now. The signed message is
// the time, the path the post was sent to and the request, one a line.
function mailvane_check_request($key, $field, $path, $now) {
  if (!is_string($key) || preg_match('/^[0-9a-f]{64}$/D', $key) !== 1 || !is_string($field)
      || preg_match('/^([0-9]{1,12})\.([0-9a-f]{64})$/D', $field, $part) !== 1
      || abs($now - (int) $part[1]) > 300) {
    return null;
  }
  $found = null;
  foreach (['report', 'send-test'] as $request) {
    $expected = hash_hmac('sha256', $part[1] . "\n" . $path . "\n" . $request, hex2bin($key));
    if (hash_equals($expected, $part[2])) {
      $found = $request;
    }
  }
  return $found;
}

// The path of the request as the client sent it, without the query.
function mailvane_check_path() {
  $uri = isset($_SERVER['REQUEST_URI']) && is_string($_SERVER['REQUEST_URI'])
    ? $_SERVER['REQUEST_URI'] : '';
  $query = strpos($uri, '?');
  return $query === false ? $uri : substr($uri, 0, $query);
}

// A php.ini size ("128M", "2G", "512K", "1000") in bytes; -1 for none.
function mailvane_check_bytes($value) {
  $value = trim((string) $value);
  if ($value === '' || $value === '-1') {
    return -1;
  }
  if (preg_match('/^([0-9]+)\s*([KMG]?)/i', $value, $part) !== 1) {
    return 0;
  }
  $shift = ['' => 0, 'K' => 10, 'M' => 20, 'G' => 30][strtoupper($part[2])];
  return (int) $part[1] * (1 << $shift);
}

// Whether open_basedir keeps PHP from the path: it names folders, and a
// path is reachable only under one of them.
function mailvane_check_hidden($path) {
  $allowed = (string) ini_get('open_basedir');
  if ($allowed === '') {
    return false;
  }
  $path = str_replace('\\', '/', $path);
  foreach (explode(PATH_SEPARATOR, $allowed) as $entry) {
    $entry = str_replace('\\', '/', $entry);
    if ($entry === '.') {
      $entry = str_replace('\\', '/', getcwd());
    }
    if ($entry !== '' && strncmp($path, $entry, strlen($entry)) === 0) {
      return false;
    }
  }
  return true;
}

// A folder the script writes into: is it named absolutely, does it exist,
// may the server write into it, is it out of the web's reach.
function mailvane_check_folder($path) {
  $hidden = mailvane_check_hidden($path);
  $exists = !$hidden && @is_dir($path);
  return [
    'path' => $path,
    'absolute' => mailvane_is_absolute($path),
    'exists' => $exists,
    'writable' => $exists && @is_writable($path),
    'in_document_root' => $exists && mailvane_in_document_root($path),
    'hidden_by_open_basedir' => $hidden,
  ];
}

// The SMTP server as the script reaches it when it sends: connection, TLS
// and login with the same code, then QUIT before any MAIL FROM.
function mailvane_check_smtp($settings) {
  $smtp = mailvane_smtp_session();
  $extensions = mailvane_smtp_open($smtp, $settings);
  $reached = $smtp['greeted'];
  if ($smtp['socket'] !== null) {
    if ($extensions !== false) {
      mailvane_smtp_step($smtp, 'QUIT', [221], 'QUIT');
    }
    @fclose($smtp['socket']);
  }
  $tls = $settings['security'] == 'none' ? null : $smtp['tls'];
  $login = $settings['user'] === '' ? null : $extensions !== false;
  return [
    'server' => $settings['host'] . ':' . $settings['port'],
    'security' => $settings['security'],
    'reached' => $reached,
    'tls' => $tls,
    'login' => $login,
    'error' => $extensions === false ? $smtp['error'] : '',
  ];
}

// The facts the owner's report is made of. Nothing secret: no key, no
// password, no address.
function mailvane_check_facts($delivery, $settings, $request) {
  $facts = [
    'mailvane_check' => 1,
    'php_version' => PHP_VERSION,
    'php_sapi' => PHP_SAPI,
    'mail_function' => function_exists('mail'),
    'smtp' => $delivery['smtp'] === null ? null : mailvane_check_smtp($delivery['smtp']),
    'archive' => $delivery['archive'] === '' ? null : mailvane_check_folder($delivery['archive']),
    'state' => $settings['state'] === null ? null
      : mailvane_check_folder($settings['state'] !== '' ? $settings['state'] : sys_get_temp_dir()),
    'state_configured' => $settings['state'] !== null && $settings['state'] !== '',
    'password_file_hidden' => $delivery['smtp'] !== null
      && $delivery['smtp']['password_file'] !== ''
      && mailvane_check_hidden($delivery['smtp']['password_file']),
    'file_uploads' => (bool) ini_get('file_uploads'),
    'upload_max_filesize' => mailvane_check_bytes(ini_get('upload_max_filesize')),
    'post_max_size' => mailvane_check_bytes(ini_get('post_max_size')),
    'max_file_uploads' => (int) ini_get('max_file_uploads'),
    'files' => $settings['files'],
    'file_kb' => $settings['file_kb'],
    'memory_limit' => mailvane_check_bytes(ini_get('memory_limit')),
    'mail_pipe' => function_exists('mailvane_files_pipe_usable') && mailvane_files_pipe_usable(),
    'open_basedir' => (string) ini_get('open_basedir') !== '',
    'display_errors' => in_array(strtolower(trim((string) ini_get('display_errors'))),
      ['1', 'on', 'yes', 'true', 'stdout', 'stderr'], true),
    'https' => isset($_SERVER['HTTPS']) && is_string($_SERVER['HTTPS'])
      && $_SERVER['HTTPS'] !== '' && strtolower($_SERVER['HTTPS']) !== 'off',
    'forwarded_https' => isset($_SERVER['HTTP_X_FORWARDED_PROTO'])
      && is_string($_SERVER['HTTP_X_FORWARDED_PROTO'])
      && strtolower($_SERVER['HTTP_X_FORWARDED_PROTO']) === 'https',
    'test_mail' => null,
  ];
  if ($request === 'send-test') {
    $body = "This mail is a test of the live form, asked for by its owner at "
      . gmdate('Y-m-d H:i:s') . " UTC.\r\nIt reached you, so the form's mail reaches you too.\r\n";
    $facts['test_mail'] = ['sent' => mailvane_send($delivery, $settings['owner'],
      $settings['prefix'] . ' test of the live form', $body, '', '')];
  }
  return $facts;
}

// Answers a check this key signed and ends the script; returns for any
// other value of the field, which then goes on as a visitor's post.
function mailvane_check_answer($key, $field, $delivery, $settings) {
  $request = mailvane_check_request($key, $field, mailvane_check_path(), time());
  if ($request === null) {
    return;
  }
  $facts = mailvane_check_facts($delivery, $settings, $request);
  if (!headers_sent()) {
    header('Content-Type: application/json');
    header('Cache-Control: no-store');
  }
  echo json_encode($facts, JSON_UNESCAPED_SLASHES | JSON_INVALID_UTF8_SUBSTITUTE
    | JSON_PARTIAL_OUTPUT_ON_ERROR), "\n";
  exit;
}
