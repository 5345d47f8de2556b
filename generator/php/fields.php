<?php
// SPDX-License-Identifier: MIT
// The owner's own fields on the server: each posted value read as a
// string that can't warn, checked again by its type (whatever the browser
// checked), and written into the mail and the confirmation page. A field
// is an array of 'name', 'type', 'label', 'required', 'choices', 'most'
// (the most characters, 0 for no limit) and the visitor's lines for it:
// 'empty', 'wrong', 'long' and 'lines' (more than one line). Core PHP only.

// The posted values by field name; a missing field or an array reads as
// empty, NUL bytes are dropped.
function mailvane_field_values($fields) {
  $values = [];
  foreach ($fields as $field) {
    $name = $field['name'];
    $values[$name] = isset($_POST[$name]) && is_string($_POST[$name])
      ? str_replace("\0", '', $_POST[$name]) : '';
    // A browser posts a web address with the blanks around it cut.
    if ($field['type'] == 'url') {
      $values[$name] = trim($values[$name], " \t\n\r\f");
    }
  }
  return $values;
}

// Characters, as a browser counts them for maxlength: UTF-16 code units
// (a UTF-8 text's continuation bytes are none of their own, a character
// past U+FFFF is two), a line break one, though it is posted as CR LF.
function mailvane_field_length($value) {
  return strlen($value) - preg_match_all('/[\x80-\xBF]/', $value)
    + preg_match_all('/[\xF0-\xF4]/', $value) - substr_count($value, "\r\n");
}

// The Punycode (RFC 3492) of one label's code points, without "xn--".
function mailvane_punycode($points) {
  $out = '';
  foreach ($points as $point) {
    if ($point < 0x80) {
      $out .= chr($point);
    }
  }
  $handled = $basic = strlen($out);
  if ($basic > 0) {
    $out .= '-';
  }
  $n = 128;
  $delta = 0;
  $bias = 72;
  $digit = function ($d) {
    return chr($d < 26 ? $d + 97 : $d + 22);
  };
  while ($handled < count($points)) {
    $m = PHP_INT_MAX;
    foreach ($points as $point) {
      if ($point >= $n && $point < $m) {
        $m = $point;
      }
    }
    $delta += ($m - $n) * ($handled + 1);
    $n = $m;
    foreach ($points as $point) {
      if ($point < $n) {
        $delta++;
      } elseif ($point == $n) {
        for ($q = $delta, $k = 36;; $k += 36) {
          $t = $k <= $bias ? 1 : ($k >= $bias + 26 ? 26 : $k - $bias);
          if ($q < $t) {
            break;
          }
          $out .= $digit($t + ($q - $t) % (36 - $t));
          $q = intdiv($q - $t, 36 - $t);
        }
        $out .= $digit($q);
        $delta = $handled == $basic ? intdiv($delta, 700) : intdiv($delta, 2);
        $delta += intdiv($delta, $handled + 1);
        for ($k = 0; $delta > 455; $k += 36) {
          $delta = intdiv($delta, 35);
        }
        $bias = $k + intdiv(36 * $delta, $delta + 38);
        $delta = 0;
        $handled++;
      }
    }
    $delta++;
    $n++;
  }
  return $out;
}

