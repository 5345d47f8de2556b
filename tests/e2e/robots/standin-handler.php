<?php
// SPDX-License-Identifier: MIT
// A handler put together from the robot layers, the way the generated
// script runs them, for the corpus to run against before the generator
// writes them. Its settings come from standin.json beside it.
$c = json_decode(file_get_contents(__DIR__ . '/standin.json'), true);
foreach (array('robot-token.php', 'robot-links.php', 'robot-sites.php', 'robot-rate.php') as $f) {
    require $c['fragments'] . '/' . $f;
}
$secret = $c['secret'];
if (isset($_GET['mailvane-token'])) {
    header('Content-Type: text/plain; charset=US-ASCII');
    header('Cache-Control: no-store');
    echo mailvane_token_make($secret, time());
    exit;
}
function field($n) {
    return isset($_POST[$n]) && is_string($_POST[$n]) ? str_replace("\0", "", $_POST[$n]) : "";
}
$name = field('name');
$email = field('email');
$subject1 = field('subject');
$message = field('message');
if ($name != "" && $email != "" && $subject1 != "" && $message != "") {
    $origin = isset($_SERVER['HTTP_ORIGIN']) && is_string($_SERVER['HTTP_ORIGIN']) ? $_SERVER['HTTP_ORIGIN'] : '';
    $referer = isset($_SERVER['HTTP_REFERER']) && is_string($_SERVER['HTTP_REFERER']) ? $_SERVER['HTTP_REFERER'] : '';
    $robot = '';
    if (field('website') !== '') {
        $robot = 'honeypot';
    } elseif (mailvane_site_refused($origin, $referer, $c['sites'])) {
        $robot = 'site';
    } elseif (mailvane_token_refused(isset($_POST['mailvane-token']) ? $_POST['mailvane-token'] : null, $secret, time(), $c['min_seconds'])) {
        $robot = 'time';
    } elseif (mailvane_link_count(array($name, $email, $subject1, $message)) > $c['max_links']) {
        $robot = 'links';
    }
    $limited = false;
    if ($robot === '') {
        $dir = mailvane_state_folder($c['state_dir'], __FILE__, $secret, isset($_SERVER['DOCUMENT_ROOT']) ? $_SERVER['DOCUMENT_ROOT'] : '');
        $taken = $dir === null ? null : mailvane_rate_take($dir, $secret, isset($_SERVER['REMOTE_ADDR']) ? $_SERVER['REMOTE_ADDR'] : '', $c['rate_limit'], time());
        if ($taken === null) {
            error_log('the rate counters could not be used');
        } elseif (!$taken) {
            $limited = true;
            http_response_code(429);
        }
    }
    $to = "owner@example.com";
    $body = "Message from: $name\nSubject: $subject1\nE-mail: $email\n\nMessage: \n$message\n";
    $sent = $robot !== '' ? true : ($limited ? false : mail($to, "[webform] $subject1", $body, "From: <$to>"));
?>
<!DOCTYPE html>
<html lang="en">
<head><title>Email Sent</title></head>
<body><main><h1><?php echo $sent ? "Email was sucesfully sent" : "Email message wasn't sent"; ?></h1></main></body>
</html>
<?php
} else {
?>
<!DOCTYPE html>
<html lang="en">
<head><title>Contact email error</title></head>
<body><main><h1>There was an error with processing the email.</h1><p>Email message wasn't sent</p></main></body>
</html>
<?php
}
