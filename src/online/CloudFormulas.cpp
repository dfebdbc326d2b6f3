#include "online/CloudFormulas.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "online/session.h"

namespace zel {

int formulaStoreOfOwner(int32_t owner)
{
    if (owner >= 0)
        return 0;
    if (owner == -1 || owner == -2)
        return -owner;
    return -1;
}

std::vector<FormulaBlock> readFormulaDownloadReply(const std::string& body)
{
    std::vector<FormulaBlock> blocks;
    try {
        Loader l(body);
        // The count sizes nothing: a count beyond the pairs ends at the first missing one.
        int32_t count = 0;
        l.readIntOrThrow(count);
        for (int32_t i = 0; i < count; ++i) {
            int32_t owner = 0;
            std::string block;
            l.readIntOrThrow(owner);
            l.readStringOrThrow(block);
            if (const int store = formulaStoreOfOwner(owner); store >= 0)
                blocks.emplace_back(store, std::move(block));
        }
    } catch (const LoaderError&) {
        // What came before the damage stays.
    }
    return blocks;
}

std::vector<FormulaBlock> downloadCloudFormulas(boost::asio::io_context& context, const std::string& host,
                                                const std::string& port)
{
    auto s = makeSession(context);
    if (!s->connect(host, port))
        return {};
    ArchiveWriter w;
    writeUserHeader(w);
    std::vector<FormulaBlock> blocks;
    if (s->sendMessage(kFormulaDownloadMessage, w.bytes())) {
        const Reply reply = s->receiveReply();
        if (reply.succeeded(kFormulaDownloadMessage))
            blocks = readFormulaDownloadReply(reply.body);
    }
    s->close();
    return blocks;
}

bool uploadCloudFormulas(boost::asio::io_context& context, const std::string& host, const std::string& port,
                         const std::string& storeBlob)
{
    auto s = makeSession(context);
    if (!s->connect(host, port))
        return false;
    ArchiveWriter w;
    writeUserHeader(w);
    w.writeString(storeBlob);
    bool done = false;
    if (s->sendMessage(kFormulaUploadMessage, w.bytes()))
        done = s->receiveReply().succeeded(kFormulaUploadMessage);
    s->close();
    return done;
}

}  // namespace zel
