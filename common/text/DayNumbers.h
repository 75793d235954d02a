#pragma once

// Day numbers are whole numbers written yyyymmdd; a number below 20,000,000 is a six-digit
// yymmdd of the 21st century.

// Adds 20,000,000 to a six-digit number (in place) and answers it when it is a valid
// calendar date, otherwise 20000101.
long long NormaliseDayNumber(long long &dayNumber);

// Calendar days from b to a (0 the same day, -1 when a is the day before b), after both
// are normalised in place; a number that is no valid date counts as 1 January 2000.
long long DaysBetween(long long &a, long long &b);
