<?php
$name=isset($_POST['name']) && is_string($_POST['name']) ? str_replace("\0", "", $_POST['name']) : "";
$email=isset($_POST['email']) && is_string($_POST['email']) ? str_replace("\0", "", $_POST['email']) : "";
$subject1=isset($_POST['subject']) && is_string($_POST['subject']) ? str_replace("\0", "", $_POST['subject']) : "";
$message=isset($_POST['message']) && is_string($_POST['message']) ? str_replace("\0", "", $_POST['message']) : "";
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

$email = "From: " . str_replace(array("\r", "\n"), '', $name) . " <" . str_replace(array("\r", "\n"), '', $email) . ">";
$sent = (function_exists('mail') ? @mail($to, $subject, $body, $email) : false);
if (!$sent) { error_log(function_exists('mail') ? 'mailvane: mail not sent: mail() failed for ' . $to : 'mailvane: mail not sent: the mail() function is disabled on this server'); }
?>

<html>
<head>
<title>Email Sent</title>
</head>
<body bgcolor="#ffffff" text="#666666">

<p>&nbsp;</p>
<center>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
      <p><center><b><font color="#000000"><?php if ($sent) { echo "Email was sucesfully sent to: " . htmlspecialchars($to, ENT_COMPAT, 'ISO-8859-1'); } else { echo "Email message wasn't sent"; } ?></font></b></center><p>
      <b>Subject:</b> <?php echo htmlspecialchars($subject1, ENT_COMPAT, 'ISO-8859-1'); ?><br>
      <b>From:</b> <?php echo htmlspecialchars(isset($_POST['email']) && is_string($_POST['email']) ? $_POST['email'] : "", ENT_COMPAT, 'ISO-8859-1'); ?> <br>
      <b>Message:</b> <br>
      <?php echo htmlspecialchars($message, ENT_COMPAT, 'ISO-8859-1'); ?>
      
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
?>
