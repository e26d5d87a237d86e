#pragma once

#include <QString>

// A fraction as a whole percentage in the current locale: 0.426 reads "43%".
QString uploadPercentText(double fraction);
