// SPDX-License-Identifier: MIT
// Fuzz target: the key decoder. The first input byte chooses how the rest, the bytes a terminal
// sends, is split into reads; the keys must be the same whether the bytes come in one read, one
// byte at a time (as the real terminal reads them) or in the chosen pieces. Between pieces no
// pause is assumed: every piece arrives before the lone-ESC wait runs out, and the pending bytes
// are settled only once, after the last piece.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using console::Decoded;
using console::KeyDecoder;

// Takes every key the pending bytes hold; with `settle`, also what a pause would settle.
void take_keys(KeyDecoder& decoder, bool settle, std::vector<Decoded>& keys) {
  for (;;) {
    Decoded decoded = console::next_key(decoder, !settle);
    if (decoded.kind == Decoded::Kind::kNothing) return;
    keys.push_back(decoded);
  }
}

// The keys of `bytes` fed in pieces of the given sizes (the last piece takes what is left).
std::vector<Decoded> decode_in_pieces(std::string_view bytes, const std::vector<size_t>& sizes) {
  KeyDecoder decoder;
  std::vector<Decoded> keys;
  size_t at = 0;
  for (size_t size : sizes) {
    if (at >= bytes.size()) break;
    console::feed(decoder, bytes.substr(at, size));
    at += size;
    take_keys(decoder, false, keys);
  }
  if (at < bytes.size()) {
    console::feed(decoder, bytes.substr(at));
    take_keys(decoder, false, keys);
  }
  take_keys(decoder, true, keys);
  FUZZ_CHECK(decoder.pending.empty(), "bytes left pending after the pause");
  return keys;
}

// What every decoded key must look like.
void check_key(const Decoded& decoded) {
  if (decoded.kind == Decoded::Kind::kRefused) return;
  FUZZ_CHECK(decoded.kind == Decoded::Kind::kKey, "unknown kind");
  const console::Key& key = decoded.key;
  FUZZ_CHECK(key.is_break == (key.code == 3), "Ctrl-Break is code 3 and code 3 is Ctrl-Break");
  if (key.code == 0) FUZZ_CHECK(key.scan != 0, "an extended key has a scan code");
  if (key.code != 0) FUZZ_CHECK(key.scan == 0, "a character key has no scan code");
}

void check_decoding(std::string_view bytes, const std::vector<Decoded>& keys) {
  // Every key or refusal takes at least one byte.
  FUZZ_CHECK(keys.size() <= bytes.size(), "more keys than bytes");
  for (const Decoded& decoded : keys) check_key(decoded);
}

// Piece sizes 1 to 8 from a small generator seeded by `seed`, enough to cover `total` bytes.
std::vector<size_t> random_pieces(uint8_t seed, size_t total) {
  std::vector<size_t> sizes;
  uint32_t state = 0x9E3779B9u ^ seed;
  for (size_t covered = 0; covered < total;) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    size_t size = 1 + state % 8;
    sizes.push_back(size);
    covered += size;
  }
  return sizes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t seed = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<Decoded> whole = decode_in_pieces(bytes, {bytes.size()});
  std::vector<Decoded> single = decode_in_pieces(bytes, std::vector<size_t>(bytes.size(), 1));
  std::vector<Decoded> pieces = decode_in_pieces(bytes, random_pieces(seed, bytes.size()));
  check_decoding(bytes, whole);
  check_decoding(bytes, single);
  check_decoding(bytes, pieces);
  FUZZ_CHECK(single == whole, "keys differ when the bytes come one at a time");
  FUZZ_CHECK(pieces == whole, "keys differ when the bytes come in pieces");
  return 0;
}
