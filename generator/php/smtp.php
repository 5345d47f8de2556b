<?php
// SPDX-License-Identifier: MIT
// Mail submission over SMTP without a library: TLS from the first byte or
// after STARTTLS, the server's certificate and name always checked, AUTH
// PLAIN or LOGIN, a time limit on the whole conversation, and every
// failure reported to PHP's error log instead of the visitor's page.

// A name or address of this machine: localhost, 127.0.0.0/8 (four
// numbers up to 255) or ::1, each maybe in brackets.
function mailvane_is_loopback($host) {
  if (strlen($host) >= 2 && $host[0] == '[' && substr($host, -1) == ']') {
    $host = substr($host, 1, -1);
  }
  if (strtolower($host) == 'localhost' || $host == '::1') {
    return true;
  }
  if (preg_match('/^127\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/D', $host, $parts) !== 1) {
    return false;
  }
  return max((int) $parts[1], (int) $parts[2], (int) $parts[3]) <= 255;
}

// The login's password, read on the server so that it is in no file the
// form tool wrote: the environment when the server sets it there, else
// the first line of a file outside the document root, without the
// byte-order mark an editor may have put first.
function mailvane_smtp_password($file) {
  $password = getenv('MAILVANE_SMTP_PASSWORD');
  if (is_string($password) && $password !== '') {
    return $password;
  }
  if ($file === '' || !mailvane_is_absolute($file)) {
    mailvane_log('no SMTP password: MAILVANE_SMTP_PASSWORD is not set and no absolute password file is named');
    return false;
  }
  $real = @realpath($file);
  $problem = '';
  if ($real === false || !@file_exists($real)) {
    $problem = 'does not exist';
  } elseif (@is_dir($real)) {
    $problem = 'is a folder, not a file';
  } elseif (mailvane_in_document_root($real)) {
    $problem = 'is inside the document root, where it could be served; it is not read';
  }
  if ($problem === '') {
    error_clear_last();
    $handle = @fopen($real, 'rb');
    if ($handle === false) {
      $last = error_get_last();
      $problem = 'cannot be read by the web server\'s user ('
        . ($last === null ? 'unknown error' : $last['message']) . ')';
    } else {
      $line = fgets($handle, 4096);
      fclose($handle);
      if ($line === false) {
        $problem = 'is empty';
      } else {
        $line = rtrim(strncmp($line, "\xEF\xBB\xBF", 3) === 0 ? substr($line, 3) : $line, "\r\n");
        if ($line === '') {
          $problem = 'has an empty first line, where the password must stand';
        }
      }
    }
  }
  if ($problem !== '') {
    mailvane_log('the SMTP password file ' . $file . ' ' . $problem);
    return false;
  }
  return $line;
}

// Runs $call, catching PHP's warnings instead of showing them. Returns
// its result and the first warning, in one line, or null.
function mailvane_first_warning($call) {
  $first = null;
  set_error_handler(function ($level, $text) use (&$first) {
    if ($first === null) {
      $first = trim(preg_replace('/\s*\n\s*/', ' ', $text));
    }
    return true;
  });
  try {
    $result = $call();
  } finally {
    restore_error_handler();
  }
  return [$result, $first];
}

// Reads one reply, however many lines it has ("250-..." up to "250 ..."),
// within what is left of the time limit and at most 64 kB in all, since
// anyone on the path could send a reply without end. Returns [code,
// text], or false; a reply over the limit counts as a refusal of what was
// sent, named by $shown.
function mailvane_smtp_reply(&$smtp, $shown) {
  $text = '';
  $size = 0;
  while (true) {
    while (($end = strpos($smtp['input'], "\n")) === false) {
      $left = $smtp['deadline'] - microtime(true);
      if ($size + strlen($smtp['input']) > 65536) {
        $smtp['error'] = $shown . ' refused: a reply longer than 64 kB';
        return false;
      }
      if ($left <= 0) {
        $smtp['error'] = 'no answer in time';
        return false;
      }
      stream_set_timeout($smtp['socket'], (int) $left, (int) (($left - (int) $left) * 1000000));
      $chunk = @fread($smtp['socket'], 8192);
      if ($chunk === false || $chunk === '') {
        $meta = stream_get_meta_data($smtp['socket']);
        if ($meta['timed_out'] || !$meta['eof']) {
          continue;
        }
        $smtp['error'] = 'the connection was closed';
        return false;
      }
      $smtp['input'] .= $chunk;
    }
    $size += $end + 1;
    if ($size > 65536) {
      $smtp['error'] = $shown . ' refused: a reply longer than 64 kB';
      return false;
    }
    $line = rtrim(substr($smtp['input'], 0, $end), "\r");
    $smtp['input'] = (string) substr($smtp['input'], $end + 1);
    if (preg_match('/^([2-5][0-9][0-9])([ -]|$)/', $line, $part) !== 1
        || ($text !== '' && strncmp($text, $part[1], 3) !== 0)) {
      $smtp['error'] = 'not an SMTP reply: ' . $line;
      return false;
    }
    $text .= ($text === '' ? '' : "\n") . $line;
    if ($part[2] !== '-') {
      return [(int) $part[1], $text];
    }
  }
}

