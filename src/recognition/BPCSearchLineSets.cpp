// The line sets of a search run: one per layer category, built from the floor's drawing at the
// start of a run and released at its end.
#include "recognition/BPCSearch.h"

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/LineNetwork.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

namespace {

// Angle and distance tolerances of the collinear merge (half a degree, one millimetre).
constexpr double kMergeAngle = 0.008726535;
constexpr double kMergeDistance = 0.001;

struct LineSetRule {
    double extension;
    bool attachAxes;
    int pairing;  // 0 none, 1 walls, 2 beams
};

// In the order of BPCSearch::kLineSetCategories.
constexpr LineSetRule kLineSetRules[BPCSearch::kLineSetCount] = {
    {0.0, false, 0},    // 7 axis lines (the axis set itself)
    {0.01, true, 0},    // 0 columns
    {0.01, true, 1},    // 4 cast-in-place walls
    {0.01, true, 1},    // 8 precast walls
    {0.0, true, 2},     // 1 beams
    {0.0, true, 0},     // 9 slab split lines
    {0.001, false, 0},  // 2 holes
    {0.001, false, 0},  // 3 holes keeping the bottom bars
    {0.001, false, 0},  // 5 cable boxes
    {0.001, false, 0},  // 6 water stops
    {0.001, true, 0},   // 17 slab outlines
    {0.0, true, 0},     // 18 reinforcement bars
};

// The drawn lines of the entities; each segment carries the entity's cable-box and water-stop
// records. Render data are left alone: the entities may be shown by the application thread.
void addEntityLines(SegmentProcessor& set, const std::vector<std::shared_ptr<BaseObject>>& entities)
{
    for (const auto& entity : entities) {
        const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
        if (!shape || !shape->outline)
            continue;
        const MultiLine& lines = *shape->outline;
        for (const SingleLine& line : lines.lines)
            set.addSingleLine(line, lines.cableBox.get(), lines.waterStop.get());
    }
}

// Moves the start of every merged line back by e and its end forward by e.
void extendMergedLines(SegmentProcessor& set, double e)
{
    if (e == 0)
        return;
    for (SegmentProcessor::Segment* s : set.mergedLines) {
        s->x0 -= e * s->dirX;
        s->y0 -= e * s->dirY;
        s->x1 += e * s->dirX;
        s->y1 += e * s->dirY;
        s->length += 2 * e;
        s->along -= e;
    }
}

}  // namespace

BPCSearch::BPCSearch(FloorLayer* floor, StrReferenceGraph* drawing) : floor(floor), drawing(drawing) {}

BPCSearch::~BPCSearch()
{
    keepLockedResults();
    releaseLineSets();
}

SegmentProcessor* BPCSearch::lineSet(int32_t category) const
{
    for (int i = 0; i < kLineSetCount; ++i)
        if (kLineSetCategories[size_t(i)] == category)
            return lineSets[size_t(i)].get();
    return nullptr;
}

void BPCSearch::limits(float& maxBeamWidth, float& maxWallThickness) const
{
    maxBeamWidth = 0.6f;
    maxWallThickness = 0.65f;
    if (buildingLimits)
        buildingLimits(floor, maxBeamWidth, maxWallThickness);
}

void BPCSearch::addLineSetCategories(StrReferenceGraph& drawing)
{
    for (int32_t category : kLineSetCategories)
        (void)drawing.entityCategory(category);
}

void BPCSearch::prepareLineSets()
{
    releaseLineSets();
    const LineSetInputs inputs = lineSetInputs();
    for (int i = 0; i < kLineSetCount; ++i)
        buildLineSet(i, inputs);
}

BPCSearch::LineSetInputs BPCSearch::lineSetInputs()
{
    LineSetInputs inputs;
    limits(inputs.maxBeamWidth, inputs.maxWallThickness);
    if (drawing)
        for (int i = 0; i < kLineSetCount; ++i)
            inputs.entities[size_t(i)] = &drawing->entityCategory(kLineSetCategories[size_t(i)]);
    return inputs;
}

void BPCSearch::buildLineSet(int i, const LineSetInputs& inputs)
{
    auto set = std::make_unique<SegmentProcessor>();
    if (inputs.entities[size_t(i)])
        addEntityLines(*set, *inputs.entities[size_t(i)]);
    const LineSetRule& rule = kLineSetRules[i];
    if (rule.attachAxes)
        set->reference = lineSets[0].get();
    set->mergeCollinearSegments(kMergeAngle, kMergeDistance);
    extendMergedLines(*set, rule.extension);
    if (rule.pairing == 1)
        set->findParallelPairs(0.01f, 0.05f, inputs.maxWallThickness + 0.001f, 0.001f, 0.0f);
    else if (rule.pairing == 2)
        set->findParallelPairs(0.01f, 0.1f, inputs.maxBeamWidth + 0.001f, 0.001f, 0.0f);
    lineSets[size_t(i)] = std::move(set);
}

std::unique_ptr<SegmentProcessor> BPCSearch::buildItemLineSet(const std::vector<std::shared_ptr<BaseObject>>& items,
                                                              double extension)
{
    return buildLineSet(items, kMergeAngle, kMergeDistance, extension);
}

std::unique_ptr<SegmentProcessor> BPCSearch::buildLineSet(const std::vector<std::shared_ptr<BaseObject>>& entities,
                                                          double angle, double distance, double extension)
{
    auto set = std::make_unique<SegmentProcessor>();
    addEntityLines(*set, entities);
    set->mergeCollinearSegments(angle, distance);
    extendMergedLines(*set, extension);
    return set;
}

void BPCSearch::releaseLineSets()
{
    // The network points into the beam set's pairs: it goes first.
    network.reset();
    for (auto& set : lineSets)
        set.reset();
}

}  // namespace zel
