// The parameters of one recognition run, as the layer-settings dialog gives them; the processor
// keeps a copy of the last run's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct SearchParams {
    struct KeywordRule {
        uint64_t kindFlags = 0;
        std::string word;  // UTF-8 bytes
    };

    int32_t componentType = 0;  // 0 slab panel, 1 wall, 2 beam, 3 column, 4 stair flight
    std::vector<KeywordRule> keywordRules;
    int32_t rebarGradeOverride = 4;     // 4: keep what the sheet says
    int32_t concreteGradeOverride = 9;  // 9: keep what the sheet says
    bool useSketchNumberAsLength = true;
    bool recomputeWeight = true;  // fill missing bar weights from the steel density
    int32_t maxEmptyTableLines = 2;
    float tableLineTolerance = 1e-5f;  // m
    float tableEdgeTolerance = 0.02f;  // m
};

// Fills a record with the defaults above.
void initRecognitionSettings(SearchParams& params);

}  // namespace zel