// Writes all of the data within the time limit.
function mailvane_smtp_write(&$smtp, $data) {
  for ($at = 0, $length = strlen($data); $at < $length; $at += $written) {
    $left = $smtp['deadline'] - microtime(true);
    if ($left <= 0) {
      $smtp['error'] = 'no answer in time';
      return false;
    }
    stream_set_timeout($smtp['socket'], (int) $left, (int) (($left - (int) $left) * 1000000));
    $written = @fwrite($smtp['socket'], $at == 0 ? $data : substr($data, $at, 1048576));
    if ($written === false || $written === 0) {
      $meta = stream_get_meta_data($smtp['socket']);
      if ($written === 0 && $meta['timed_out'] && !$meta['eof']) {
        continue;
      }
      $smtp['error'] = 'the connection was closed';
      return false;
    }
  }
  return true;
}

// Sends a command (or, with a null command, nothing: the greeting) and
// reads the reply, which must have one of the expected codes. What was
// sent is named by $shown, so that no password reaches the log.
function mailvane_smtp_step(&$smtp, $command, $expected, $shown) {
  if ($command !== null && !mailvane_smtp_write($smtp, $command . "\r\n")) {
    return false;
  }
  $reply = mailvane_smtp_reply($smtp, $shown);
  if ($reply === false) {
    return false;
  }
  $smtp['reply'] = $reply[1];
  if (!in_array($reply[0], $expected, true)) {
    $smtp['error'] = $shown . ' refused: ' . $reply[1];
    return false;
  }
  return true;
}

// The service extensions an EHLO reply names, upper case, such as
// "STARTTLS", "8BITMIME" or "AUTH PLAIN LOGIN".
function mailvane_smtp_extensions($reply) {
  $lines = explode("\n", $reply);
  array_shift($lines);
  $names = [];
  foreach ($lines as $line) {
    $names[] = strtoupper(trim(substr($line, 4)));
  }
  return $names;
}

function mailvane_smtp_offers($extensions, $name) {
  foreach ($extensions as $extension) {
    if ($extension === $name || strncmp($extension, $name . ' ', strlen($name) + 1) === 0) {
      return true;
    }
  }
  return false;
}

function mailvane_smtp_auth_offers($extensions, $mechanism) {
  foreach ($extensions as $extension) {
    $words = preg_split('/[ =]+/', $extension);
    if ($words[0] === 'AUTH' && in_array($mechanism, $words, true)) {
      return true;
    }
  }
  return false;
}

// The name the client gives in EHLO: the site's host name when it is
// one, else the address literal of this end of the connection.
function mailvane_smtp_client_name($socket) {
  $name = isset($_SERVER['SERVER_NAME']) && is_string($_SERVER['SERVER_NAME'])
    ? $_SERVER['SERVER_NAME'] : '';
  if (preg_match('/^(?=.{1,253}$)[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$/D', $name) === 1
      && preg_match('/^[0-9.]+$/D', $name) !== 1) {
    return $name;
  }
  $local = (string) @stream_socket_get_name($socket, false);
  $colon = strrpos($local, ':');
  $address = trim($colon === false ? $local : substr($local, 0, $colon), '[]');
  if (filter_var($address, FILTER_VALIDATE_IP, FILTER_FLAG_IPV4) !== false) {
    return '[' . $address . ']';
  }
  if (filter_var($address, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6) !== false) {
    return '[IPv6:' . $address . ']';
  }
  return '[127.0.0.1]';
}

