#pragma once

#include <QString>

#include <cstdint>

// A byte count as file sizes are written, in powers of 1000: "512 bytes", "940 KB",
// "12.4 MB", "1.23 GB".
QString byteCountText(std::int64_t bytes);
