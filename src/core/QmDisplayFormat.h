#pragma once
// Number display masks in the form the windows give them: "0.00", "0.#;;0",
// "#,###.###", "0.00;;#.##" ...
//
// A mask has up to three sections separated by ';': positive;negative;zero.
// An empty or missing negative section formats the value's magnitude with the
// positive section and a leading '-'; an empty or missing zero section uses
// the positive section. In a section '0' is a required digit, '#' an optional
// one, '.' the decimal point (the first one counts), ',' anywhere groups the
// integer digits by thousands; neither is printed where it stands. Text between
// double or single quotes and any other character are copied as they stand.
//
// Rounding is decimal, halves away from zero: 2.675 with "0.00" is "2.68",
// never the binary neighbour's "2.67". A value that rounds to zero takes the
// zero section and never shows a minus sign.
#include "Currency.h"

#include <QString>

// A double is first taken to 15 significant digits, as it was stored.
QString FormatFloat(const QString &mask, double value);
// Money formats from its exact four decimals.
QString FormatCurr(const QString &mask, Currency value);
