// Small items cast into or cut out of a precast member: the shared record of the family (name,
// place in the member's face, front-face byte, links to other items kept across saving through
// saved ids) and the cable box. Items are light records held by shared pointers, not model
// objects; their owner saves them inside its own record, each behind its type code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/LoadableIDObject.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class Loader;

// Where a tube towards a linked item leaves an item's outline.
struct ConnectionPort {
    float portSize = 0.0175f;
    VORN::Vector2 point{0.0f, 0.0f};
    int32_t side = -1;  // 0 left, 1 top, 2 right, 3 bottom, -1 no link
};

class WallBuildIn_base : public std::enable_shared_from_this<WallBuildIn_base>, public LoadableIDObject {
public:
    WallBuildIn_base(const VORN::Vector2& position, uint8_t onFrontFace, std::string name);
    virtual ~WallBuildIn_base() = default;

    // Base record: name, position, and from version 395 the front-face byte, the running id,
    // the unique id and the link ids; from 440 the reserved byte. Raises LoaderError when short.
    virtual void save(ArchiveWriter& writer) const;
    virtual bool load(Loader& loader, int32_t version);

    // Live, attached links in link order; the link list is pruned to exactly these.
    std::vector<WallBuildIn_base*> getLinkedItems();
    // Links the pair both ways (an existing link only clears the detached flag).
    static void linkBuildIns(WallBuildIn_base& item, const std::shared_ptr<WallBuildIn_base>& other);
    static void unlinkBuildIns(WallBuildIn_base& a, WallBuildIn_base& b);
    void unlinkAll();
    // Links the items whose saved ids were read, then forgets the ids.
    void resolveLinks(const std::vector<std::shared_ptr<WallBuildIn_base>>& items);

    // Half extents of the item's outline in the wall plane; (0, 0) for an unknown type.
    virtual VORN::Vector2 halfSize() const;
    // Where a tube towards `other` leaves this item's outline (side -1 when not linked).
    ConnectionPort connectionPort(const WallBuildIn_base& other);
    // Ordering by direction: 0 ascending x, 1 descending y, 2 descending x, 3 ascending y; an
    // expired item sorts last.
    static bool compareBuildInsByDirection(int direction, const std::weak_ptr<WallBuildIn_base>& a,
                                           const std::weak_ptr<WallBuildIn_base>& b);

    int32_t typeCode = 0;
    VORN::Vector2 position;
    uint8_t reservedFlag = 0;
    uint8_t onFrontFace = 1;
    uint8_t detached = 0;
    std::string name;
    std::vector<std::weak_ptr<WallBuildIn_base>> links;
    std::vector<int32_t> savedLinkIds;
    // Owner-side state, never saved: an item the user deleted keeps its place flagged removed.
    uint8_t removed = 0;
};

class WallBuildIn_CableBox : public WallBuildIn_base {
public:
    static constexpr int32_t kTypeCode = 4;

    WallBuildIn_CableBox(const VORN::Vector2& position, uint8_t onFrontFace, std::string name);

    // Base record, then outletUp and columnFace (the face read from version 430 on).
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    // Whether the wire outlet goes up: outletUp 1 yes, 0 the type's flag bit 2, else no.
    bool isOutletUp() const;

    int32_t columnFace = 0;  // on a column: the face bit the box sits on
    int32_t outletUp = 0;    // 0 the type's default, 1 up, 2 not up
};

// A shear-key pocket in an end, top or bottom face. Only the base record is saved; the wall's
// key-hole step refills the rest.
class WallBuildIn_KeyHole : public WallBuildIn_base {
public:
    static constexpr int32_t kTypeCode = 1;
    WallBuildIn_KeyHole(const VORN::Vector2& position, int32_t orientation);

    VORN::Vector3 size = VORN::Vector3::ZERO;
    // Taper angles: first-axis low and high side, second-axis low and high side.
    float angles[4] = {0, 0, 0, 0};
    int32_t orientation = 0;  // 0 towards +x, 1 -x, 2 +y, 3 -y
    float depthPosition = 0.0f;
};

class WallBuildIn_HandHole : public WallBuildIn_base {
public:
    static constexpr int32_t kTypeCode = 2;
    explicit WallBuildIn_HandHole(uint8_t onFrontFace);

    // Base record, size (bottom width, height, depth), top width, open-face byte.
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    VORN::Vector2 halfSize() const override;

    VORN::Vector3 size = VORN::Vector3::ZERO;
    float topWidth = 0.0f;  // 0: as the bottom width
    uint8_t openFace = 1;
    int32_t number = 0;  // given by regeneration, not saved
};

class WallBuildIn_PositionLimter : public WallBuildIn_base {
public:
    static constexpr int32_t kTypeCode = 3;
    WallBuildIn_PositionLimter();
};

// A conduit from `position` (on the face of onFrontFace) to `end`.
class WallBuildIn_FreeTube : public WallBuildIn_base {
public:
    static constexpr int32_t kTypeCode = 5;
    WallBuildIn_FreeTube(const VORN::Vector2& start, uint8_t onFrontFace, const VORN::Vector2& end,
                         uint8_t endOnFrontFace, float radius);

    // Base record, end point, end face byte, radius.
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    VORN::Vector2 end{0.0f, 0.0f};
    uint8_t endOnFrontFace = 1;
    float radius = 0.04f;
};

std::shared_ptr<WallBuildIn_HandHole> makeWallBuildInHandHole(uint8_t onFrontFace);
std::shared_ptr<WallBuildIn_PositionLimter> makeWallBuildInPositionLimter();
std::shared_ptr<WallBuildIn_KeyHole> makeWallBuildInKeyHole(const VORN::Vector2& position, int32_t orientation);
// A new item of the type code (1-5; any other a plain item with an empty name).
std::shared_ptr<WallBuildIn_base> makeWallBuildInOfType(int32_t typeCode);

}  // namespace zel
