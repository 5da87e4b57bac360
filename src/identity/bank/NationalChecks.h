#pragma once

// The check digits countries write into their own account numbers, inside
// the BBAN: each fills them in from the other digits, wherever they stand,
// and fails where no check digit makes the number valid.

#include "AccountText.h"

namespace tavrinel::bank {

// The check digit at `check` that makes digit times weight (the check
// weighing 1) sum to a multiple of 11, given the sum of the others; false
// when that would take a 10.
bool SetMod11Check(TDigits digits, std::size_t check, int sum);

bool FillBelgium(TDigits bban);
bool FillCzechia(TDigits bban);
bool FillEstonia(TDigits bban);
bool FillSpain(TDigits bban);
bool FillFinland(TDigits bban);
bool FillFrance(TDigits bban);
bool FillHungary(TDigits bban);
bool FillIceland(TDigits bban);
bool FillItaly(TDigits bban);
bool FillNetherlands(TDigits bban);
bool FillNorway(TDigits bban);
bool FillPortugal(TDigits bban);
bool FillSlovenia(TDigits bban);
bool FillTunisia(TDigits bban);

} // namespace tavrinel::bank
