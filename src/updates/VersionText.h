#pragma once

#include <QString>

// Dotted version texts ("4.2.0.1") as the update descriptors and executables give them.
// Every part is decimal digits only: version texts also become parts of file names.
namespace VersionText {

// True when _Versao is one or more dot-separated runs of 1 to 9 decimal digits.
bool IsValid(const QString &_Versao);

// The greater of _A and _B: compares the parts of _A from the left with the same parts of
// _B (a part _B lacks counts as 0); the text with the larger part at the first difference is
// the result, equal versions give an empty text. Parts of _B beyond those of _A are not
// looked at. Raises AppError "'<part>' is not a valid integer value" for a part that is not
// digits only.
QString Greater(const QString &_A, const QString &_B);

// True when Greater(_Candidate, _Current) is _Candidate.
bool IsNewer(const QString &_Candidate, const QString &_Current);

} // namespace VersionText
