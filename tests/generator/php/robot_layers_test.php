<?php
// SPDX-License-Identifier: MIT
// The robot layers of the handler script, run by php-cli on their own:
// each function against a table of cases, the rate counters also from
// several processes at once. Every notice and warning counts as a failure.
//
//   php robot_layers_test.php FRAGMENT_DIR SCRATCH_DIR

error_reporting(E_ALL);
ini_set('display_errors', '1');
$problems = array();
set_error_handler(function ($level, $text, $file, $line) use (&$problems) {
    // What the script silences with @ is not shown to a visitor either.
    if ((error_reporting() & $level) === 0) {
        return false;
    }
    $problems[] = "PHP said: $text ($file:$line)";
    return true;
});

if ($argc < 3) {
    fwrite(STDERR, "usage: robot_layers_test.php FRAGMENT_DIR SCRATCH_DIR\n");
    exit(64);
}
$fragments = $argv[1];
$scratch = $argv[2];
// send.php holds the path rule the state folder shares with the archive.
foreach (array('send.php', 'robot-token.php', 'robot-links.php', 'robot-sites.php', 'robot-rate.php', 'robot-proxy.php') as $file) {
    require $fragments . '/' . $file;
}
// Everything of this run goes into a folder of its own, removed when the
// run passed, so runs side by side or one after another never meet.
$scratch .= '/run-' . getmypid() . '-' . bin2hex(random_bytes(4));
if (!mkdir($scratch, 0700, true)) {
    fwrite(STDERR, "can't make $scratch\n");
    exit(1);
}
$scratch = realpath($scratch);
// The temporary folder of this run, read by sys_get_temp_dir() on its first
// call (sys_temp_dir can only be set on the command line).
$temp = $scratch . '/temp-' . getmypid() . '-' . bin2hex(random_bytes(4));
mkdir($temp, 0700);
putenv('TMPDIR=' . $temp);

$passed = 0;
$failed = 0;
function check($what, $got, $want) {
    global $passed, $failed;
    if ($got === $want) {
        $passed++;
        return;
    }
    $failed++;
    echo "FAILED: $what: got ", var_export($got, true), ", want ", var_export($want, true), "\n";
}

// A fresh folder of the scratch folder for one case.
function fresh($name) {
    global $scratch;
    $dir = $scratch . '/' . $name . '-' . getmypid() . '-' . bin2hex(random_bytes(4));
    mkdir($dir, 0700);
    return $dir;
}

// --- token -----------------------------------------------------------------

$secret = bin2hex(random_bytes(32));
$made = 1700000000;
$token = mailvane_token_make($secret, $made);
check('token form', preg_match('/^1700000000\.[0-9a-f]{64}$/D', $token), 1);
check('another secret signs differently', mailvane_token_make('other', $made) === $token, false);

// [seconds after it was made, least seconds, refused]
$ages = array(
    array(0, 5, true), array(4, 5, true), array(5, 5, false), array(6, 5, false),
    array(86400, 5, false), array(86401, 5, true), array(-1, 1, true), array(-3600, 1, true),
);
foreach ($ages as $case) {
    list($after, $least, $refused) = $case;
    check("token $after s old, least $least", mailvane_token_refused($token, $secret, $made + $after, $least), $refused);
}
check('age of a good token', mailvane_token_age($token, $secret, $made + 7), 7);

// What a visitor is told: [token, seconds after it was made, the problem]
$problems_of = array(
    array($token, 6, ''), array($token, 4, 'soon'), array($token, 86401, 'stale'),
    array($token, -5, 'stale'), array(mailvane_token_make('another build', $made), 60, 'stale'),
    array(null, 60, 'missing'), array('', 60, 'missing'), array(array($token), 60, 'stale'),
);
foreach ($problems_of as $i => $case) {
    check("token problem case $i", mailvane_token_problem($case[0], $secret, $made + $case[1], 5), $case[2]);
}
$lines = array();
foreach (array('soon', 'missing', 'stale') as $problem) {
    $lines[$problem] = mailvane_token_refusal($problem);
    check("the $problem line says the message was not sent",
        strpos($lines[$problem], 'Your message was not sent because') === 0, true);
}
check('each problem its own line', count(array_unique($lines)), 3);

