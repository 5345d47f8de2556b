// SPDX-License-Identifier: MIT
// The text table of each language, one file each in this folder.
#pragma once

#include "generator/Texts.h"

namespace mailvane::texts {

TextTable EnglishTexts();
TextTable GermanTexts();
TextTable FrenchTexts();
TextTable SpanishTexts();
TextTable ItalianTexts();
TextTable DutchTexts();
TextTable PortugueseTexts();
TextTable PolishTexts();
TextTable RussianTexts();
TextTable JapaneseTexts();
TextTable ChineseTexts();
TextTable ArabicTexts();

} // namespace mailvane::texts
