<?php
// SPDX-License-Identifier: MIT
// The message archive: every mail kept as an .eml file before it is sent,
// readable by the web server's user only, and renamed when delivery
// failed. A folder that can't take it costs one log line, never the mail.
// Posts taken for a robot's go into its spam/ folder instead.

// Writes a new file in the folder, created exclusively with mode 0600,
// named from the UTC time and a random part. Returns its path or false.
function mailvane_archive_write($folder, $text, $ending) {
  $path = rtrim($folder, '/\\') . '/' . gmdate('Ymd\THis\Z') . '-' . bin2hex(random_bytes(8)) . $ending;
  $mask = umask(0077);
  $handle = @fopen($path, 'x');
  umask($mask);
  if ($handle === false) {
    return false;
  }
  @chmod($path, 0600);
  $written = @fwrite($handle, $text);
  $closed = @fclose($handle);
  if ($written !== strlen($text) || !$closed) {
    @unlink($path);
    return false;
  }
  return $path;
}

// Whether the folder may take mail: an absolute path to an existing
// folder outside the document root. When it may not, one error-log line
// says why.
function mailvane_archive_usable($folder) {
  if (!mailvane_is_absolute($folder)) {
    mailvane_log('the archive folder ' . $folder . ' is not an absolute path; the mail is not kept');
    return false;
  }
  if (!@is_dir($folder)) {
    mailvane_log('the archive folder ' . $folder . ' does not exist; the mail is not kept');
    return false;
  }
  if (mailvane_in_document_root($folder)) {
    mailvane_log('the archive folder ' . $folder . ' is inside the document root, where it could be served; the mail is not kept');
    return false;
  }
  return true;
}

// Writes the text into the folder as a new .eml file, or logs why not.
function mailvane_archive_into($folder, $text) {
  $path = @is_writable($folder) ? mailvane_archive_write($folder, $text, '.eml') : false;
  if ($path === false) {
    mailvane_log('the archive folder ' . $folder . ' is not writable; the mail is not kept');
  }
  return $path;
}

// Keeps the mail before it is sent. Returns the file's path, or false
// after one error-log line saying why there is none.
function mailvane_archive_keep($folder, $text) {
  return mailvane_archive_usable($folder) ? mailvane_archive_into($folder, $text) : false;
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
  mailvane_archive_into($spam, $text);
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

// After delivery: a file whose mail went out in another form (the SMTP
// path may have had to send it quoted-printable) is written again as it
// went, given as $changed; a mail that did not go out is renamed to end
// in ".failed.eml".
function mailvane_archive_settle($path, $changed, $sent) {
  $ending = $sent ? '.eml' : '.failed.eml';
  if ($changed !== null) {
    $replaced = mailvane_archive_write(dirname($path), $changed, $ending);
    if ($replaced !== false) {
      @unlink($path);
      return;
    }
  }
  if (!$sent && !@rename($path, substr($path, 0, -4) . $ending)) {
    mailvane_log('the archived mail ' . $path . ' could not be marked as not sent');
  }
}
