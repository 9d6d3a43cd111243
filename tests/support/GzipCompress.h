#pragma once

// Gzip (window bits 31) or, with 15, bare zlib compression of test data, for the decoders' tests.

#include <string>

namespace testing_support {

[[nodiscard]] std::string gzipCompress(const std::string& data, int windowBits = 31);

}  // namespace testing_support
