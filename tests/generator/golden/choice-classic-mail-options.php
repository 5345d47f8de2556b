<?php
if (!headers_sent()) { header('Content-Type: text/html; charset=UTF-8'); }
$name=isset($_POST['name']) && is_string($_POST['name']) ? str_replace("\0", "", $_POST['name']) : "";
$email=isset($_POST['email']) && is_string($_POST['email']) ? str_replace("\0", "", $_POST['email']) : "";
$subject1=isset($_POST['subject']) && is_string($_POST['subject']) ? str_replace("\0", "", $_POST['subject']) : "";
$message=isset($_POST['message']) && is_string($_POST['message']) ? str_replace("\0", "", $_POST['message']) : "";
if ($email != "" && $message != "") {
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
case $sendto === "Sales <EU>":
  $to="sales@example.com";
  break;
case $sendto === "Help & \"desk\"":
  $to="help@example.com";
  break;
default:
  $to="sales@example.com";
}
 
$subject=""." $subject1";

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
$email = "From: " . $phrase . "<forms@example.com>";
if (filter_var($replyto, FILTER_VALIDATE_EMAIL) !== false) { $email .= "\r\nReply-To: " . $phrase . "<" . $replyto . ">"; }
$subject = mailvane_header($subject, false);
$body = mailvane_utf8($body);
$encoding = preg_match('/[^\r\n]{999}/', $body) === 1 ? 'quoted-printable' : '8bit';
if ($encoding != '8bit') { $body = quoted_printable_encode($body); }
$email .= "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: " . $encoding;
$trap = isset($_POST['website']) && $_POST['website'] !== "";
$sent = $trap ? true : (function_exists('mail') ? @mail($to, $subject, $body, $email, "-fforms@example.com") : false);
if (!$sent) { error_log(function_exists('mail') ? 'mailvane: mail not sent: mail() failed for ' . $to : 'mailvane: mail not sent: the mail() function is disabled on this server'); }
?>

<html>
<head>
<meta charset="utf-8">
<title>Email Sent</title>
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
				If ($email == "") 
					echo "Email feild is empty<br>";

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
?>
