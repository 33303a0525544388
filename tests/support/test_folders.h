#pragma once
// The folders the tests, benchmarks and tools read from: the source tree, its
// tests/fixtures and the build's program folder. They are known when the
// program runs (one small object of the build holds them), not written into
// every test object, so the same sources built at another path compile to the
// same objects and the compiler cache serves them.
//
//     QString(BRELKO_SOURCE_DIR) + "/resources/Support"
//     std::string(BRELKO_FIXTURES_DIR) + "/platform/cad/x.dxf"

namespace brelko_folders {

const char* source();   // the source tree
const char* fixtures(); // tests/fixtures of the source tree
const char* bin();      // the folder of the built programs and their run-time files
const char* build();    // the build folder (what the tests keep between runs goes there)

} // namespace brelko_folders

#ifndef BRELKO_SOURCE_DIR
#define BRELKO_SOURCE_DIR (::brelko_folders::source())
#endif
#ifndef BRELKO_FIXTURES_DIR
#define BRELKO_FIXTURES_DIR (::brelko_folders::fixtures())
#endif
#ifndef BRELKO_BIN_DIR
#define BRELKO_BIN_DIR (::brelko_folders::bin())
#endif