list($time, $mac) = explode('.', $token);
$flipped = substr($mac, 0, 10) . ($mac[10] === '0' ? '1' : '0') . substr($mac, 11);
$forged = array(
    'missing' => null,
    'empty' => '',
    'an array' => array($token),
    'time moved back, signature kept' => ($time - 100) . '.' . $mac,
    'one hex digit changed' => $time . '.' . $flipped,
    'signed with another secret' => mailvane_token_make('not the secret', $made),
    'upper-case signature' => $time . '.' . strtoupper($mac),
    'line break after it' => $token . "\n",
    'space before it' => ' ' . $token,
    'leading zero on the time' => '0' . $token,
    'no dot' => $time . $mac,
    'short signature' => $time . '.' . substr($mac, 1),
    'time only' => $time,
    'thirteen-digit time' => '1' . $time . '00.' . $mac,
    'negative time' => '-' . $token,
);
foreach ($forged as $what => $value) {
    check("token $what: no age", mailvane_token_age($value, $secret, $made + 60), null);
    check("token $what: refused", mailvane_token_refused($value, $secret, $made + 60, 1), true);
}

// --- links -----------------------------------------------------------------

// The top-level domains as the script holds them: the last label of every
// rule of Debian's public suffix list, and the xn-- form of those beyond
// ASCII (idn_to_ascii where PHP has intl, else the few this test uses).
$tlds = array();
foreach (file('/usr/share/publicsuffix/public_suffix_list.dat', FILE_IGNORE_NEW_LINES) as $rule) {
    $rule = trim(preg_replace('/\s.*$/', '', $rule));
    if ($rule === '' || strncmp($rule, '//', 2) === 0) {
        continue;
    }
    $labels = explode('.', ltrim($rule, '!*.'));
    $tlds[end($labels)] = true;
}
check('the public suffix list gives over a thousand TLDs', count($tlds) > 1000, true);
$tlds['xn--p1ai'] = true;
$own_hosts = array('example.com' => true, 'www.example.com' => true);

// [fields, links counted]
$links = array(
    array(array('', '', '', ''), 0),
    array(array('Ada', 'ada@example.org', 'Hours', 'Are you open on Sunday?'), 0),
    array(array('', '', '', 'see https://example.org/a'), 1),
    array(array('', '', '', 'http://www.example.org is one link'), 1),
    array(array('', '', '', 'HTTPS://WWW.EXAMPLE.ORG and Www.Example.Net'), 2),
    array(array('', '', '', '<a href="x">y</a>'), 1),
    array(array('', '', '', '<A HREF="http://spam.example">z</A>'), 2),
    array(array('<a>', 'www.', 'http://', 'https://'), 4),
    array(array('', '', '', '<abbr>no</abbr> <area> <b>'), 0),
    array(array('', '', '', 'http:/ https:/x www,example wwwexample'), 0),
    array(array('', '', '', str_repeat('http://x ', 50)), 50),
    array(array('', '', "bytes \xFF\xFE www.example.org", ''), 1),
    // Anywhere: the schemes, <a and [url; at a word's start: www. and a
    // bare domain of a real TLD; never the domain or local part of an
    // e-mail address.
    array(array('', '', '', 'bit.ly/abc t.me/x cheap-pills.ru CHEAP-PILLS.RU'), 4),
    array(array('', '', '', 'ftp://files.example/x'), 1),
    array(array('', '', '', '[url=http://x.example]y[/url]'), 2),
    array(array('', '', '', '[URL]x[/URL]'), 1),
    array(array('', '', '', 'Awww. That is sweet'), 0),
    array(array('', '', '', 'Awww.That'), 0),
    array(array('', '', '', 'Awww.com'), 1),
    array(array('', 'ada@example.org', '', 'ada.lovelace@mail.example.co.uk'), 0),
    array(array('', 'ada@www.example.org', '', ''), 0),
    array(array('', '', '', 'see example.org. Or (www.example.net), or "shop.example.de".'), 3),
    array(array('', '', '', 'http://x.example/a.b.html www.y.example/c.d'), 2),
    array(array('', '', '', 'http://a.examplehttp://b.example'), 2),
    array(array('', '', '', 'spam.comhttp://b.example'), 2),
    array(array('', '', '', 'e.g. 3.14 v1.2 i.e. x.y1 a.b-c'), 0),
    array(array('', '', '', 'mid.www.example.org'), 1),
    array(array('', '', '', "caf\xC3\xA9.fr and \xC3\xA9www"), 1),
    array(array('', '', '', 'xn--bcher-kva.de/buch'), 1),
    // As a mail program makes them clickable: the last label must be a
    // real TLD (in its own script or its xn-- form), a bare IPv4 address
    // counts with a path, and the full stops of other scripts are dots.
    array(array('', '', '', "shop.\xD1\x80\xD1\x84 x.xn--p1ai"), 2),
    array(array('', '', '', '185.12.1.9/shop'), 1),
    array(array('', '', '', '185.12.1.9 and 1.2.3.4.5/x and 300.1.1.1/x'), 0),
    array(array('', '', '', "spam\xE3\x80\x82ru spam\xEF\xBC\x8Eru spam\xEF\xBD\xA1ru"), 3),
    // Links to the form's own site are not counted, under either scheme.
    array(array('', '', '', 'see https://www.example.com/prices or example.com or http://example.com:80/'), 0),
    array(array('', '', '', 'see https://example.com.evil.ru/ or example.co'), 2),
);
foreach ($links as $i => $case) {
    check("links case $i", mailvane_link_count($case[0], $tlds, $own_hosts), $case[1]);
}

