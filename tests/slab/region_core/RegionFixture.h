// A slab region on a floor with a recognised reference outline and hand-placed rectangular
// panels, for the region's outline, pieces and undo tests.
#pragma once

#include <memory>
#include <vector>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactory.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel::test {

struct RegionFixture {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    std::shared_ptr<SearchResult> reference = std::make_shared<SearchResult>(4);

    RegionFixture()
    {
        floor->addChild(plate);
        plate->setOwnSetting(plateSetting());
        plate->linkReference(reference);
        plate->splitData = std::make_shared<plateSplitData>();
        plate->splitData->source = reference;
    }

    // The reference outline in world plan points.
    void setReference(const std::vector<VORN::Vector3>& points)
    {
        reference->recognisedOutline.clear();
        for (const VORN::Vector3& p : points)
            reference->recognisedOutline.push_back(p);
    }

    // A panel whose outer loop is the plan rectangle (x0, z0)-(x1, z1) of the region frame.
    subPlate& addPanel(float x0, float z0, float x1, float z1)
    {
        auto p = makeObject<subPlate>();
        plate->addChild(p);
        SingleLine loop;
        loop.closed = true;
        for (const VORN::Vector3& v : {VORN::Vector3(0, 0, 0), VORN::Vector3(x1 - x0, 0, 0),
                                       VORN::Vector3(x1 - x0, 0, z1 - z0), VORN::Vector3(0, 0, z1 - z0)})
            loop.vertices.push_back(SingleLine::Vertex(v, 0));
        p->baseOutline.lines.push_back(loop);
        p->setPosition(VORN::Vector3(x0, 0, z0), false, false);
        return *p;
    }
};

inline std::vector<VORN::Vector3> rectangle(float x0, float z0, float x1, float z1)
{
    return {VORN::Vector3(x0, 0, z0), VORN::Vector3(x1, 0, z0), VORN::Vector3(x1, 0, z1), VORN::Vector3(x0, 0, z1)};
}

}  // namespace zel::test
