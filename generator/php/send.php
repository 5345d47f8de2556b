<?php
// SPDX-License-Identifier: MIT
// Sending the built mail: kept in the archive first when there is one,
// then handed to mail() or to the SMTP server, the result marked in the
// archive. Also the helpers the other parts share.

// One line for PHP's error log, cut at 500 bytes; every byte outside
// printable ASCII (a server's or a path's) is written as \xHH.
function mailvane_log($text) {
  error_log('mailvane: ' . preg_replace_callback('/[^\x20-\x7E]/', function ($byte) {
    return sprintf('\\x%02X', ord($byte[0]));
  }, substr($text, 0, 500)));
}

// A path that starts at the root of a file system, on POSIX or Windows:
// "/...", "C:\..." or "C:/...", "\\server\share...".
function mailvane_is_absolute($path) {
  return preg_match('#^(/|[A-Za-z]:[/\\\\]|\\\\\\\\[^\\\\/]+\\\\[^\\\\])#', $path) === 1;
}

// Whether a resolved path is the resolved folder $root or lies in it. A
// backslash reads as a slash, and on Windows case doesn't count.
function mailvane_path_within($path, $root, $windows) {
  $root = rtrim(str_replace('\\', '/', $root), '/') . '/';
  $path = rtrim(str_replace('\\', '/', $path), '/') . '/';
  return $windows ? strncasecmp($path, $root, strlen($root)) === 0
    : strncmp($path, $root, strlen($root)) === 0;
}

// Whether an existing file or folder lies in the web server's document
// root, where it could be fetched. Both paths are resolved first, so a
// link into the root counts as inside.
function mailvane_in_document_root($path) {
  $root = isset($_SERVER['DOCUMENT_ROOT']) && is_string($_SERVER['DOCUMENT_ROOT'])
    && $_SERVER['DOCUMENT_ROOT'] !== '' ? @realpath($_SERVER['DOCUMENT_ROOT']) : false;
  $path = @realpath($path);
  return $root !== false && $path !== false
    && mailvane_path_within($path, $root, DIRECTORY_SEPARATOR == '\\');
}

// The mail the build's choices make of a post: from 'sender', or from the
// first address of $to when that is empty, in UTF-8 when 'utf8' is set.
function mailvane_compose($options, $to, $subject, $body, $name, $email) {
  $to_list = mailvane_addresses($to);
  $sender = $options['sender'] !== '' ? $options['sender'] : ($to_list === [] ? '' : $to_list[0]);
  return mailvane_message($to, $subject, $body, $name, $email, $sender, $options['utf8']);
}

// Hands the built mail to mail(), its envelope sender given with -f when
// it has one. Returns whether mail() took it; why not goes to the log.
function mailvane_mail($to, $message, $content, $headers) {
  if (!function_exists('mail')) {
    mailvane_log('mail not sent: the mail() function is disabled on this server');
    return false;
  }
  $sent = $message['envelope'] !== ''
    ? @mail($to, $message['subject'], $content, $headers, '-f' . $message['envelope'])
    : @mail($to, $message['subject'], $content, $headers);
  if (!$sent) {
    mailvane_log('mail not sent: mail() failed for ' . $to);
  }
  return $sent;
}

// Builds and sends the mail. $options holds the build's choices:
// 'sender' and 'utf8' (see mailvane_compose), 'smtp' (null for mail(),
// else the server's settings) and 'archive' (a folder, or empty). Returns
// whether the mail went out.
function mailvane_send($options, $to, $subject, $body, $name, $email) {
  $message = mailvane_compose($options, $to, $subject, $body, $name, $email);
  $text = mailvane_message_text($message, true);
  $archived = $text;
  $kept = $options['archive'] !== '' ? mailvane_archive_keep($options['archive'], $text) : false;
  if ($options['smtp'] !== null) {
    $sent = mailvane_smtp_send($options['smtp'], $message, $text);
  } else {
    list($headers, $content) = mailvane_message_parts($message, true);
    $sent = mailvane_mail($to, $message, $content, $headers);
  }
  if ($kept !== false) {
    mailvane_archive_settle($kept, $text === $archived ? null : $text, $sent);
  }
  return $sent;
}