// What a person writes with dots in it is no link: the messages that were
// once dropped, versions, file names, abbreviations, decimals and times.
$ordinary = array(
    'I am a Node.js developer', 'I attached invoice.pdf', 'I called yesterday.Nobody answered',
    'St.Louis', '3.Stock', 'config.yaml', 'Version 2.4.1 and v10.0.19045 broke it',
    'See report.docx, photo.jpeg and notes.txt', 'main.cpp line 3, setup.cfg, index.html',
    'e.g. this, i.e. that, etc. and U.S.A.', 'Dr.Smith, Mr.Jones and Mrs.Brown',
    'It costs 3.50 or 1,234.56', 'Meet at 10.30 or 14.45', 'The end.Thanks', 'ok...so',
    'Ich bin ca. 3 Std. da, z.B. um 9.15 Uhr', "Le ticket n\xC2\xB0 12.3", 'readme.txt and package.json',
);
foreach ($ordinary as $text) {
    check("no link in '$text'", mailvane_link_count(array('', '', '', $text), $tlds, array()), 0);
}

// The count never gives up: a long run after links (where a backtracking
// pattern once ran out of stack and counted nothing) and a field of the
// most the script reads still count every link (bench/robots/links_cost.php
// measures that the cost grows with the text alone).
$spam = str_repeat('http://cheap-pills.ru/buy ', 50) . str_repeat('x', 25000);
check('50 links and a 25,000-character run', mailvane_link_count(array('', '', '', $spam), $tlds, array()), 50);
$spam = str_repeat('www.a.ru ', 50) . str_repeat('a.', 12500);
check('50 links and a 25,000-character dotted run', mailvane_link_count(array('', '', '', $spam), $tlds, array()), 50);
$worst = array(str_repeat('a.b ', 16384), str_repeat('x', 65536), str_repeat('<a', 32768), str_repeat('www.', 16384));
check('fields of 64 kB each', mailvane_link_count($worst, $tlds, array()), 32768 + 1);

// --- sites -----------------------------------------------------------------

// [URL or Origin, its site]
$sitesOf = array(
    array('https://www.example.com', 'https://www.example.com'),
    array('HTTPS://WWW.Example.COM', 'https://www.example.com'),
    array('https://www.example.com:443', 'https://www.example.com'),
    array('http://www.example.com:80/contact.html?x=1#y', 'http://www.example.com'),
    array('https://www.example.com:80', 'https://www.example.com:80'),
    array('http://127.0.0.1:8123/contact.html', 'http://127.0.0.1:8123'),
    array('http://[::1]:8080/', 'http://[::1]:8080'),
    array('null', ''),
    array('', ''),
    array('www.example.com', ''),
    array('/contact.html', ''),
    array('http://', ''),
);
foreach ($sitesOf as $case) {
    check("site of '{$case[0]}'", mailvane_site_of($case[0]), $case[1]);
}

