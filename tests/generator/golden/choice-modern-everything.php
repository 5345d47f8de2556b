<?php
if (!headers_sent()) { header('Content-Type: text/html; charset=UTF-8'); }
$mailvane_check_key = "a5a2abb0b9868f949d9ae3e8f1fec7ccd5d2db2029363f040d0a1318616e777c";
if (isset($_POST['mailvane-check'])) {
  $delivery = [
    'sender' => "o'x\$&@mail.example.org",
    'utf8' => true,
    'smtp' => null,
    'archive' => "",
  ];
  mailvane_check_answer($mailvane_check_key, $_POST['mailvane-check'], $delivery, [
    'owner' => "s\$x@example.com",
    'prefix' => "[site \"a\" \$1 \\ é]",
    'state' => null,
    'files' => 0,
    'file_kb' => 0,
  ]);
}
$oversize = ""; foreach ($_POST as $field => $value) { if (is_string($value) && strlen($value) - substr_count($value, "\r\n") > 65536) { $oversize = (string) $field; break; } }
$name=isset($_POST['name']) && is_string($_POST['name']) ? str_replace("\0", "", $_POST['name']) : "";
$email=isset($_POST['email']) && is_string($_POST['email']) ? str_replace("\0", "", $_POST['email']) : "";
$subject1=isset($_POST['subject']) && is_string($_POST['subject']) ? str_replace("\0", "", $_POST['subject']) : "";
$message=isset($_POST['message']) && is_string($_POST['message']) ? str_replace("\0", "", $_POST['message']) : "";
if ($oversize !== "") {
?>

<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Contact email error</title>
<style>
body { background-color: #ffffff; color: #666666; }
main { box-sizing: border-box; max-width: 400px; margin: 1em auto; padding: 3px; border: 1px solid #919191; background-color: #e6e6e6; }
h1 { margin: 0 0 1em; font-size: 1em; text-align: center; color: #000000; }
.mailvane-error { color: #c00000; }
</style>
</head>
<body>
<main>
<h1>There was an error with processing the email.</h1>
<p><span class="mailvane-error">Errors where:</span><br>
<?php
if ($oversize !== "") { echo "The field " . htmlspecialchars($oversize, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8') . " is longer than 65536 bytes, the most one field may hold<br>"; }
If ($name == "") echo "Name feild is empty<br>";
if ($subject1 == "") echo "Subject feild is empty<br>";
?></p>
<p>Email message wasn't sent</p>
</main>
</body>
</html>

<?php
exit;
}
if ($name != "" && $subject1 != "") {
$ip=$_SERVER["REMOTE_ADDR"];
$host = !(isset($_POST['website']) && $_POST['website'] !== "") && filter_var($_SERVER['REMOTE_ADDR'], FILTER_VALIDATE_IP) !== false ? gethostbyaddr($_SERVER['REMOTE_ADDR']) : $_SERVER['REMOTE_ADDR'];
$host = $ip.".".$host;
$mon=date('m');
$day=date('j');
$year=date('y');
$hour=date('g');
$min=date('i');
$sec=date('s');
$hour=$hour-2;
if($hour<=0) { $hour+=12; }
$ts = "$hour:$min:$sec on $day/$mon/$year";


$sendto=isset($_POST['sendto']) && is_string($_POST['sendto']) ? $_POST['sendto'] : "";
switch (true)
{
case $sendto === "Sales team":
  $to="s\$x@example.com";
  break;
case $sendto === "\$name \"q\" \\ {\$x}":
  $to="h\$q{x}@example.com";
  break;
case $sendto === "Zoë Ünï":
  $to="zoe@example.com";
  break;
default:
  $to="s\$x@example.com";
}
 
$subject="[site \"a\" \$1 \\ é]"." $subject1";

$body="
Message from: $name
Subject: $subject1
E-mail: $email

Message: 
$message

Host: $host
Time: $ts";

$delivery = [
  'sender' => "o'x\$&@mail.example.org",
  'utf8' => true,
  'smtp' => null,
  'archive' => "",
];
$trap = isset($_POST['website']) && $_POST['website'] !== "";
$sent = $trap ? true : mailvane_send($delivery, $to, $subject, $body, $name, $email);
if ($sent && !headers_sent()) { header("Location: https://example.com/thanks?a=1&b=\$x", true, 303); exit; }
if ($sent) { echo "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; url=https://example.com/thanks?a=1&amp;b=\$x\"><title>Email Sent</title></head><body><p><a href=\"https://example.com/thanks?a=1&amp;b=\$x\">https://example.com/thanks?a=1&amp;b=\$x</a></p></body></html>"; exit; }
?>

<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title><?php echo $sent ? "Email Sent" : "Email message wasn't sent"; ?></title>
<style>
body { background-color: #ffffff; color: #666666; }
main { box-sizing: border-box; max-width: 400px; margin: 1em auto; padding: 3px; border: 1px solid #919191; background-color: #e6e6e6; }
h1 { margin: 0 0 1em; font-size: 1em; text-align: center; color: #000000; }
.mailvane-error { color: #c00000; }
</style>
</head>
<body>
<main>
<h1><?php if ($sent) { echo "Email was sucesfully sent to: " . htmlspecialchars($to, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); } else { echo "Email message wasn't sent"; } ?></h1>
<p><b>Subject:</b> <?php echo htmlspecialchars($subject1, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); ?><br>
<b>From:</b> <?php echo htmlspecialchars(isset($_POST['email']) && is_string($_POST['email']) ? $_POST['email'] : "", ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); ?> <br>
<b>Message:</b> <br>
<?php echo htmlspecialchars($message, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); ?></p>
</main>
</body>
</html>

<?php
} else {
?>

<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Contact email error</title>
<style>
body { background-color: #ffffff; color: #666666; }
main { box-sizing: border-box; max-width: 400px; margin: 1em auto; padding: 3px; border: 1px solid #919191; background-color: #e6e6e6; }
h1 { margin: 0 0 1em; font-size: 1em; text-align: center; color: #000000; }
.mailvane-error { color: #c00000; }
</style>
</head>
<body>
<main>
<h1>There was an error with processing the email.</h1>
<p><span class="mailvane-error">Errors where:</span><br>
<?php
if ($oversize !== "") { echo "The field " . htmlspecialchars($oversize, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8') . " is longer than 65536 bytes, the most one field may hold<br>"; }
If ($name == "") echo "Name feild is empty<br>";
if ($subject1 == "") echo "Subject feild is empty<br>";
?></p>
<p>Email message wasn't sent</p>
</main>
</body>
</html>

<?php
}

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

// Each maximal ill-formed subsequence becomes one U+FFFD, as browsers and
// Python decode it. The text is taken in pieces of 64 kB, cut before a
// byte that starts a character (or, in a run of stray continuation
// bytes, anywhere), so that the pattern's work per piece stays within
// PCRE's limits and the cost is linear in the text.
function mailvane_clean_utf8($text) {
  if (preg_match('//u', $text) === 1) {
    return $text;
  }
  $pattern = '/(?:[\x00-\x7F]|[\xC2-\xDF][\x80-\xBF]|\xE0[\xA0-\xBF][\x80-\xBF]'
    . '|[\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}|\xED[\x80-\x9F][\x80-\xBF]'
    . '|\xF0[\x90-\xBF][\x80-\xBF]{2}|[\xF1-\xF3][\x80-\xBF]{3}|\xF4[\x80-\x8F][\x80-\xBF]{2})++'
    . '(*SKIP)(*FAIL)'
    . '|\xE0[\xA0-\xBF]?|[\xE1-\xEC\xEE\xEF][\x80-\xBF]?|\xED[\x80-\x9F]?'
    . '|\xF0(?:[\x90-\xBF][\x80-\xBF]?)?|[\xF1-\xF3](?:[\x80-\xBF][\x80-\xBF]?)?'
    . '|\xF4(?:[\x80-\x8F][\x80-\xBF]?)?|[\x80-\xFF]/';
  $clean = '';
  for ($at = 0, $length = strlen($text); $at < $length; $at = $cut) {
    $cut = min($at + 65536, $length);
    for ($back = 0; $back < 4 && $cut - $back > $at && $cut < $length; $back++) {
      if ((ord($text[$cut - $back]) & 0xC0) != 0x80) {
        $cut -= $back;
        break;
      }
    }
    $clean .= preg_replace($pattern, "\xEF\xBF\xBD", substr($text, $at, $cut - $at));
  }
  return $clean;
}

// Without the UTF-8 option the page's encoding is unknown: text that is
// valid UTF-8 throughout almost surely is UTF-8, anything else is taken
// as windows-1252, which browsers use for pages labelled Latin-1.
function mailvane_charset($utf8, $texts) {
  if ($utf8) {
    return 'UTF-8';
  }
  foreach ($texts as $text) {
    if (preg_match('//u', $text) !== 1) {
      return 'windows-1252';
    }
  }
  return 'UTF-8';
}

// The copy of a visitor's text that goes into a header: no control
// characters (readers that split lines at U+0085, U+2028 or U+2029 would
// otherwise see an injected header), at most 200 characters.
function mailvane_header_text($text, $charset) {
  if ($charset == 'UTF-8') {
    $text = preg_replace('/[\x00-\x1F\x7F]|\xC2\x85|\xE2\x80[\xA8\xA9]/', '', $text);
    if (strlen($text) > 200 && preg_match('/^.{200}/su', $text, $cut) === 1) {
      $text = $cut[0];
    }
    return $text;
  }
  return substr(preg_replace('/[\x00-\x1F\x7F]/', '', $text), 0, 200);
}

// Joins pieces with single spaces after "Name:", starting a folded line
// before a piece that would take the line past 78 octets. An empty piece
// stands for a second space in a row and stays on its line, so no folded
// line is white space only. Address headers may fold right after the
// name; an unstructured text may not, since readers would keep the space
// of that fold as the text's first character.
function mailvane_fold($name, $pieces, $foldAfterName) {
  $out = $name . ':';
  $line = strlen($out);
  foreach ($pieces as $piece) {
    $size = strlen($piece);
    if ($piece !== '' && $line + 1 + $size > 78
        && ($foldAfterName || $line > strlen($name) + 1)) {
      $out .= "\r\n";
      $line = 0;
    }
    $out .= ' ' . $piece;
    $line += 1 + $size;
  }
  return $out;
}

// RFC 2047 B-words of at most 75 octets, each holding whole characters;
// the first is shorter when it shares its line with "Name: ".
function mailvane_encoded_words($text, $charset, $name) {
  $frame = strlen('=?' . $charset . '?B??=');
  $room = min(75, 78 - strlen($name) - 2) - $frame;
  $words = [];
  for ($at = 0, $length = strlen($text); $at < $length; $at += $size) {
    $size = min(intdiv($room, 4) * 3, $length - $at);
    while ($charset == 'UTF-8' && $size > 1 && $at + $size < $length
        && (ord($text[$at + $size]) & 0xC0) == 0x80) {
      $size--;
    }
    $words[] = '=?' . $charset . '?B?' . base64_encode(substr($text, $at, $size)) . '?=';
    $room = 75 - $frame;
  }
  return $words;
}

// Printable ASCII goes as it is, unless it holds "=?", which a reader
// would take for the start of an encoded word.
function mailvane_is_plain($text) {
  return preg_match('/^[\x20-\x7E]*$/D', $text) === 1 && strpos($text, '=?') === false;
}

// A header of unstructured text, such as Subject, without its name.
function mailvane_text_header($name, $text, $charset) {
  $pieces = mailvane_is_plain($text) ? explode(' ', $text)
    : mailvane_encoded_words($text, $charset, $name);
  return substr(mailvane_fold($name, $pieces, false), strlen($name) + 2);
}

// "Name: DISPLAY <address>", the display name a quoted string or encoded
// words, left out when there is none.
function mailvane_address_header($name, $display, $address, $charset) {
  $pieces = [];
  if ($display !== '') {
    $pieces = mailvane_is_plain($display)
      ? explode(' ', '"' . addcslashes($display, '"\\') . '"')
      : mailvane_encoded_words($display, $charset, $name);
  }
  $pieces[] = '<' . $address . '>';
  return mailvane_fold($name, $pieces, true);
}

// The addresses of a comma-separated list such as $to.
function mailvane_addresses($list) {
  return preg_split('/\s*,\s*/', trim($list), -1, PREG_SPLIT_NO_EMPTY);
}

// The sender as an address a header can hold. An owner address that is
// no plain address (say o"ne@example.com) keeps its text in a quoted
// local part, so that the From header still reads as one mailbox.
function mailvane_mailbox($address) {
  if (filter_var($address, FILTER_VALIDATE_EMAIL) !== false) {
    return $address;
  }
  $at = strrpos($address, '@');
  $domain = $at === false ? '' : substr($address, $at + 1);
  if (preg_match('/^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$/D', $domain) !== 1) {
    $at = strlen($address);
    $domain = 'localhost';
  }
  $local = preg_replace('/[^\x20-\x7E]/', '', substr($address, 0, $at));
  return '"' . addcslashes($local, '"\\') . '"@' . $domain;
}

// Whether some line of a CR LF text is longer than 998 octets, in one
// pass over the text.
function mailvane_has_long_line($text) {
  for ($at = 0, $length = strlen($text); $at <= $length; $at = $end + 2) {
    $end = strpos($text, "\r\n", $at);
    if ($end === false) {
      $end = $length;
    }
    if ($end - $at > 998) {
      return true;
    }
  }
  return false;
}

// Everything the mail is made of, decided once: the SMTP path may still
// have to send the body quoted-printable (mailvane_message_text).
function mailvane_message($to, $subject, $body, $name, $email, $sender, $utf8) {
  $charset = mailvane_charset($utf8, [$subject, $body, $name, $email]);
  if ($charset == 'UTF-8') {
    $subject = mailvane_clean_utf8($subject);
    $body = mailvane_clean_utf8($body);
    $name = mailvane_clean_utf8($name);
  }
  $display = mailvane_header_text($name, $charset);
  $mailbox = mailvane_mailbox($sender);
  $headers = [mailvane_address_header('From', $display, $mailbox, $charset)];
  if (filter_var($email, FILTER_VALIDATE_EMAIL) !== false) {
    $headers[] = mailvane_address_header('Reply-To', $display, $email, $charset);
  }
  $headers[] = 'Date: ' . date('r');
  $headers[] = 'Message-ID: <' . bin2hex(random_bytes(16)) . strrchr($mailbox, '@') . '>';
  $headers[] = 'MIME-Version: 1.0';
  $headers[] = 'Content-Type: text/plain; charset=' . $charset;
  $body = preg_replace('/\r\n?|\n/', "\r\n", $body);
  return [
    'to' => $to,
    'subject' => mailvane_text_header('Subject', mailvane_header_text($subject, $charset), $charset),
    'headers' => implode("\r\n", $headers),
    'body' => $body,
    'eightbit' => preg_match('/[\x80-\xFF]/', $body) === 1,
    'long' => mailvane_has_long_line($body),
    'envelope' => filter_var($sender, FILTER_VALIDATE_EMAIL) !== false ? $sender : '',
  ];
}

// The header block after To and Subject, and the body, in the encoding
// the way out allows: quoted-printable for a line over 998 octets, and
// for 8-bit text where the server can't take 8-bit.
function mailvane_message_parts($message, $eightbitAllowed) {
  $body = $message['body'];
  $encoding = '8bit';
  if ($message['long'] || ($message['eightbit'] && !$eightbitAllowed)) {
    $encoding = 'quoted-printable';
    $body = quoted_printable_encode($body);
  }
  return [$message['headers'] . "\r\nContent-Transfer-Encoding: " . $encoding, $body];
}

// The whole mail as one text, To and Subject first, as PHP's mail()
// hands it to sendmail.
function mailvane_message_text($message, $eightbitAllowed) {
  list($headers, $body) = mailvane_message_parts($message, $eightbitAllowed);
  return 'To: ' . $message['to'] . "\r\nSubject: " . $message['subject'] . "\r\n"
    . $headers . "\r\n\r\n" . $body . "\r\n";
}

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
?>
