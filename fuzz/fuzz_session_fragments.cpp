// The online session's reader on outside bytes: fragments are read from the input as from the
// socket, assembled (plain when the id says file chunk, else deciphered) and, for chunks, the
// file header is parsed. Nothing may crash, allocate by a count the input claims, or read past
// what it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <boost/asio/io_context.hpp>

#include "foundation/Settings.h"
#include "online/session.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static boost::asio::io_context context;
    static const bool configured = [] {
        zel::globalSettings["SessionPassPhrase"] = "fuzz-pass-phrase-of-thirty-three!";
        return true;
    }();
    (void)configured;

    size_t pos = 0;
    zel::FragmentQueue fragments;
    const zel::DecodeStatus status = zel::decodeFragments(
        [&](void* out, size_t n) {
            if (size - pos < n)
                return false;
            std::memcpy(out, data + pos, n);
            pos += n;
            return true;
        },
        fragments);
    check(fragments.size() <= zel::kMaxMessageFragments + 1);
    if (status != zel::DecodeStatus::Ok)
        return 0;
    for (const zel::Fragment& f : fragments)
        check(f.length <= zel::kMaxFragmentLength && f.id() == fragments.front().id());

    auto s = zel::makeSession(context);
    const uint32_t id = fragments.front().id();
    s->encodeMessage(id, nullptr, 0);  // sets the last message id as a read would
    const zel::SharedBytes body = s->assembleBody(fragments);
    if (id == zel::kFileChunkId) {
        check(body.length == zel::joinPayloads(fragments).size());
        zel::TransferFile record;
        size_t headerLength = 0;
        std::string name;
        if (zel::parseChunkHeader(body.str(), record, &headerLength, &name)) {
            check(headerLength <= body.length && name.size() <= zel::kMaxChunkName);
            check(record.totalSize >= 0 && uint32_t(record.totalSize) <= zel::kMaxTransferSize);
            zel::isPlainFileName(name, false);
        }
    }
    return 0;
}