$allowed = array('https://www.example.com', 'http://127.0.0.1:8123');
// [Origin, Referer, refused]
$posts = array(
    array('', '', false),
    array('https://www.example.com', '', false),
    array('https://www.example.com', 'https://elsewhere.example/page', false),
    array('https://elsewhere.example', 'https://www.example.com/contact.html', true),
    array('https://example.com', '', true),
    array('http://www.example.com', '', true),
    array('https://www.example.com:8443', '', true),
    array('http://127.0.0.1:8123', '', false),
    array('http://127.0.0.1:8124', '', true),
    array('', 'https://www.example.com/contact.html', false),
    array('', 'https://elsewhere.example/contact.html', true),
    array('null', '', false),
    array('null', 'https://elsewhere.example/', true),
    array('null', 'https://www.example.com/x', false),
    array('garbage', '', true),
    array('', 'garbage', true),
    array('https://www.example.com.elsewhere.example', '', true),
);
foreach ($posts as $case) {
    check("Origin '{$case[0]}', Referer '{$case[1]}'", mailvane_site_refused($case[0], $case[1], $allowed), $case[2]);
}

// --- trusted proxies -------------------------------------------------------

// [address, network, inside]
$networks = array(
    array('192.0.2.10', '192.0.2.10/32', true), array('192.0.2.11', '192.0.2.10/32', false),
    array('192.0.2.200', '192.0.2.0/24', true), array('192.0.3.1', '192.0.2.0/24', false),
    array('10.1.2.3', '10.0.0.0/9', true), array('10.128.0.1', '10.0.0.0/9', false),
    array('::ffff:192.0.2.10', '192.0.2.10/32', true), array('2001:db8::5', '2001:db8::/32', true),
    array('2001:db9::5', '2001:db8::/32', false), array('192.0.2.10', '2001:db8::/32', false),
    array('anything', '0.0.0.0/0', false), array('198.51.100.1', '0.0.0.0/0', true),
);
foreach ($networks as $case) {
    check("'{$case[0]}' in {$case[1]}", mailvane_in_network($case[0], $case[1]), $case[2]);
}
$proxies = array('127.0.0.1/32', '10.0.0.0/8');
// [REMOTE_ADDR, X-Forwarded-For, Forwarded, the visitor]
$clients = array(
    array('127.0.0.1', '203.0.113.7', '', '203.0.113.7'),
    array('127.0.0.1', '198.51.100.1, 203.0.113.7', '', '203.0.113.7'),
    array('127.0.0.1', '203.0.113.7, 10.1.1.1', '', '203.0.113.7'),
    array('127.0.0.1', '10.9.9.9, 10.1.1.1', '', '127.0.0.1'),
    array('127.0.0.1', 'forged, 203.0.113.7', '', '203.0.113.7'),
    array('127.0.0.1', '203.0.113.7, garbage', '', '127.0.0.1'),
    array('127.0.0.1', '', '', '127.0.0.1'),
    array('127.0.0.1', '', 'for=192.0.2.60;proto=http;by=203.0.113.43', '192.0.2.60'),
    array('127.0.0.1', '', 'for="[2001:db8:cafe::17]:4711", For=10.2.2.2', '2001:db8:cafe::17'),
    array('127.0.0.1', '', 'for="192.0.2.43:47011"', '192.0.2.43'),
    array('::ffff:127.0.0.1', '203.0.113.7', '', '203.0.113.7'),
    array('198.51.100.9', '203.0.113.7', 'for=192.0.2.60', '198.51.100.9'),
);
foreach ($clients as $case) {
    check("client of {$case[0]} with '{$case[1]}' / '{$case[2]}'",
        mailvane_client_address($case[0], $case[1], $case[2], $proxies), $case[3]);
}

// --- rate limit ------------------------------------------------------------

// The posts counted in a state folder's buckets, and the bucket files.
function counted($dir) {
    $sum = 0;
    foreach (glob($dir . '/rate-*') as $bucket) {
        $data = file_get_contents($bucket);
        for ($at = 0; $at + 16 <= strlen($data); $at += 16) {
            $sum += unpack('N', $data, $at + 12)[1];
        }
    }
    return $sum;
}
function entries($dir) {
    $sum = 0;
    foreach (glob($dir . '/rate-*') as $bucket) {
        $sum += intdiv(filesize($bucket), 16);
    }
    return $sum;
}
// The bucket file a visitor's posts are counted in.
function bucket_of($dir, $secret, $address) {
    $hash = hash_hmac('sha256', 'visitor ' . mailvane_visitor($address), $secret, true);
    return $dir . '/rate-' . substr(bin2hex($hash), 0, 3);
}

