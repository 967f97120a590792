// The workspace side of the two table windows: one column per used variable.
// The windows call these from their Rebuild and after every cell edit.
#pragma once

// Refills UsedList from the lowercase rows of UsedFlags, ordered by letter and
// within a letter by subscript index 0, 1, ..., 10; returns the count.
int FillUsedList();

// For UsedList entries 1..columnCount: the mean of MeasurementTable rows
// 1..rowCount-1 into the lowercase ValueTable entry, its text (the first 7
// characters of RealToText) into row rowCount; then ComputeResults.
// rowCount is 2..9 (one to eight measurements).
void ComputeColumnMeans(int columnCount, int rowCount);

// For UsedList entries 1..columnCount: TextToNumber of the ErrorInputs cell
// into the uppercase ValueTable entry; then ComputeResults.
void StoreColumnErrors(int columnCount);
