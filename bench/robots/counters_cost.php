<?php
// SPDX-License-Identifier: MIT
// The hourly counters' cost per post at a large stored history against a
// small one: the state folder is filled with the entries of N visitors
// (each posted once in the last hour, spread over the 4096 buckets as
// their HMACs spread them), then posts from fresh visitors are timed,
// alternating between a folder of 1,000 visitors and one of 1,000,000.
// The medians per post, the ratio, and the most any bucket held (what one
// post reads at most) are printed.
//
//   php counters_cost.php FRAGMENT_DIR [POSTS]

require $argv[1] . '/robot-rate.php';
$posts = isset($argv[2]) ? (int) $argv[2] : 2000;
$secret = str_repeat('5e', 32);
$now = time();

// A state folder holding one entry for each of $visitors visitors.
function filled($visitors, $secret, $now) {
    $dir = sys_get_temp_dir() . '/bench-counters-' . $visitors . '-' . bin2hex(random_bytes(4));
    mkdir($dir, 0700);
    $buckets = array();
    for ($i = 0; $i < $visitors; $i++) {
        $hash = hash_hmac('sha256', 'visitor ' . mailvane_visitor(long2ip(0x0A000000 + $i)), $secret, true);
        $bucket = substr(bin2hex($hash), 0, 3);
        $second = $now - 3000 + intdiv($i * 2900, $visitors);
        $buckets[$bucket] = (isset($buckets[$bucket]) ? $buckets[$bucket] : '') .
            substr($hash, 2, 8) . pack('NN', $second, 1);
    }
    foreach ($buckets as $bucket => $data) {
        file_put_contents($dir . '/rate-' . $bucket, $data);
    }
    return $dir;
}

function largest($dir) {
    $most = 0;
    foreach (glob($dir . '/rate-*') as $bucket) {
        $most = max($most, filesize($bucket));
    }
    return $most;
}

function cleared($dir) {
    foreach (glob($dir . '/rate-*') as $bucket) {
        unlink($bucket);
    }
    rmdir($dir);
}

$folders = array(1000 => filled(1000, $secret, $now), 1000000 => filled(1000000, $secret, $now));
$times = array(1000 => array(), 1000000 => array());
for ($i = 0; $i < 2 * $posts; $i++) {
    $size = $i % 2 ? 1000000 : 1000;
    $address = long2ip(0xC0000000 + $i);
    $start = hrtime(true);
    $taken = mailvane_rate_take($folders[$size], $secret, $address, 5, $now);
    $times[$size][] = (hrtime(true) - $start) / 1e6;
    if ($taken !== true) {
        fwrite(STDERR, "a post was not counted\n");
        exit(1);
    }
}
function median($values) {
    sort($values);
    return $values[intdiv(count($values), 2)];
}
$small = median($times[1000]);
$large = median($times[1000000]);
printf("counters, posts per folder: %d\n", $posts);
printf("median per post, 1,000 visitors stored: %.3f ms (largest bucket %d bytes)\n", $small, largest($folders[1000]));
printf("median per post, 1,000,000 visitors stored: %.3f ms (largest bucket %d bytes)\n", $large, largest($folders[1000000]));
printf("ratio: %.2f; memory peak %.1f MB\n", $large / $small, memory_get_peak_usage() / 1048576);
foreach ($folders as $dir) {
    cleared($dir);
}