// TLS 1.2 or later, with the certificate checked against the trusted
// authorities (php.ini's openssl.cafile when set) and the host name.
function mailvane_smtp_context($host) {
  $methods = STREAM_CRYPTO_METHOD_TLSv1_2_CLIENT;
  if (defined('STREAM_CRYPTO_METHOD_TLSv1_3_CLIENT')) {
    $methods |= STREAM_CRYPTO_METHOD_TLSv1_3_CLIENT;
  }
  $ssl = [
    'verify_peer' => true,
    'verify_peer_name' => true,
    'allow_self_signed' => false,
    'peer_name' => trim($host, '[]'),
    'SNI_enabled' => true,
    'crypto_method' => $methods,
  ];
  $cafile = ini_get('openssl.cafile');
  if (is_string($cafile) && $cafile !== '') {
    $ssl['cafile'] = $cafile;
  }
  // Commands go out at once: with Nagle's algorithm a short command that
  // follows the end of the TLS handshake waits for the server's delayed
  // acknowledgement.
  return stream_context_create(['ssl' => $ssl, 'socket' => ['tcp_nodelay' => true]]);
}

// TLS on the open connection. The handshake is driven without blocking,
// since a blocking one waits as long as the connect time-out however
// little time is left.
function mailvane_smtp_handshake(&$smtp) {
  $socket = $smtp['socket'];
  stream_set_blocking($socket, false);
  list($crypto, $warning) = mailvane_first_warning(function () use (&$smtp, $socket) {
    while (($crypto = stream_socket_enable_crypto($socket, true)) === 0) {
      $left = $smtp['deadline'] - microtime(true);
      if ($left <= 0) {
        break;
      }
      $read = [$socket];
      $write = null;
      $except = null;
      stream_select($read, $write, $except, 0, (int) (min($left, 0.1) * 1000000));
    }
    return $crypto;
  });
  stream_set_blocking($socket, true);
  if ($crypto !== true) {
    $smtp['error'] = 'TLS after STARTTLS failed: '
      . ($crypto === 0 ? 'no answer in time' : ($warning === null ? 'unknown error' : $warning));
  }
  return $crypto === true;
}

// A new conversation's state, with 20 seconds for all of it. 'greeted'
// and 'tls' tell how far mailvane_smtp_open came.
function mailvane_smtp_session() {
  return ['deadline' => microtime(true) + 20, 'socket' => null, 'input' => '',
    'reply' => '', 'error' => '', 'greeted' => false, 'tls' => false];
}

// The conversation up to a logged-in session, ready for MAIL FROM.
// Returns the extensions of the last EHLO, or false.
function mailvane_smtp_open(&$smtp, $settings) {
  $host = $settings['host'];
  $address = (strpos($host, ':') !== false && $host[0] !== '[' ? '[' . $host . ']' : $host)
    . ':' . $settings['port'];
  $tls = $settings['security'] == 'tls';
  $context = mailvane_smtp_context($host);
  $left = max(1, $smtp['deadline'] - microtime(true));
  // With TLS from the first byte the certificate's reason is the first
  // warning; PHP's last one only says the connection failed.
  list($socket, $warning) = mailvane_first_warning(function () use ($tls, $address, $left, $context, &$errstr) {
    return stream_socket_client(($tls ? 'ssl://' : 'tcp://') . $address, $errno, $errstr,
      $left, STREAM_CLIENT_CONNECT, $context);
  });
  if ($socket === false) {
    $smtp['error'] = 'cannot connect to ' . $address . ': '
      . ($warning !== null ? $warning : ((string) $errstr !== '' ? $errstr : 'unknown error'));
    return false;
  }
  $smtp['socket'] = $socket;
  $smtp['tls'] = $tls;
  $name = mailvane_smtp_client_name($socket);
  if (!mailvane_smtp_step($smtp, null, [220], 'the connection')) {
    return false;
  }
  $smtp['greeted'] = true;
  if (!mailvane_smtp_step($smtp, 'EHLO ' . $name, [250], 'EHLO')) {
    return false;
  }
  $extensions = mailvane_smtp_extensions($smtp['reply']);
  if ($settings['security'] == 'starttls') {
    if (!mailvane_smtp_offers($extensions, 'STARTTLS')) {
      $smtp['error'] = 'the server offers no STARTTLS';
      return false;
    }
    if (!mailvane_smtp_step($smtp, 'STARTTLS', [220], 'STARTTLS')) {
      return false;
    }
    $smtp['input'] = '';
    if (!mailvane_smtp_handshake($smtp)) {
      return false;
    }
    $tls = true;
    $smtp['tls'] = true;
    if (!mailvane_smtp_step($smtp, 'EHLO ' . $name, [250], 'EHLO')) {
      return false;
    }
    $extensions = mailvane_smtp_extensions($smtp['reply']);
  }
  if ($settings['user'] === '') {
    return $extensions;
  }
  if (!$tls && !mailvane_is_loopback($host)) {
    $smtp['error'] = 'no login over a connection without TLS to ' . $host;
    return false;
  }
  $password = mailvane_smtp_password($settings['password_file']);
  if ($password === false) {
    $smtp['error'] = 'no password for the login';
    return false;
  }
  $user = $settings['user'];
  if (mailvane_smtp_auth_offers($extensions, 'PLAIN')) {
    $done = mailvane_smtp_step($smtp, 'AUTH PLAIN ' . base64_encode("\0" . $user . "\0" . $password),
      [235], 'AUTH PLAIN');
  } elseif (mailvane_smtp_auth_offers($extensions, 'LOGIN')) {
    $done = mailvane_smtp_step($smtp, 'AUTH LOGIN', [334], 'AUTH LOGIN')
      && mailvane_smtp_step($smtp, base64_encode($user), [334], 'the login name')
      && mailvane_smtp_step($smtp, base64_encode($password), [235], 'the password');
  } else {
    $smtp['error'] = 'the server offers neither AUTH PLAIN nor AUTH LOGIN';
    $done = false;
  }
  $password = null;
  return $done ? $extensions : false;
}

