// A placeholder member rebuilt from a detail drawing sheet: a solid of the member's outer size,
// layered and coloured after the member kind it stands for, with its name as a label above it.
// Reverse-model generation makes one for every sheet that does not become a full slab panel;
// position matching later moves it onto a member of the structural drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "model/Shape3D.h"
#include "vorn/core/Vector3.h"

namespace zel {

class TabPhaseResoult;
class TextBatch;
struct IDData;

class VirtualRevModel : public SimpleMesh {
public:
    static constexpr uint32_t kTypeFlag = 0x40;

    VirtualRevModel();
    ~VirtualRevModel() override;

    const uint32_t& getTypeFlag() const override;
    void copyFrom(BaseObject& source) override;
    void regenerate() override;
    void updateCollisionData() override;
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    void updateVisibility() override;
    // The SimpleMesh record, then the kind as one varint.
    void save(ArchiveWriter& writer) const override;
    // Raises LoaderError ("Loader error") when the record ends after the SimpleMesh part or the
    // kind is no varint of at most six bytes.
    bool load(Loader& loader, int32_t version) override;

    // Stores the kind, then the layer (kinds of the table) and the colours: the second custom
    // colour halfway from the layer colour towards its grey, the first half of that.
    void setKind(int32_t value);
    int32_t kind() const { return int32_t(memberType); }
    // Replaces the solid from the kind and the size (x length, y thickness, z width, metres),
    // each kind with its minimum sizes; kinds without shape get a zero profile and path.
    void setSize(const VORN::Vector3& size);
    // Lays the name label out above the solid once the mesh exists (after every refresh).
    void updateLabel();

    // Type flag of the member kind the model stands for (0x100000 a slab panel); saved.
    uint32_t memberType = 0;
    // The parsed tables of the model's sheet: the object's attached sheet results.
    std::shared_ptr<TabPhaseResoult>& record = drawingResult;
    std::shared_ptr<TextBatch> label;
    bool labelAttachPending = true;

private:
    void ensureLabel();
};

// The layer a kind puts a reverse model on, or -1 when the kind keeps the layer.
int32_t reverseModelLayerOfKind(int32_t kind);

// The identity of an object carrying a sheet's parsed tables: two records with the codes
// (v x 1000 rounded) + 32000 of width, length, thickness and of length, width, thickness,
// merged. An object without tables gives the merge of two empty records.
std::shared_ptr<IDData> makeDrawingIdData(const BaseObject& object);

}  // namespace zel
