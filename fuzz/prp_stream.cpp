// Opens arbitrary bytes as a prepared report and reads its pages in order,
// backwards and at the ends: every lookup must end in a page, no page, or one
// of the platform's exceptions.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/errors.h"

namespace {

void TryRead(pelagon::TPRPageList& list, int32_t n) {
    try {
        list.ReadPage(n);
    } catch (const pelagon::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    pelagon::TPRPageList list;
    // Never spills: the fuzzer must not fill the temporary folder.
    list.PageData = pelagon::TPRStream::CreateInMemory(INT32_MAX).release();
    list.PageData->WriteBuffer(data, static_cast<int32_t>(size));
    try {
        list.LoadHeader();
    } catch (const pelagon::Exception&) {
        return 0;
    }
    const int32_t count = list.StoredPages;
    const int32_t upTo = std::min<int32_t>(count, 64);
    for (int32_t n = 1; n <= upTo; ++n) {
        TryRead(list, n);
    }
    TryRead(list, count);
    for (int32_t n = upTo; n >= 1; n -= 2) {
        TryRead(list, n);
    }
    if (count < INT32_MAX) {
        TryRead(list, count + 1);
    }
    return 0;
}
