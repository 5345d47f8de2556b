<?php
// SPDX-License-Identifier: MIT
// The link count's cost grows with the text alone: for each kind of
// field (plain words, dotted words, link after link, one run of letters
// after fifty links), fields of 16 kB and of 64 kB are counted in turn,
// each ten times a round, and the medians of CPU time per count and their
// ratio printed (4 for a cost linear in the text). The top-level domains
// are read from Debian's public suffix list, as the build embeds them.
//
//   php links_cost.php FRAGMENT_DIR [ROUNDS]

require $argv[1] . '/robot-links.php';
$rounds = isset($argv[2]) ? (int) $argv[2] : 41;
$tlds = array();
foreach (file('/usr/share/publicsuffix/public_suffix_list.dat', FILE_IGNORE_NEW_LINES) as $rule) {
    $rule = trim(preg_replace('/\s.*$/', '', $rule));
    if ($rule !== '' && strncmp($rule, '//', 2) !== 0) {
        $labels = explode('.', ltrim($rule, '!*.'));
        $tlds[end($labels)] = true;
    }
}

function field($unit, $bytes) {
    return substr(str_repeat($unit, intdiv($bytes, strlen($unit)) + 1), 0, $bytes);
}

// The process's CPU time in ms: on a loaded machine, wall time grows with
// how often a longer run is preempted, which is not the scan's cost.
function cpu_ms() {
    $usage = getrusage();
    return ($usage['ru_utime.tv_sec'] + $usage['ru_stime.tv_sec']) * 1e3 +
        ($usage['ru_utime.tv_usec'] + $usage['ru_stime.tv_usec']) / 1e3;
}

function median($times) {
    sort($times);
    return $times[intdiv(count($times), 2)];
}

$kinds = array(
    'words' => function ($bytes) { return field('Are you open on Sunday? ', $bytes); },
    'dotted words' => function ($bytes) { return field('Node.js v1.2 a.b ', $bytes); },
    'links' => function ($bytes) { return field('www.cheap-pills.ru/x ', $bytes); },
    'a run after 50 links' => function ($bytes) {
        $links = str_repeat('http://a.ru/ ', 50);
        return $links . str_repeat('x', $bytes - strlen($links));
    },
);
printf("%-22s %12s %12s %7s\n", 'field', '16 kB (ms)', '64 kB (ms)', 'ratio');
foreach ($kinds as $name => $make) {
    $small = array($make(16384));
    $large = array($make(65536));
    $times = array(16384 => array(), 65536 => array());
    for ($i = 0; $i < $rounds; $i++) {
        foreach (array(16384 => $small, 65536 => $large) as $size => $texts) {
            $start = cpu_ms();
            for ($k = 0; $k < 10; $k++) {
                mailvane_link_count($texts, $tlds, array());
            }
            $times[$size][] = (cpu_ms() - $start) / 10;
        }
    }
    $a = median($times[16384]);
    $b = median($times[65536]);
    printf("%-22s %12.3f %12.3f %7.2f\n", $name, $a, $b, $b / $a);
}
