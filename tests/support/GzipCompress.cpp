/*
 * Compresses a whole string in a single deflate call at the highest level, into a buffer sized
 * beforehand so that no output loop is needed.
 */
#include "support/GzipCompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace testing_support {

std::string gzipCompress(const std::string& data, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound covers the worst case, so Z_FINISH can complete in one call.
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace testing_support
