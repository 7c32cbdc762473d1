#pragma once

#include <vector>

// Whole-buffer compressors (libdeflate) write a complete raw deflate stream: its last block
// carries the final flag, and it ends padded to a byte. Such a stream is laid before another
// one soundly only once its end is opened: the final flag cleared and an empty stored block
// put right after its last block, which ends the data on a byte boundary without ending the
// stream, as zlib's sync flush does. Neither the flag's bit nor the last block's end has a
// fixed place, so the stream is walked block by block, symbol by symbol, to find them.
//
// Opens the end of `stream` in place. False, with `stream` as it was, when the bytes are not
// exactly one complete deflate stream whose back references stay inside it (so it can follow
// any data): the caller then compresses another way.
bool KOVOpenDeflateEnd(std::vector<unsigned char>& stream);