// A host name in the ASCII form browsers send: through intl's IDNA where
// PHP has it, else each label lower-cased (mbstring, where present, for
// the letters past ASCII) and given as "xn--" and its Punycode. False
// when it can't be converted.
function mailvane_ascii_host($host) {
  if (preg_match('/^[\x21-\x7E]*$/D', $host) === 1) {
    return strtr($host, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz');
  }
  if (preg_match('//u', $host) !== 1) {
    return false;
  }
  if (function_exists('idn_to_ascii') && defined('INTL_IDNA_VARIANT_UTS46')) {
    $ascii = idn_to_ascii($host, IDNA_NONTRANSITIONAL_TO_ASCII, INTL_IDNA_VARIANT_UTS46);
    return is_string($ascii) ? $ascii : false;
  }
  if (function_exists('mb_strtolower')) {
    $host = mb_strtolower($host, 'UTF-8');
  }
  $labels = [];
  foreach (explode('.', preg_replace('/\xE3\x80\x82|\xEF\xBC\x8E|\xEF\xBD\xA1/', '.', $host)) as $label) {
    $label = strtr($label, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz');
    if (preg_match('/^[\x00-\x7F]*$/D', $label) === 1) {
      $labels[] = $label;
      continue;
    }
    $points = [];
    foreach (preg_split('//u', $label, -1, PREG_SPLIT_NO_EMPTY) as $character) {
      $bytes = array_values(unpack('C*', $character));
      $point = count($bytes) == 1 ? $bytes[0] : $bytes[0] & (0xFF >> (count($bytes) + 1));
      for ($i = 1; $i < count($bytes); $i++) {
        $point = ($point << 6) | ($bytes[$i] & 0x3F);
      }
      $points[] = $point;
    }
    $labels[] = 'xn--' . mailvane_punycode($points);
  }
  return implode('.', $labels);
}

// What is wrong with a web address, as the key of the visitor's line:
// 'no_scheme', 'scheme' (one other than http and https), 'blank', 'no_host'
// or 'wrong' (anything else); '' when it is taken. $ascii is set to the
// address with its host in ASCII form. A host, path and query past ASCII
// are taken as browsers take them: the check runs on the address with the
// host converted and the other bytes past ASCII percent-encoded.
function mailvane_url_problem($value, &$ascii) {
  $ascii = $value;
  if (preg_match('#^([A-Za-z][A-Za-z0-9+\-]*):#', $value, $part) !== 1) {
    return 'no_scheme';
  }
  $scheme = strtolower($part[1]);
  if ($scheme !== 'http' && $scheme !== 'https') {
    return 'scheme';
  }
  if (preg_match('/[\x00-\x20\x7F]|\xC2[\x85\xA0]|\xE1\x9A\x80|\xE2\x80[\x80-\x8A\xA8\xA9\xAF]|\xE2\x81\x9F|\xE3\x80\x80/', $value) === 1) {
    return 'blank';
  }
  if (preg_match('#^[A-Za-z]+:[/\\\\]{2}(([^/\\\\?\#@]*@)?)(\[[^\]]*\]|[^/\\\\?\#:]*)(:[0-9]*)?([/\\\\?\#].*)?$#sD', $value, $part) !== 1) {
    return preg_match('#^[A-Za-z]+:[/\\\\]{2}#', $value) === 1 ? 'wrong' : 'no_host';
  }
  if ($part[3] === '' || $part[3] === '[]') {
    return 'no_host';
  }
  $host = $part[3][0] === '[' ? $part[3] : mailvane_ascii_host($part[3]);
  if ($host === false) {
    return 'wrong';
  }
  $ascii = $scheme . '://' . $part[1] . $host . (isset($part[4]) ? $part[4] : '')
    . (isset($part[5]) ? $part[5] : '');
  $encoded = preg_replace_callback('/[^\x21-\x7E]/', function ($byte) {
    return sprintf('%%%02X', ord($byte[0]));
  }, $ascii);
  $labels = '[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?';
  if (($host[0] === '[' ? filter_var(substr($host, 1, -1), FILTER_VALIDATE_IP, FILTER_FLAG_IPV6) === false
      : preg_match('/^(?=.{1,253}$)' . $labels . '(\.' . $labels . ')*\.?$/D', $host) !== 1)
      || filter_var($encoded, FILTER_VALIDATE_URL) === false) {
    return 'wrong';
  }
  return '';
}

// Whether a filled-in value is one the field's type can't hold.
function mailvane_field_wrong($field, $value) {
  switch ($field['type']) {
    case 'email':
      return filter_var($value, FILTER_VALIDATE_EMAIL) === false;
    case 'url':
      return mailvane_url_problem($value, $ascii) !== '';
    case 'number':
      return preg_match('/^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]{1,4})?$/D', $value) !== 1;
    case 'date':
      return preg_match('/^([0-9]{4})-([0-9]{2})-([0-9]{2})$/D', $value, $part) !== 1
        || !checkdate((int) $part[2], (int) $part[3], (int) $part[1]);
    case 'tel':
      return preg_match('#^[0-9 +\-()./]{3,40}$#D', $value) !== 1
        || preg_match_all('/[0-9]/', $value) < 3;
    case 'select':
    case 'radio':
      return !in_array($value, $field['choices'], true);
    case 'checkbox':
      return $value !== 'yes';
  }
  return false;
}

// The visitor's line for each field that can't be taken, in form order:
// empty though required, more than one line where the browser allows one,
// longer than the field allows, or not of its type; a web address names
// what is wrong with it, and is given its host in ASCII form in $values.
function mailvane_field_problems($fields, &$values) {
  $problems = [];
  foreach ($fields as $field) {
    $value = $values[$field['name']];
    if ($field['type'] == 'url' && $value !== '' && strpbrk($value, "\r\n") === false
        && ($field['most'] == 0 || mailvane_field_length($value) <= $field['most'])) {
      $problem = mailvane_url_problem($value, $ascii);
      if ($problem !== '') {
        $problems[] = $problem === 'wrong' ? $field['wrong'] : $field['url'][$problem];
      } else {
        $values[$field['name']] = $ascii;
      }
      continue;
    }
    if ($value === '') {
      if ($field['required']) {
        $problems[] = $field['empty'];
      }
    } elseif ($field['type'] != 'textarea' && strpbrk($value, "\r\n") !== false) {
      $problems[] = $field['lines'];
    } elseif ($field['most'] > 0 && mailvane_field_length($value) > $field['most']) {
      $problems[] = $field['long'];
    } elseif (mailvane_field_wrong($field, $value)) {
      $problems[] = $field['wrong'];
    }
  }
  return $problems;
}

// A value as the mail and the page give it: a box as the words for ticked
// and not ticked.
function mailvane_field_shown($field, $value, $yes, $no) {
  if ($field['type'] == 'checkbox') {
    return $value === 'yes' ? $yes : $no;
  }
  return $value;
}

// One "LABEL: value" line for each field, in form order, each ending in a
// line break; the further lines of a text area are indented.
function mailvane_field_lines($fields, $values, $yes, $no) {
  $text = '';
  foreach ($fields as $field) {
    $value = mailvane_field_shown($field, $values[$field['name']], $yes, $no);
    $text .= $field['label'] . ': ' . implode("\n  ", preg_split('/\r\n?|\n/', $value)) . "\n";
  }
  return $text;
}

// The same for the confirmation page, escaped, one line each.
function mailvane_field_page($fields, $values, $yes, $no, $utf8) {
  $flags = $utf8 ? ENT_COMPAT | ENT_SUBSTITUTE : ENT_COMPAT;
  $charset = $utf8 ? 'UTF-8' : 'ISO-8859-1';
  $html = '';
  foreach ($fields as $field) {
    $value = mailvane_field_shown($field, $values[$field['name']], $yes, $no);
    $html .= '<b>' . htmlspecialchars($field['label'], $flags, $charset) . ':</b> '
      . implode("<br>\n", preg_split('/\r\n?|\n/', htmlspecialchars($value, $flags, $charset)))
      . "<br>\n";
  }
  return $html;
}
