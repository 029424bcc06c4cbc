// The checksum that tells a right decryption of a variant B body from a wrong one.
#pragma once

#include <cstdint>

// For each byte a in order: when the lowest bits of the sum and of a differ,
// sum = a + 2 * sum, otherwise sum = sum + a; both modulo 2^32, starting from 0.
uint32_t BodyChecksum(const uint8_t* data, uint32_t length);
