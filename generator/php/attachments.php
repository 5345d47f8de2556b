<?php
// SPDX-License-Identifier: MIT
// Files sent with the form: every upload checked before anything is
// mailed (PHP's own refusal, the count, the extension, the size, how the
// content starts), and the mail made multipart/mixed, the text part as the
// mail without files has it, then each file in base64 read in blocks from
// PHP's temporary copy. The temporary files are only read and are left to
// PHP, which removes them after the request; nothing is written anywhere.

// A php.ini size ("8M", "512K", "1G", "0") in bytes.
function mailvane_ini_bytes($value) {
  $value = trim((string) $value);
  $number = (int) $value;
  $unit = strtoupper(substr($value, -1));
  $shift = $unit === 'G' ? 30 : ($unit === 'M' ? 20 : ($unit === 'K' ? 10 : 0));
  return $number * (1 << $shift);
}

// A file's size as the confirmation page gives it: kB up to 1 MB, then MB
// with one decimal.
function mailvane_file_size_shown($bytes) {
  return $bytes < 1048576 ? (string) max(1, (int) ceil($bytes / 1024)) . ' kB'
    : sprintf('%.1f MB', $bytes / 1048576);
}

// The name a file is shown and mailed by: its base name without control
// characters (in UTF-8 also U+0080 to U+009F, U+2028 and U+2029), cut to
// 100 characters with its extension kept.
function mailvane_file_name($name) {
  $name = preg_replace('#^.*[/\\\\]#s', '', $name);
  $utf8 = preg_match('//u', $name) === 1;
  $name = $utf8 ? preg_replace('/[\x00-\x1F\x7F]|\xC2[\x80-\x9F]|\xE2\x80[\xA8\xA9]/', '', $name)
    : preg_replace('/[\x00-\x1F\x7F]/', '', $name);
  $dot = strrpos($name, '.');
  $ending = $dot === false ? '' : substr($name, $dot);
  $length = $utf8 ? preg_match_all('/./su', $name) : strlen($name);
  if ($length > 100) {
    $endingLength = $utf8 ? preg_match_all('/./su', $ending) : strlen($ending);
    if ($endingLength >= 20) {
      $ending = '';
      $endingLength = 0;
    }
    $stem = substr($name, 0, strlen($name) - strlen($ending));
    $room = 100 - $endingLength;
    if ($utf8) {
      preg_match('/^.{0,' . $room . '}/su', $stem, $cut);
      $stem = $cut[0];
    } else {
      $stem = substr($stem, 0, $room);
    }
    $name = $stem . $ending;
  }
  return $name;
}

// The uploads of the form's file input, whatever shape the post gave it,
// as a list of ['name', 'tmp', 'error'], the unused input's empty entry
// left out; false for a shape no form sends.
function mailvane_files_posted($field) {
  if (!isset($_FILES[$field])) {
    return [];
  }
  $posted = $_FILES[$field];
  if (!is_array($posted) || !isset($posted['name'], $posted['tmp_name'], $posted['error'])) {
    return false;
  }
  foreach (['name', 'tmp_name', 'error'] as $key) {
    if (!is_array($posted[$key])) {
      $posted[$key] = [$posted[$key]];
    }
  }
  $files = [];
  foreach ($posted['name'] as $i => $name) {
    if (!is_string($name) || !isset($posted['tmp_name'][$i], $posted['error'][$i])
        || !is_string($posted['tmp_name'][$i]) || !is_int($posted['error'][$i])) {
      return false;
    }
    if ($posted['error'][$i] !== UPLOAD_ERR_NO_FILE) {
      $files[] = ['name' => mailvane_file_name($name), 'tmp' => $posted['tmp_name'][$i],
        'error' => $posted['error'][$i]];
    }
  }
  return $files;
}

// Why PHP refused an upload: the key of the visitor's text, which names
// the host's setting where one is the cause; '' when it took it.
function mailvane_upload_refusal($error, $tmp) {
  switch ($error) {
    case UPLOAD_ERR_OK:
      return is_uploaded_file($tmp) ? '' : 'file_not_uploaded';
    case UPLOAD_ERR_INI_SIZE:
      return 'file_host_size';
    case UPLOAD_ERR_FORM_SIZE:
      return 'file_form_size';
    case UPLOAD_ERR_PARTIAL:
      return 'file_partial';
    case UPLOAD_ERR_NO_TMP_DIR:
      return 'file_host_no_folder';
    case UPLOAD_ERR_CANT_WRITE:
      return 'file_host_unwritable';
    case UPLOAD_ERR_EXTENSION:
      return 'file_host_stopped';
  }
  return 'file_upload_error';
}

