// The input layout of the escape fuzz target, shared with its seed writer:
// byte 0 picks a code of kEscapeFuzzCodes (or, past the table, the raw
// 16-bit code in bytes 1-2), bytes 3-6 give the output size (taken modulo
// 70,001), and the rest is the escape's input.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t kEscapeFuzzCodes[] = {
    8,      17,     20,     4209,   4210,   4211,   4212,   4216,   0x5001, 0x5002, 0x5003, 0x5004,
    0x5005, 0x5006, 0x5007, 0x5008, 0x5009, 0x500A, 0x500B, 0x5010, 0x5020, 0x5021, 0x5023, 0x5024,
    0x5025, 0x5028, 0x5029, 0x502A, 0x502B, 0x502C, 0x502D, 0x502E, 0x502F, 0x5030, 0x5100,
};
constexpr size_t kEscapeFuzzCodeCount = sizeof kEscapeFuzzCodes / sizeof kEscapeFuzzCodes[0];
constexpr size_t kEscapeFuzzHeadBytes = 7;
constexpr uint32_t kEscapeFuzzOutputLimit = 70000;
