<?php
// SPDX-License-Identifier: MIT
// The message archive: every mail kept before it is sent, readable by the
// web server's user only, as NAME.sending.eml, renamed to NAME.eml once it
// was handed over and to NAME.failed.eml when it wasn't, so a process
// killed meanwhile leaves a name that says so. A folder that can't take
// it costs one log line, never the mail.
// Posts taken for a robot's go into its spam/ folder instead.

// Writes a new file in the folder, created exclusively with mode 0600,
// named from the UTC time and a random part. $text is the content, or a
// function that writes it into the open file it is given and says whether
// all of it went. Returns its path, or false with PHP's reason in $why.
function mailvane_archive_write($folder, $text, $ending, &$why = null) {
  $path = rtrim($folder, '/\\') . '/' . gmdate('Ymd\THis\Z') . '-' . bin2hex(random_bytes(8)) . $ending;
  $mask = umask(0077);
  error_clear_last();
  $handle = @fopen($path, 'x');
  umask($mask);
  if ($handle !== false) {
    @chmod($path, 0600);
    $written = is_string($text) ? @fwrite($handle, $text) === strlen($text) : $text($handle);
    $closed = @fclose($handle);
    if ($written && $closed) {
      return $path;
    }
  }
  $last = error_get_last();
  $why = $last === null ? 'unknown error' : $last['message'];
  if ($handle !== false) {
    @unlink($path);
  }
  return false;
}

// Whether the folder may take mail: an absolute path to an existing
// folder outside the document root that the web server may write. When
// it may not, one error-log line says why.
function mailvane_archive_usable($folder) {
  $problem = '';
  if (!mailvane_is_absolute($folder)) {
    $problem = 'is not an absolute path';
  } elseif (!@file_exists($folder)) {
    $problem = 'does not exist';
  } elseif (!@is_dir($folder)) {
    $problem = 'is not a folder';
  } elseif (mailvane_in_document_root($folder)) {
    $problem = 'is inside the document root, where it could be served';
  } elseif (!@is_writable($folder)) {
    $problem = 'is not writable by the web server\'s user';
  }
  if ($problem !== '') {
    mailvane_log('the archive folder ' . $folder . ' ' . $problem . '; the mail is not kept');
  }
  return $problem === '';
}

// Writes the text into the folder as a new file, or logs why not.
function mailvane_archive_into($folder, $text, $ending) {
  $path = mailvane_archive_write($folder, $text, $ending, $why);
  if ($path === false) {
    mailvane_log('the mail could not be written into the archive folder ' . $folder . ' (' . $why . '); the mail is not kept');
  }
  return $path;
}

// Keeps the mail before it is sent, as NAME.sending.eml. Returns the
// file's path, or false after one error-log line saying why there is none.
function mailvane_archive_keep($folder, $text) {
  return mailvane_archive_usable($folder) ? mailvane_archive_into($folder, $text, '.sending.eml') : false;
}

// Keeps a post taken for a robot's, never sent, in the folder's spam/
// (made with mode 0700 when missing), as the mail it would have been with
// a first header naming the layer that caught it. A robot may post a lot,
// so a copy is cut to 64 kB in all, with a header that says so, and the
// folder keeps the newest 500 copies (their names start with the time).
function mailvane_archive_spam($options, $layer, $to, $subject, $body, $name, $email) {
  $folder = $options['archive'];
  if (!mailvane_archive_usable($folder)) {
    return;
  }
  $spam = rtrim($folder, '/\\') . '/spam';
  if (!@is_dir($spam) && !@mkdir($spam, 0700) && !@is_dir($spam)) {
    mailvane_log('the archive folder ' . $spam . ' could not be made; the robot\'s post is not kept');
    return;
  }
  $message = mailvane_compose($options, $to, $subject, $body, $name, $email);
  $first = 'X-Mailvane-Robot: ' . $layer . "\r\n";
  $text = mailvane_message_text($message, true);
  if (strlen($first) + strlen($text) > 65536) {
    $first .= 'X-Mailvane-Cut: the post is cut to 65536 bytes in all' . "\r\n";
    $text = substr($text, 0, 65536 - strlen($first));
  }
  $text = $first . $text;
  mailvane_archive_into($spam, $text, '.eml');
  $kept = @scandir($spam);
  if (is_array($kept)) {
    $kept = array_values(array_filter($kept, function ($entry) {
      return substr($entry, -4) === '.eml';
    }));
    for ($i = 0; $i < count($kept) - 500; $i++) {
      @unlink($spam . '/' . $kept[$i]);
    }
  }
}

// After delivery: the file is renamed to end in ".eml" when the mail was
// handed over, in ".failed.eml" when it wasn't. A mail that went out in
// another form (the SMTP path may have had to send it quoted-printable)
// is written again as it went, given as $changed.
function mailvane_archive_settle($path, $changed, $sent) {
  $final = substr($path, 0, -strlen('.sending.eml')) . ($sent ? '.eml' : '.failed.eml');
  if ($changed !== null) {
    $replaced = mailvane_archive_write(dirname($path), $changed, $sent ? '.eml' : '.failed.eml');
    if ($replaced !== false) {
      @unlink($path);
      return;
    }
  }
  if (!@rename($path, $final)) {
    mailvane_log('the archived mail ' . $path . ' could not be renamed to ' . basename($final));
  }
}