// Whether the content starts as its kind does; text must be UTF-8
// without NUL bytes throughout.
function mailvane_file_content_fits($path, $starts) {
  if ($starts === []) {
    $text = @file_get_contents($path);
    return is_string($text) && strpos($text, "\0") === false && preg_match('//u', $text) === 1;
  }
  $handle = @fopen($path, 'rb');
  if ($handle === false) {
    return false;
  }
  $head = (string) fread($handle, 16);
  fclose($handle);
  foreach ($starts as $start) {
    if (strncmp($head, $start, strlen($start)) === 0) {
      return true;
    }
  }
  return false;
}

// Checks the uploads of the field against the build's rules, in order:
// a post PHP threw away whole (over post_max_size), files PHP dropped
// (over max_file_uploads) or refused, the number of files, then each
// file's extension, size and content. Returns ['files' => the files to
// mail, each ['name', 'path', 'type', 'bytes'], 'errors' => a line for the visitor
// about each file refused]; files are mailed only when there is no error.
// The lines are the build's texts with their placeholders filled in, the
// file's name as it came (the page escapes each line as it prints it).
function mailvane_files_checked($rules, $field) {
  $texts = $rules['texts'];
  $said = function ($key, $name, $values = []) use ($texts) {
    $values['{name}'] = $name === '' ? $texts['file_no_name'] : $name;
    return strtr($texts[$key], $values);
  };
  $length = isset($_SERVER['CONTENT_LENGTH']) ? (int) $_SERVER['CONTENT_LENGTH'] : 0;
  $multipart = isset($_SERVER['CONTENT_TYPE']) && is_string($_SERVER['CONTENT_TYPE'])
    && stripos($_SERVER['CONTENT_TYPE'], 'multipart/form-data') === 0;
  if ($_POST === [] && $_FILES === [] && $length > 0 && $multipart) {
    // PHP keeps nothing of a post over post_max_size, and nothing of a
    // body it can't read as multipart (a wrong boundary, say).
    $most = mailvane_ini_bytes(ini_get('post_max_size'));
    if ($most > 0 && $length > $most) {
      return ['files' => [], 'errors' => [strtr($texts['files_host_post'],
        ['{limit}' => (string) ini_get('post_max_size')])]];
    }
    mailvane_log('post not read: its body is not the multipart form data it says it is');
    return ['files' => [], 'errors' => [$texts['files_malformed_body']]];
  }
  // The form always posts its file input, empty or not: where PHP gives
  // no entry for it, the host dropped the files.
  if ($multipart && !isset($_FILES[$field])) {
    $off = !filter_var(ini_get('file_uploads'), FILTER_VALIDATE_BOOLEAN);
    mailvane_log('files not received: ' . ($off ? 'file_uploads is off on this server'
      : 'PHP dropped the uploads of the post'));
    return ['files' => [], 'errors' => [$texts[$off ? 'files_host_off' : 'files_host_dropped']]];
  }
  $last = error_get_last();
  if ($last !== null && strpos($last['message'], 'Maximum number of allowable file uploads') !== false) {
    return ['files' => [], 'errors' => [strtr($texts['files_host_count'],
      ['{limit}' => (string) ini_get('max_file_uploads')])]];
  }
  $posted = mailvane_files_posted($field);
  if ($posted === false) {
    return ['files' => [], 'errors' => [$texts['files_malformed']]];
  }
  $errors = [];
  foreach ($posted as $file) {
    $refusal = mailvane_upload_refusal($file['error'], $file['tmp']);
    if ($refusal !== '') {
      $errors[] = $said($refusal, $file['name'], ['{limit}' => (string) ini_get('upload_max_filesize'),
        '{code}' => (string) $file['error']]);
    }
  }
  if ($errors === [] && count($posted) > $rules['count']) {
    $errors[] = $said($rules['count'] == 1 ? 'file_too_many_one' : 'file_too_many',
      $posted[$rules['count']]['name'], ['{count}' => (string) $rules['count']]);
  }
  if ($errors !== []) {
    return ['files' => [], 'errors' => $errors];
  }
  $files = [];
  foreach ($posted as $file) {
    $dot = strrpos($file['name'], '.');
    $extension = $dot === false ? '' : strtolower(substr($file['name'], $dot + 1));
    $size = @filesize($file['tmp']);
    if (!isset($rules['types'][$extension])) {
      $errors[] = $said('file_wrong_kind', $file['name'],
        ['{kinds}' => implode(', ', array_keys($rules['types']))]);
    } elseif ($size === false || $size > $rules['bytes']) {
      $errors[] = $said('file_too_large', $file['name'], ['{size}' => $rules['size']]);
    } elseif (!mailvane_file_content_fits($file['tmp'], $rules['types'][$extension][1])) {
      $errors[] = $said('file_not_kind', $file['name'], ['{kind}' => $rules['types'][$extension][2]]);
    } else {
      $files[] = ['name' => $file['name'], 'path' => $file['tmp'],
        'type' => $rules['types'][$extension][0], 'bytes' => $size];
    }
  }
  return ['files' => $errors === [] ? $files : [], 'errors' => $errors];
}

