<?php
if (!headers_sent()) { header('Content-Type: text/html; charset=UTF-8'); }
$name=isset($_POST['name']) && is_string($_POST['name']) ? str_replace("\0", "", $_POST['name']) : "";
$email=isset($_POST['email']) && is_string($_POST['email']) ? str_replace("\0", "", $_POST['email']) : "";
$subject1=isset($_POST['subject']) && is_string($_POST['subject']) ? str_replace("\0", "", $_POST['subject']) : "";
$message=isset($_POST['message']) && is_string($_POST['message']) ? str_replace("\0", "", $_POST['message']) : "";
if ($name != "" && $subject1 != "") {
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


$sendto=isset($_POST['sendto']) && is_string($_POST['sendto']) ? $_POST['sendto'] : "";
switch (true)
{
case $sendto === "Sales team":
  $to="s\$x@example.com";
  break;
case $sendto === "\$name \"q\" \\ {\$x}":
  $to="h\"q\\@example.com";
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

function mailvane_utf8($text) { return htmlspecialchars_decode(htmlspecialchars($text, ENT_NOQUOTES | ENT_SUBSTITUTE, 'UTF-8'), ENT_NOQUOTES); }
function mailvane_header($text, $phrase) {
  $text = mailvane_utf8(str_replace(array("\r", "\n"), '', $text));
  if (preg_match('/^[\x20-\x7E]{0,900}$/D', $text) === 1 && strpos($text, '=?') === false) {
    return $phrase ? '"' . addcslashes($text, '"\\') . '"' : $text;
  }
  $words = array();
  for ($at = 0, $length = strlen($text); $at < $length; $at += $size) {
    $size = min(39, $length - $at);
    while ($size > 1 && $at + $size < $length && (ord($text[$at + $size]) & 0xC0) == 0x80) {
      $size--;
    }
    $words[] = '=?UTF-8?B?' . base64_encode(substr($text, $at, $size)) . '?=';
  }
  return implode("\r\n ", $words) . ($phrase ? "\r\n" : "");
}
$fromname = str_replace(array("\r", "\n"), '', $name);
$phrase = $fromname != "" ? mailvane_header($fromname, true) . " " : "";
$replyto = $email;
$email = "From: " . $phrase . "<o'x\$&@mail.example.org>";
if (filter_var($replyto, FILTER_VALIDATE_EMAIL) !== false) { $email .= "\r\nReply-To: " . $phrase . "<" . $replyto . ">"; }
$subject = mailvane_header($subject, false);
$body = mailvane_utf8($body);
$encoding = preg_match('/[^\r\n]{999}/', $body) === 1 ? 'quoted-printable' : '8bit';
if ($encoding != '8bit') { $body = quoted_printable_encode($body); }
$email .= "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: " . $encoding;
$trap = isset($_POST['website']) && $_POST['website'] !== "";
$sent = $trap ? true : (function_exists('mail') ? @mail($to, $subject, $body, $email, "-fo'x\$&@mail.example.org") : false);
if (!$sent) { error_log(function_exists('mail') ? 'mailvane: mail not sent: mail() failed for ' . $to : 'mailvane: mail not sent: the mail() function is disabled on this server'); }
if ($sent && !headers_sent()) { header("Location: https://example.com/thanks?a=1&b=\$x", true, 303); exit; }
if ($sent) { echo "<html><head><meta http-equiv=\"refresh\" content=\"0; url=https://example.com/thanks?a=1&amp;b=\$x\"><title>Email Sent</title></head><body><p><a href=\"https://example.com/thanks?a=1&amp;b=\$x\">https://example.com/thanks?a=1&amp;b=\$x</a></p></body></html>"; exit; }
?>

<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Email Sent</title>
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
If ($name == "") echo "Name feild is empty<br>";
if ($subject1 == "") echo "Subject feild is empty<br>";
?></p>
<p>Email message wasn't sent</p>
</main>
</body>
</html>

<?php
}
?>
