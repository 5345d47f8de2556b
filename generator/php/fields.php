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
  }
  return $values;
}

// Characters, as a browser counts them for maxlength (a UTF-8 text's
// continuation bytes are no characters of their own).
function mailvane_field_length($value) {
  return strlen($value) - preg_match_all('/[\x80-\xBF]/', $value);
}

// Whether a filled-in value is one the field's type can't hold.
function mailvane_field_wrong($field, $value) {
  switch ($field['type']) {
    case 'email':
      return filter_var($value, FILTER_VALIDATE_EMAIL) === false;
    case 'url':
      return preg_match('#^https?://#i', $value) !== 1
        || filter_var($value, FILTER_VALIDATE_URL) === false;
    case 'number':
      return preg_match('/^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]{1,4})?$/D', $value) !== 1;
    case 'date':
      return preg_match('/^([0-9]{4})-([0-9]{2})-([0-9]{2})$/D', $value, $part) !== 1
        || !checkdate((int) $part[2], (int) $part[3], (int) $part[1]);
    case 'tel':
      return preg_match('#^[0-9 +\-()./]{3,40}$#D', $value) !== 1;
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
// longer than the field allows, or not of its type.
function mailvane_field_problems($fields, $values) {
  $problems = [];
  foreach ($fields as $field) {
    $value = $values[$field['name']];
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
