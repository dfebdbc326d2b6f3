// A drawing held in memory for the writer's tests: tables, blocks and entities that it hands to
// dxfRW when asked, the way the program's own document does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Header.h"
#include "dxfrw/DRW_Interface.h"
#include "dxfrw/DxfNullReceiver.h"
#include "dxfrw/DRW_Objects.h"

class dxfRW;

namespace dxfwritetest {

struct Block {
    DRW_Block record;
    std::vector<std::shared_ptr<DRW_Entity>> entities;
};

class WriterDocument : public dxfrw::DxfNullReceiver {
public:
    DRW_Header header;
    std::vector<DRW_LType> lineTypes;
    std::vector<DRW_Layer> layers;
    std::vector<DRW_Textstyle> textStyles;
    std::vector<DRW_Dimstyle> dimStyles;
    std::vector<DRW_Vport> viewports;
    std::vector<DRW_AppId> appIds;
    std::vector<Block> blocks;
    std::vector<std::shared_ptr<DRW_Entity>> modelSpace;
    // Picture paths of the image entities, by entity.
    std::vector<std::pair<const DRW_Entity*, std::string>> imagePaths;

    dxfRW* writer = nullptr;

    // Appends to model space, or to the last block when inBlock is set.
    template <class T>
    T* add(std::unique_ptr<T> e, bool inBlock = false) {
        T* raw = e.get();
        (inBlock ? blocks.back().entities : modelSpace).push_back(std::shared_ptr<DRW_Entity>(std::move(e)));
        return raw;
    }
    Block& addBlock(const std::string& name, DRW_Coord base = {});
    // Calls visit(entity) for every entity: the blocks' in their order, then model space's.
    template <class Visit>
    void forEachEntity(Visit&& visit) const {
        for (const auto& b : blocks)
            for (const auto& e : b.entities)
                visit(*e);
        for (const auto& e : modelSpace)
            visit(*e);
    }

    // The writer's dispatch by kind; kinds without a writer are skipped.
    void writeEntity(DRW_Entity* e);


    void writeHeader(DRW_Header& data) override { data = header; }
    void writeBlocks() override;
    void writeBlockRecords() override;
    void writeEntities() override;
    void writeLTypes() override;
    void writeLayers() override;
    void writeTextstyles() override;
    void writeVports() override;
    void writeDimstyles() override;
    void writeAppId() override;
};

}  // namespace dxfwritetest
