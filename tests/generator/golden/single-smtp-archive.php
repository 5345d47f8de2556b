<?php
if (!headers_sent()) { header('Content-Type: text/html; charset=UTF-8'); }
$mailvane_check_key = "a5a2abb0b9868f949d9ae3e8f1fec7ccd5d2db2029363f040d0a1318616e777c";
if (isset($_POST['mailvane-check'])) {
  $delivery = [
    'sender' => "o'x\$&@mail.example.org",
    'utf8' => true,
    'smtp' => [
      'host' => "smtp.example.com",
      'port' => 587,
      'security' => 'starttls',
      'user' => "site",
      'password_file' => "/pw",
    ],
    'archive' => "/srv/mail",
  ];
  mailvane_check_answer($mailvane_check_key, $_POST['mailvane-check'], $delivery, [
    'owner' => "owner@example.com",
    'prefix' => "[webform]",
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

<html>
<head>
	<meta charset="utf-8">
	<title>Contact email error</title>
</head>

<body bgcolor="#ffffff" text="#666666">
<p>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
			<center>
			<b>There was an error with processing the email.</b><br>
			<p>
			<font color="#FF0000">Errors where:</font><br>
			<?php
				if ($oversize !== "") { echo "The field " . htmlspecialchars($oversize, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8') . " is longer than 65536 bytes, the most one field may hold<br>"; }
				If ($name == "")
					echo "Name feild is empty<br>";
	
				If ($email == "") 
					echo "Email feild is empty<br>";

				if ($subject1 == "") 
					echo "Subject feild is empty<br>";
		
				if ($message == "") 
					echo "Message feild is empty<br>";	
			?>
		<p>
		Email message wasn't sent
      
    </td>
  </tr>
</table>
</body>
</html>

<?php
exit;
}
if ($name != "" && $email != "" && $subject1 != "" && $message != "") {
$ip=$_SERVER["REMOTE_ADDR"];
$host = filter_var($_SERVER['REMOTE_ADDR'], FILTER_VALIDATE_IP) !== false ? gethostbyaddr($_SERVER['REMOTE_ADDR']) : $_SERVER['REMOTE_ADDR'];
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


$to="owner@example.com";
$subject="[webform]"." $subject1";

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
  'smtp' => [
    'host' => "smtp.example.com",
    'port' => 587,
    'security' => 'starttls',
    'user' => "site",
    'password_file' => "/pw",
  ],
  'archive' => "/srv/mail",
];
$sent = mailvane_send($delivery, $to, $subject, $body, $name, $email);
?>

<html>
<head>
<meta charset="utf-8">
<title><?php echo $sent ? "Email Sent" : "Email message wasn't sent"; ?></title>
</head>
<body bgcolor="#ffffff" text="#666666">

<p>&nbsp;</p>
<center>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
      <p><center><b><font color="#000000"><?php if ($sent) { echo "Email was sucesfully sent to: " . htmlspecialchars($to, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); } else { echo "Email message wasn't sent"; } ?></font></b></center><p>
      <b>Subject:</b> <?php echo htmlspecialchars($subject1, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); ?><br>
      <b>From:</b> <?php echo htmlspecialchars(isset($_POST['email']) && is_string($_POST['email']) ? $_POST['email'] : "", ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); ?> <br>
      <b>Message:</b> <br>
      <?php echo htmlspecialchars($message, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8'); ?>
      
    </td>
  </tr>
</table>

</body>
</html>

<?php
} else {
?>

<html>
<head>
	<meta charset="utf-8">
	<title>Contact email error</title>
</head>

<body bgcolor="#ffffff" text="#666666">
<p>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
			<center>
			<b>There was an error with processing the email.</b><br>
			<p>
			<font color="#FF0000">Errors where:</font><br>
			<?php
				if ($oversize !== "") { echo "The field " . htmlspecialchars($oversize, ENT_COMPAT | ENT_SUBSTITUTE, 'UTF-8') . " is longer than 65536 bytes, the most one field may hold<br>"; }
				If ($name == "")
					echo "Name feild is empty<br>";
	
				If ($email == "") 
					echo "Email feild is empty<br>";

				if ($subject1 == "") 
					echo "Subject feild is empty<br>";
		
				if ($message == "") 
					echo "Message feild is empty<br>";	
			?>
		<p>
		Email message wasn't sent
      
    </td>
  </tr>
</table>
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
?>