// [address, the visitor it counts for]
$visitors = array(
    array('192.0.2.7', '192.0.2.7'),
    array('::ffff:192.0.2.7', '192.0.2.7'),
    array('::FFFF:c000:0207', '192.0.2.7'),
    array('2001:db8:1:2::1', '20010db800010002::/64'),
    array('2001:db8:1:2:ffff:ffff:ffff:ffff', '20010db800010002::/64'),
    array('2001:DB8:1:2:0:0:0:9', '20010db800010002::/64'),
    array('2001:db8:1:3::1', '20010db800010003::/64'),
    array('::1', '0000000000000000::/64'),
    array('203.0.113.9, 198.51.100.7', '203.0.113.9, 198.51.100.7'),
    array('', ''),
);
foreach ($visitors as $case) {
    check("visitor of '{$case[0]}'", mailvane_visitor($case[0]), $case[1]);
}

$dir = fresh('rate');
$now = 1700003600;
$taken = array();
for ($i = 0; $i < 4; $i++) {
    $taken[] = mailvane_rate_take($dir, $secret, '192.0.2.7', 3, $now + $i);
}
check('three of four posts counted, the fourth over', $taken, array(true, true, true, false));
check('another address has its own count', mailvane_rate_take($dir, $secret, '192.0.2.8', 3, $now + 5), true);
check('one count per counted post', counted($dir), 4);
check('the first address still over 59 minutes later', mailvane_rate_take($dir, $secret, '192.0.2.7', 3, $now + 3599), false);
check('its mapped form is the same visitor', mailvane_rate_take($dir, $secret, '::ffff:192.0.2.7', 3, $now + 3599), false);
check('free again an hour after the first', mailvane_rate_take($dir, $secret, '192.0.2.7', 3, $now + 3600), true);
check('the counts older than an hour dropped', counted($dir), 4);
$everything = '';
foreach (scandir($dir) as $entry) {
    if (is_file("$dir/$entry")) {
        $everything .= $entry . "\n" . file_get_contents("$dir/$entry");
        check("bucket $entry mode", fileperms("$dir/$entry") & 0777, 0600);
    }
}
check('no address in any file', preg_match('/192\.0\.2|c000|\xC0\x00\x02/', $everything), 0);

// One /64 is one visitor, whichever of its addresses posts.
$wide = fresh('wide');
$yes = 0;
for ($i = 1; $i <= 30; $i++) {
    $yes += mailvane_rate_take($wide, $secret, sprintf('2001:db8:7:7:%x::%x', $i * 997, $i), 2, $now + $i) === true ? 1 : 0;
}
check('thirty addresses of one /64, limit 2', $yes, 2);
check('the next /64 is another visitor', mailvane_rate_take($wide, $secret, '2001:db8:7:8::1', 2, $now + 40), true);

// One /48 sends at most 8 times the limit, however many /64s it uses; a
// /64 over its own limit uses up nothing of its neighbours' share.
// [address, the /48 it counts for]
foreach (array(array('2001:db8:1:2::1', '20010db80001::/48'), array('2001:db8:1:ffff::1', '20010db80001::/48'),
    array('2001:db8:2::1', '20010db80002::/48'), array('192.0.2.7', null), array('::ffff:192.0.2.7', null)) as $case) {
    check("network of '{$case[0]}'", mailvane_visitor_network($case[0]), $case[1]);
}
$network = fresh('network');
for ($i = 0; $i < 10; $i++) {
    mailvane_rate_take($network, $secret, '2001:db8:5:1::1', 2, $now);
}
$yes = 0;
for ($i = 2; $i < 102; $i++) {
    $yes += mailvane_rate_take($network, $secret, sprintf('2001:db8:5:%x::1', $i), 2, $now + $i) === true ? 1 : 0;
}
check('100 /64s of one /48 beside a /64 over its limit, limit 2', $yes, 14);
check('another /48 is counted apart', mailvane_rate_take($network, $secret, '2001:db8:6::1', 2, $now + 200), true);

