// Small items cast into or cut out of a precast member: the shared record of the family (name,
// place in the member's face, front-face byte, links to other items kept across saving through
// saved ids) and the cable box. Items are light records held by shared pointers, not model
// objects; their owner saves them inside its own record, each behind its type code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/LoadableIDObject.h"
#include "vorn/core/Vector2.h"

namespace zel {

class ArchiveWriter;
class Loader;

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

    int32_t columnFace = 0;  // on a column: the face bit the box sits on
    int32_t outletUp = 0;    // 0 the type's default, 1 up, 2 not up
};

}  // namespace zel