// The file's name as Content-Type and Content-Disposition parameters: an
// ASCII fallback as a quoted string, and the name itself as RFC 2231
// percent-encoded pieces of at most 60 characters, each of whole
// characters, one folded line each.
function mailvane_file_name_parameters($name) {
  $utf8 = preg_match('//u', $name) === 1;
  $fallback = preg_replace($utf8 ? '/[^\x20-\x7E]|["\\\\]/u' : '/[^\x20-\x7E]|["\\\\]/', '_', $name);
  $characters = $utf8 ? preg_split('//u', $name, -1, PREG_SPLIT_NO_EMPTY) : str_split($name);
  $pieces = [''];
  foreach ($characters as $character) {
    $encoded = preg_replace_callback('/[^A-Za-z0-9!#$&+.^_`|~-]/', function ($byte) {
      return sprintf('%%%02X', ord($byte[0]));
    }, $character);
    if (strlen($pieces[count($pieces) - 1] . $encoded) > 60) {
      $pieces[] = '';
    }
    $pieces[count($pieces) - 1] .= $encoded;
  }
  $charset = $utf8 ? 'UTF-8' : 'windows-1252';
  $lines = [];
  foreach ($pieces as $i => $piece) {
    $lines[] = count($pieces) == 1 ? "filename*=" . $charset . "''" . $piece
      : 'filename*' . $i . '*=' . ($i == 0 ? $charset . "''" : '') . $piece;
  }
  return ['"' . $fallback . '"', implode(";\r\n ", $lines)];
}

// The mail's headers after To and Subject, and the text part's own
// headers and body, as the mail without files would have them.
function mailvane_files_head($message, $eightbitAllowed) {
  list($headers, $text) = mailvane_message_parts($message, $eightbitAllowed);
  $top = [];
  $part = [];
  foreach (explode("\r\n", $headers) as $line) {
    if (strncasecmp($line, 'Content-', 8) === 0) {
      $part[] = $line;
    } else {
      $top[] = $line;
    }
  }
  $top[] = 'Content-Type: multipart/mixed; boundary="' . $message['boundary'] . '"';
  return [implode("\r\n", $top), implode("\r\n", $part), $text];
}

// The body after the headers as a list of pieces, each starting a line:
// texts, and for each file its open handle, whose base64 is made as it is
// written. False when a file can't be opened.
function mailvane_files_layout($message, $partHeaders, $text) {
  $boundary = $message['boundary'];
  $layout = ['--' . $boundary . "\r\n" . $partHeaders . "\r\n\r\n" . $text . "\r\n"];
  foreach ($message['files'] as $file) {
    list($fallback, $parameters) = mailvane_file_name_parameters($file['name']);
    $layout[] = '--' . $boundary . "\r\nContent-Type: " . $file['type'] . '; name=' . $fallback
      . "\r\nContent-Disposition: attachment; filename=" . $fallback . ";\r\n " . $parameters
      . "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    $handle = @fopen($file['path'], 'rb');
    $size = $handle === false ? false : @filesize($file['path']);
    if ($size === false) {
      return false;
    }
    $layout[] = ['handle' => $handle, 'size' => $size];
  }
  $layout[] = '--' . $boundary . '--';
  return $layout;
}