// [limit, posts, counted]
foreach (array(array(1, 1, 1), array(1, 2, 1), array(5, 5, 5), array(5, 6, 5)) as $case) {
    list($limit, $count, $want) = $case;
    $edge = fresh('edge');
    $yes = 0;
    for ($i = 0; $i < $count; $i++) {
        $yes += mailvane_rate_take($edge, $secret, '192.0.2.1', $limit, $now) === true ? 1 : 0;
    }
    check("limit $limit, $count posts", $yes, $want);
    check("limit $limit, $count posts in one second: one entry", entries($edge), 1);
}

// A full bucket: at most 64 kB, whatever was stored; the oldest entries go
// first, and those older than an hour as soon as the bucket is written.
$full = fresh('full');
$bucket = bucket_of($full, $secret, '198.51.100.1');
$filler = '';
for ($i = 0; $i < 5000; $i++) {
    $filler .= substr(hash('sha256', "other $i", true), 0, 8) . pack('NN', $now - 4000 + $i, 1);
}
file_put_contents($bucket, $filler);
check('a post into an overfull bucket counted', mailvane_rate_take($full, $secret, '198.51.100.1', 2, $now + 1), true);
clearstatcache();
// Only the first 64 kB (4096 entries) are read; of them the first 402
// are more than an hour old.
check('the bucket lost its stale entries', filesize($bucket), (4096 - 402 + 1) * 16);
$recent = '';
for ($i = 0; $i < 5000; $i++) {
    $recent .= substr(hash('sha256', "recent $i", true), 0, 8) . pack('NN', $now - 100, 1);
}
file_put_contents($bucket, $recent);
check('a post into a bucket of recent entries counted', mailvane_rate_take($full, $secret, '198.51.100.1', 2, $now + 1), true);
clearstatcache();
check('the bucket kept to 64 kB', filesize($bucket), 65536);
check('the post kept, at its end', substr(file_get_contents($bucket), -8), pack('NN', $now + 1, 1));

$junk = fresh('junk');
file_put_contents(bucket_of($junk, $secret, 'x'), "garbage, not a whole entry");
check('a broken bucket read as far as it goes', mailvane_rate_take($junk, $secret, 'x', 5, $now), true);
check('and written again whole', filesize(bucket_of($junk, $secret, 'x')) % 16, 0);

// A bucket that can't be written (a full disk, a read-only folder) counts
// nothing and refuses nobody. As root, a read-only mount is the only way
// to be refused a write, so the test makes the bucket unwritable through
// /dev/full, which takes no byte, in place of the file.
$unwritable = fresh('unwritable');
if (is_writable('/dev/full')) {
    symlink('/dev/full', bucket_of($unwritable, $secret, '192.0.2.60'));
    check('a bucket whose write fails: no limit, not a refusal', mailvane_rate_take($unwritable, $secret, '192.0.2.60', 5, $now), null);
    check('and so every time', mailvane_rate_take($unwritable, $secret, '192.0.2.60', 1, $now + 1), null);
} else {
    echo "SKIPPED: a bucket whose write fails (/dev/full can't be written)\n";
}

$file = fresh('notadir') . '/plain';
file_put_contents($file, '');
check('counters in a file that is no folder', mailvane_rate_take($file, $secret, 'x', 5, $now), null);

// A bucket whose lock is held elsewhere: given up after 2 s.
$held = fresh('held');
$holder = fopen(bucket_of($held, $secret, '192.0.2.50'), 'c+');
flock($holder, LOCK_EX);
$started = microtime(true);
check('a lock held elsewhere: not counted', mailvane_rate_take($held, $secret, '192.0.2.50', 5, $now), null);
$waited = microtime(true) - $started;
check('and given up after about 2 s', $waited >= 1.9 && $waited < 4, true);
flock($holder, LOCK_UN);
fclose($holder);
check('taken once it is free', mailvane_rate_take($held, $secret, '192.0.2.50', 5, $now), true);

// Several processes at once: every one counted.
$together = fresh('together');
$script = '<?php require ' . var_export($fragments . '/robot-rate.php', true) . ';' .
    'echo var_export(mailvane_rate_take($argv[1], $argv[2], "198.51.100.4", 100, time()), true);';
