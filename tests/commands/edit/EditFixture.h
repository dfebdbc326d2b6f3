// Model objects and helpers of the edit-command tests: objects of any kind, owner chains, and the
// exact state of a small model (positions, bar offsets, lines) to compare before and after.
#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../command/CommandFixture.h"
#include "model/BaseObject.h"
#include "model/UndoStack.h"

namespace edittest {

class KindObject : public zel::BaseObject {
public:
    explicit KindObject(uint32_t flag) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    void setPosition(const VORN::Vector3& position, bool moveLink, bool notify) override
    {
        if (failMoves)
            throw std::runtime_error("move refused");
        BaseObject::setPosition(position, moveLink, notify);
    }
    bool failMoves = false;

private:
    uint32_t flag_;
};

inline std::shared_ptr<KindObject> make(uint32_t flag, const std::shared_ptr<zel::BaseObject>& owner = nullptr)
{
    auto object = zel::makeObject<KindObject>(flag);
    if (owner)
        owner->addChild(object);
    return object;
}

// Bytes of a vector, so that comparisons are exact (a NaN or -0 differs).
inline std::string bytesOf(const VORN::Vector3& v)
{
    std::string out(sizeof(float) * 3, '\0');
    std::memcpy(out.data(), &v.x, sizeof(float));
    std::memcpy(out.data() + sizeof(float), &v.y, sizeof(float));
    std::memcpy(out.data() + 2 * sizeof(float), &v.z, sizeof(float));
    return out;
}

inline VORN::Vector3 localPosition(const zel::BaseObject& object)
{
    return object.MultiThreadSceneNodePack::getPosition();
}

class EditTest : public cmdtest::CommandTest {
protected:
    size_t undoCount() const { return undo.activeRecords().size(); }
    bool newestOpen() const { return !undo.activeRecords().empty() && undo.activeRecords().back()->isOpen(); }
    void select(std::vector<std::shared_ptr<zel::BaseObject>> objects) { host.mainSelection.objects = std::move(objects); }
    void type(const std::string& text) { manager->executeText(text); }
    void hover(float x, float y, float z)
    {
        host.cursor = VORN::Vector3(x, y, z);
        manager->onMouseMove();
    }
};

}  // namespace edittest