// The whole mail, To and Subject first, as the archive keeps it and the
// SMTP server takes it; false when a file can't be opened.
function mailvane_files_whole($message, $eightbitAllowed) {
  list($top, $part, $text) = mailvane_files_head($message, $eightbitAllowed);
  $layout = mailvane_files_layout($message, $part, $text);
  if ($layout === false) {
    return false;
  }
  array_unshift($layout, 'To: ' . $message['to'] . "\r\nSubject: " . $message['subject'] . "\r\n"
    . $top . "\r\n\r\n");
  $layout[] = "\r\n";
  return $layout;
}

// The octets the pieces make: a file of N bytes gives 4 * ceil(N / 3)
// characters of base64 in lines of 76, each ending in CR LF (an empty
// file one empty line).
function mailvane_files_size($layout) {
  $size = 0;
  foreach ($layout as $piece) {
    if (is_string($piece)) {
      $size += strlen($piece);
    } else {
      $characters = 4 * intdiv($piece['size'] + 2, 3);
      $size += $piece['size'] == 0 ? 2 : $characters + 2 * intdiv($characters + 75, 76);
    }
  }
  return $size;
}

// Gives each piece to $write in order, a file's base64 in blocks of 1,024
// lines as it is read, so no more than a block is held; $write says
// whether it took the piece. False when a file can't be read or $write
// refused. The files are read from their start each time.
function mailvane_files_emit($layout, $write) {
  foreach ($layout as $piece) {
    if (is_string($piece)) {
      if (!$write($piece, true)) {
        return false;
      }
      continue;
    }
    $handle = $piece['handle'];
    if (!rewind($handle)) {
      return false;
    }
    $empty = true;
    while (!feof($handle)) {
      $block = '';
      while (strlen($block) < 58368 && !feof($handle)) {
        $read = fread($handle, 58368 - strlen($block));
        if ($read === false) {
          return false;
        }
        $block .= $read;
      }
      if ($block !== '') {
        $empty = false;
        if (!$write(chunk_split(base64_encode($block), 76, "\r\n"), false)) {
          return false;
        }
      }
    }
    if ($empty && !$write("\r\n", false)) {
      return false;
    }
  }
  return true;
}

// A writer into an open file for mailvane_files_emit.
function mailvane_files_into($handle) {
  return function ($piece) use ($handle) {
    return @fwrite($handle, $piece) === strlen($piece);
  };
}

// The size an EHLO reply's SIZE names (0: no fixed limit), or null when
// the server offers no SIZE.
function mailvane_smtp_size_limit($extensions) {
  foreach ($extensions as $extension) {
    if (preg_match('/^SIZE(?: +([0-9]+))?$/D', $extension, $part) === 1) {
      return isset($part[1]) ? (int) $part[1] : 0;
    }
  }
  return null;
}

// Sends the mail with its files as mailvane_smtp_send sends one without,
// written to the socket as it is encoded: the text part quoted-printable
// where the server takes no 8-bit (and then that form, for the archive,
// in $changed). The message's size goes with MAIL FROM where the server
// offers SIZE, and a message over the server's limit is not sent. The
// time limit grows by a second for each MB.
function mailvane_files_smtp($settings, $message, &$changed) {
  $smtp = mailvane_smtp_session();
  $extensions = mailvane_smtp_open($smtp, $settings);
  $sent = false;
  if ($extensions !== false) {
    $eightbit = $message['eightbit'] && mailvane_smtp_offers($extensions, '8BITMIME');
    $layout = mailvane_files_whole($message, $eightbit);
    if ($layout !== false && $message['eightbit'] && !$eightbit) {
      $changed = $layout;
    }
    $limit = mailvane_smtp_size_limit($extensions);
    $size = $layout === false ? 0 : mailvane_files_size($layout);
    $smtp['deadline'] += $size / 1048576;
    if ($layout === false) {
      $smtp['error'] = 'an attached file could not be read';
    } elseif ($limit !== null && $limit > 0 && $size > $limit) {
      $smtp['error'] = 'the message of ' . $size . ' bytes is over the server\'s limit of '
        . $limit . ' bytes (SIZE)';
    } else {
      $sent = mailvane_smtp_transaction($smtp, $message, $eightbit, $limit !== null ? $size : null,
        function (&$smtp) use ($layout) {
          // Only the texts can hold a line that starts with a dot; base64
          // never does.
          return mailvane_files_emit($layout, function ($piece, $text) use (&$smtp) {
            return mailvane_smtp_write($smtp, $text ? preg_replace('/^\./m', '..', $piece) : $piece);
          });
        });
    }
  }
  mailvane_smtp_close($smtp, $settings, $sent);
  return $sent;
}

