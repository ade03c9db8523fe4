// libFuzzer target: any bytes as what a later start sends to the open window.
#include "one_window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ulvex::OpenRequest request = ulvex::decodeOpenRequest(bytes);
    if (request.state != ulvex::OpenRequest::State::complete) return 0;
    // What was read comes back the same when sent again.
    const ulvex::OpenRequest again = ulvex::decodeOpenRequest(ulvex::encodeOpenRequest(request));
    if (again.state != ulvex::OpenRequest::State::complete || again.workingFolder != request.workingFolder ||
        again.activationToken != request.activationToken || again.files != request.files)
        std::abort();
    return 0;
}