// One RCPT for each address; every one must be taken.
function mailvane_smtp_recipients(&$smtp, $addresses) {
  foreach ($addresses as $address) {
    if (!mailvane_smtp_step($smtp, 'RCPT TO:<' . $address . '>', [250, 251], 'RCPT TO:<' . $address . '>')) {
      return false;
    }
  }
  return $addresses !== [];
}

// Writes the message as DATA and its end mark, a line that starts with
// "." given a second one. Taken in slices of about 1 MB cut after a line
// end, so that no second copy of a large message is made.
function mailvane_smtp_data(&$smtp, $text) {
  for ($at = 0, $length = strlen($text); $at < $length; $at = $end) {
    $end = $at + 1048576 >= $length ? false : strpos($text, "\n", $at + 1048576);
    $end = $end === false ? $length : $end + 1;
    if (!mailvane_smtp_write($smtp, preg_replace('/^\./m', '..', substr($text, $at, $end - $at)))) {
      return false;
    }
  }
  return mailvane_smtp_write($smtp, ".\r\n");
}

// One mail on an open session: MAIL FROM (with the message's size where
// $size isn't null), one RCPT for each address of its To, then $text as
// DATA: a string, or a function that writes the message, dot-stuffed, on
// the session it is given. Returns whether the server took it.
function mailvane_smtp_transaction(&$smtp, $message, $eightbit, $size, $text) {
  return mailvane_smtp_step($smtp, 'MAIL FROM:<' . $message['envelope'] . '>'
      . ($size !== null ? ' SIZE=' . $size : '')
      . ($eightbit && !$message['long'] ? ' BODY=8BITMIME' : ''), [250], 'MAIL FROM')
    && mailvane_smtp_recipients($smtp, mailvane_addresses($message['to']))
    && mailvane_smtp_step($smtp, 'DATA', [354], 'DATA')
    && (is_string($text) ? mailvane_smtp_data($smtp, $text)
      : $text($smtp) && mailvane_smtp_write($smtp, ".\r\n"))
    && mailvane_smtp_step($smtp, null, [250], 'the message');
}

// Ends a session: QUIT after a mail the server took, then the socket
// closed; why a mail wasn't sent goes to the error log.
function mailvane_smtp_close(&$smtp, $settings, $sent) {
  if ($smtp['socket'] !== null) {
    if ($sent) {
      mailvane_smtp_step($smtp, 'QUIT', [221], 'QUIT');
    }
    @fclose($smtp['socket']);
  }
  if (!$sent) {
    mailvane_log('mail not sent through ' . $settings['host'] . ':' . $settings['port'] . ': '
      . $smtp['error']);
  }
}

// Sends the message to the addresses of its To. $text is set to the message as it
// went to DATA, or as it would have gone where the server took no 8-bit,
// for the archive. Returns whether the server took it; why not goes to the
// error log.
function mailvane_smtp_send($settings, $message, &$text) {
  $text = mailvane_message_text($message, true);
  $smtp = mailvane_smtp_session();
  $extensions = mailvane_smtp_open($smtp, $settings);
  $sent = false;
  if ($extensions !== false) {
    $eightbit = $message['eightbit'] && mailvane_smtp_offers($extensions, '8BITMIME');
    $text = mailvane_message_text($message, $eightbit);
    $sent = mailvane_smtp_transaction($smtp, $message, $eightbit, null, $text);
  }
  mailvane_smtp_close($smtp, $settings, $sent);
  return $sent;
}