// Whether the mail can go to sendmail through a pipe of our own, in
// blocks, exactly as mail() would hand it over: a POSIX host with a
// sendmail_path, popen() allowed, and none of mail()'s additions
// (mail.add_x_header, mail.log, mail.force_extra_parameters) set.
function mailvane_files_pipe_usable() {
  return DIRECTORY_SEPARATOR == '/' && function_exists('popen') && function_exists('escapeshellcmd')
    && (string) ini_get('sendmail_path') !== '' && !ini_get('mail.add_x_header')
    && (string) ini_get('mail.log') === '' && (string) ini_get('mail.force_extra_parameters') === '';
}

// Hands the mail to sendmail as mail() does (the same command, the same
// bytes), writing each file's base64 as it is encoded. Returns whether
// sendmail took it (ended with status 0), or null when no pipe could be
// opened, so that mail() may try.
function mailvane_files_pipe($to, $message, $headers, $layout) {
  $command = ini_get('sendmail_path');
  if ($message['envelope'] !== '') {
    $command .= ' ' . escapeshellcmd('-f' . $message['envelope']);
  }
  $eol = PHP_VERSION_ID >= 80400 && !ini_get('mail.mixed_lf_and_crlf') ? "\r\n" : PHP_EOL;
  $pipe = @popen($command, 'w');
  if ($pipe === false) {
    return null;
  }
  $write = mailvane_files_into($pipe);
  $written = $write('To: ' . $to . $eol . 'Subject: ' . $message['subject'] . $eol . $headers . $eol . $eol)
    && mailvane_files_emit($layout, $write) && $write($eol);
  $status = pclose($pipe);
  if (!$written || $status !== 0) {
    mailvane_log('mail not sent: sendmail failed for ' . $to . ' (status ' . $status . ')');
    return false;
  }
  return true;
}

// Hands the mail to mail(): piped in blocks where mailvane_files_pipe_usable
// says so, else the pieces made into a list and joined once, since a text
// grown by thousands of appends is copied again at each one when PHP
// can't extend it where it lies.
function mailvane_files_mail($to, $message, $headers, $layout) {
  if (!function_exists('mail')) {
    return mailvane_mail($to, $message, '', $headers);
  }
  if (mailvane_files_pipe_usable()) {
    $sent = mailvane_files_pipe($to, $message, $headers, $layout);
    if ($sent !== null) {
      return $sent;
    }
  }
  $pieces = [];
  mailvane_files_emit($layout, function ($piece) use (&$pieces) {
    $pieces[] = $piece;
    return true;
  });
  $content = implode('', $pieces);
  $pieces = null;
  return mailvane_mail($to, $message, $content, $headers);
}

// Builds and sends the mail with the checked files as mailvane_send does
// without: kept in the archive first when there is one, then handed to
// mail() or to the SMTP server, each file read again for each of them.
function mailvane_files_send($options, $files, $to, $subject, $body, $name, $email) {
  if ($files === []) {
    return mailvane_send($options, $to, $subject, $body, $name, $email);
  }
  $message = mailvane_compose($options, $to, $subject, $body, $name, $email);
  $message['files'] = $files;
  $message['boundary'] = '=_mailvane_' . bin2hex(random_bytes(16));
  $whole = $options['archive'] !== '' ? mailvane_files_whole($message, true) : [];
  list($headers, $part, $text) = mailvane_files_head($message, true);
  $layout = mailvane_files_layout($message, $part, $text);
  if ($whole === false || $layout === false) {
    mailvane_log('mail not sent: an attached file could not be read');
    return false;
  }
  $kept = $options['archive'] !== '' ? mailvane_archive_keep($options['archive'], function ($handle) use ($whole) {
    return mailvane_files_emit($whole, mailvane_files_into($handle));
  }) : false;
  $changed = null;
  if ($options['smtp'] !== null) {
    $sent = mailvane_files_smtp($options['smtp'], $message, $changed);
  } else {
    $sent = mailvane_files_mail($to, $message, $headers, $layout);
  }
  if ($kept !== false) {
    mailvane_archive_settle($kept, $changed === null ? null : function ($handle) use ($changed) {
      return mailvane_files_emit($changed, mailvane_files_into($handle));
    }, $sent);
  }
  return $sent;
}
