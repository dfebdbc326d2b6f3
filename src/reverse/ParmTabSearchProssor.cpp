#include "reverse/ParmTabSearchProssor.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

void ParmTabSearchProssor::save(ArchiveWriter& w) const
{
    w.writeInt(0);  // sheets
    w.writeInt(int64_t(trussCodes.size()));
    for (const auto& [spec, code] : trussCodes) {
        w.writeString(spec);
        w.writeInt(code.first);
        w.writeString(code.second);
    }
    w.writeInt(int64_t(embedNames.size()));
    for (const std::string& name : embedNames)
        w.writeString(name);
    w.writeInt(int64_t(keywordLists.size()));
    for (const auto& list : keywordLists) {
        w.writeInt(list ? 1 : 0);
        if (!list)
            continue;
        w.writeInt(int64_t(list->size()));
        for (const Keyword& k : *list) {
            w.writeString(k.text);
            w.writeVarint(k.kindFlags);
        }
    }
}

void ParmTabSearchProssor::load(Loader& l, int32_t version)
{
    int32_t sheets = 0;
    l.readCountOrThrow(sheets, 1);
    if (sheets != 0)
        throw LoaderError();  // sheet records are not readable yet
    std::map<std::string, std::pair<int32_t, std::string>> codes;
    int32_t count = 0;
    l.readCountOrThrow(count, 3);
    for (int32_t i = 0; i < count; ++i) {
        std::string spec, text;
        int32_t code = 0;
        l.readStringOrThrow(spec).readIntOrThrow(code).readStringOrThrow(text);
        codes.emplace(std::move(spec), std::make_pair(code, std::move(text)));
    }
    std::set<std::string> names;
    l.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        l.readStringOrThrow(name);
        names.insert(std::move(name));
    }
    std::vector<std::unique_ptr<std::vector<Keyword>>> lists;
    if (version >= 516) {
        l.readCountOrThrow(count, 1);
        for (int32_t i = 0; i < count; ++i) {
            int32_t present = 0;
            l.readIntOrThrow(present);
            if (present == 0) {
                lists.emplace_back();
                continue;
            }
            auto list = std::make_unique<std::vector<Keyword>>();
            int32_t entries = 0;
            l.readCountOrThrow(entries, 2);
            for (int32_t k = 0; k < entries; ++k) {
                Keyword keyword;
                int64_t flags = 0;
                l.readStringOrThrow(keyword.text);
                if (!l.readVarint(flags))
                    throw LoaderError();
                keyword.kindFlags = flags;
                list->push_back(std::move(keyword));
            }
            lists.push_back(std::move(list));
        }
    }
    trussCodes = std::move(codes);
    embedNames = std::move(names);
    if (version >= 516)
        keywordLists = std::move(lists);
}

}  // namespace zel