$child = fresh('child') . '/take.php';
file_put_contents($child, $script);
$running = array();
for ($i = 0; $i < 8; $i++) {
    $running[] = proc_open(array(PHP_BINARY, '-d', 'error_reporting=-1', '-d', 'display_errors=1', $child, $together, $secret),
        array(1 => array('pipe', 'w'), 2 => array('pipe', 'w')), $pipes);
    $outputs[] = $pipes;
}
$answers = array();
foreach ($running as $i => $process) {
    $answers[] = stream_get_contents($outputs[$i][1]) . stream_get_contents($outputs[$i][2]);
    proc_close($process);
}
check('eight processes at once each counted', $answers, array_fill(0, 8, 'true'));
check('eight counts after eight processes', counted($together), 8);

// --- the counters' folder --------------------------------------------------

$own = mailvane_state_folder('', '/var/www/html/contact form.php', $secret, '/var/www/html');
$tag = substr(hash_hmac('sha256', 'folder', $secret), 0, 12);
check('own folder named after the script', $own, $temp . '/mailvane-contact_form.php-' . $tag);
check('own folder mode', is_string($own) ? fileperms($own) & 0777 : null, 0700);
chmod($own, 0755);
check('own folder taken again', mailvane_state_folder('', 'contact form.php', $secret, ''), $own);
clearstatcache();
check('and made 0700 again', fileperms($own) & 0777, 0700);
check('another secret, another folder', mailvane_state_folder('', 'contact form.php', 'other', '') === $own, false);

$target = fresh('target');
symlink($target, $temp . '/mailvane-linked.php-' . $tag);
check('a link in its place is refused', mailvane_state_folder('', 'linked.php', $secret, ''), null);

$configured = fresh('configured') . '/state';
check('configured folder made', mailvane_state_folder($configured, 'contact.php', $secret, '/nonexistent'), $configured);
check('configured folder mode', fileperms($configured) & 0777, 0700);
$docroot = fresh('docroot');
mkdir($docroot . '/state', 0700);
check('folder inside the document root refused', mailvane_state_folder($docroot . '/state', 'c.php', $secret, $docroot), null);
check('a missing one inside it is not made', mailvane_state_folder($docroot . '/made', 'c.php', $secret, $docroot) === null && !file_exists($docroot . '/made'), true);
check('the document root itself refused', mailvane_state_folder($docroot, 'c.php', $secret, $docroot), null);
check('a sibling of the document root is fine', mailvane_state_folder($docroot . '-side', 'c.php', $secret, $docroot), $docroot . '-side');
check('a folder that cannot be made', mailvane_state_folder($file . '/below', 'c.php', $secret, ''), null);

// Someone else's folder in the temporary folder: chmod fails for us, so it
// is refused. Needs a second user, which only root can become.
if (function_exists('posix_geteuid') && posix_geteuid() === 0) {
    $planted = fresh('planted');
    chmod($planted, 0777);
    mkdir($planted . '/mailvane-c.php-' . $tag, 0777);
    chmod($planted . '/mailvane-c.php-' . $tag, 0777);
    $probe = fresh('probe') . '/probe.php';
    file_put_contents($probe, '<?php require ' . var_export($fragments . '/robot-rate.php', true) . ';' .
        'posix_setgid(65534); posix_setuid(65534);' .
        
        'echo var_export(mailvane_state_folder("", "c.php", $argv[2], ""), true);');
    chmod(dirname($probe), 0755);
    chmod($probe, 0644);
    $out = shell_exec('TMPDIR=' . escapeshellarg($planted) . ' ' . escapeshellarg(PHP_BINARY) .
        ' -d error_reporting=-1 -d display_errors=1 ' .
        escapeshellarg($probe) . ' ' . escapeshellarg($planted) . ' ' . escapeshellarg($secret) . ' 2>&1');
    check("another user's folder refused", $out, 'NULL');
} else {
    echo "SKIPPED: another user's folder (needs root to become a second user)\n";
}

foreach ($problems as $problem) {
    $failed++;
    echo "FAILED: $problem\n";
}
echo "$passed passed, $failed failed\n";
if ($failed === 0) {
    $tree = new RecursiveIteratorIterator(new RecursiveDirectoryIterator($scratch, FilesystemIterator::SKIP_DOTS),
        RecursiveIteratorIterator::CHILD_FIRST);
    foreach ($tree as $entry) {
        $entry->isDir() && !$entry->isLink() ? rmdir($entry->getPathname()) : unlink($entry->getPathname());
    }
    rmdir($scratch);
}
exit($failed === 0 ? 0 : 1);
