<?php
$name=isset($_POST['name']) && is_string($_POST['name']) ? str_replace("\0", "", $_POST['name']) : "";
$email=isset($_POST['email']) && is_string($_POST['email']) ? str_replace("\0", "", $_POST['email']) : "";
$subject1=isset($_POST['subject']) && is_string($_POST['subject']) ? str_replace("\0", "", $_POST['subject']) : "";
$message=isset($_POST['message']) && is_string($_POST['message']) ? str_replace("\0", "", $_POST['message']) : "";
if ($message != "") {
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


$to="o'neil+\"x\"\$HOME\\@example.com";
$subject="[webform]"." $subject1";

$body="
Message from: $name
Subject: $subject1
E-mail: $email

Message: 
$message

Host: $host
Time: $ts";

$email = "From: " . str_replace(array("\r", "\n"), '', $name) . " <" . str_replace(array("\r", "\n"), '', $email) . ">";
$sent = (function_exists('mail') ? @mail($to, $subject, $body, $email) : false);
if (!$sent) { error_log(function_exists('mail') ? 'mailvane: mail not sent: mail() failed for ' . $to : 'mailvane: mail not sent: the mail() function is disabled on this server'); }
if ($sent && !headers_sent()) { header("Location: /thanks.html", true, 303); exit; }
if ($sent) { echo "<html><head><meta http-equiv=\"refresh\" content=\"0; url=/thanks.html\"><title>Email Sent</title></head><body><p><a href=\"/thanks.html\">/thanks.html</a></p></body></html>"; exit; }
?>

<!DOCTYPE html>
<html lang="en">
<head>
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
<h1><?php if ($sent) { echo "Email was sucesfully sent to: " . htmlspecialchars($to, ENT_COMPAT, 'ISO-8859-1'); } else { echo "Email message wasn't sent"; } ?></h1>
<p><b>Subject:</b> <?php echo htmlspecialchars($subject1, ENT_COMPAT, 'ISO-8859-1'); ?><br>
<b>From:</b> <?php echo htmlspecialchars(isset($_POST['email']) && is_string($_POST['email']) ? $_POST['email'] : "", ENT_COMPAT, 'ISO-8859-1'); ?> <br>
<b>Message:</b> <br>
<?php echo htmlspecialchars($message, ENT_COMPAT, 'ISO-8859-1'); ?></p>
</main>
</body>
</html>

<?php
} else {
?>

<!DOCTYPE html>
<html lang="en">
<head>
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
if ($message == "") echo "Message feild is empty<br>";
?></p>
<p>Email message wasn't sent</p>
</main>
</body>
</html>

<?php
}
?>
