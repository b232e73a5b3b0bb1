#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// zlib, for the tests and benchmarks of our deflate. zlib's function deflate
// and our namespace deflate cannot both be declared in one translation unit,
// so <zlib.h> stays behind this header.
namespace zlibref {

// zlib's inflate of one whole zlib stream into out; on any fault (a bad
// stream, one that ends early, or bytes after its end) false, and why.
bool Inflate(std::span<const std::uint8_t> stream, std::vector<std::uint8_t>& out,
             std::string& why);

// Where the blocks of a whole, valid zlib stream end: for each, the number
// of bytes it and the blocks before it stand for.
std::vector<std::size_t> BlockEnds(std::span<const std::uint8_t> stream);

// The most bytes DeflateInto can write for size input bytes.
std::size_t DeflateBound(std::size_t size);
// zlib level 6 (window 15, memory level 8, default strategy) into out, which
// has room for DeflateBound; returns the stream's size.
std::size_t DeflateInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> out);
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> input);

std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace zlibref
