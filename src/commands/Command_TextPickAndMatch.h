// The base of the commands that read texts of the reference drawings into the members beside
// them: the user selects members (step 0; step 2 asks which kind to keep when several are
// selected), picks texts of the floors' reference drawings, a whole drawing layer per pick
// (step 1), and confirms with an empty line. For every member the texts within its reach are
// ordered nearest first and handed to the kind's applyMatch; the run is one undo step.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "command/Command_ObjectRelevant.h"

namespace zel {

class BaseObject;
class FloorLayer;
class StrReferenceGraph;
class TextBatch;
class TextElement;
class UndoBase;

// One member prepared for matching: its axis from A to B in plan (x, z) and its half width.
struct MatchMember {
    BaseObject* member = nullptr;
    float halfWidth = 0.0f;
    float ax = 0.0f, az = 0.0f;
    float bx = 0.0f, bz = 0.0f;
};

// A text within a member's reach: its distance to the axis and the text element.
struct MatchCandidate {
    float distance = 0.0f;
    std::shared_ptr<TextElement> text;
};

using MatchMemberLists = std::map<int, std::vector<MatchMember>>;

class Command_TextPickAndMatch : public Command_ObjectRelevant {
public:
    Command_TextPickAndMatch();
    ~Command_TextPickAndMatch() override;

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    void nextStep() override;

    // Appends the kept members of the floor: under key -1 of allTexts the members matched against
    // every picked text of the floor, under their directionKey in directional those matched only
    // against texts running their way.
    virtual void collectMembers(FloorLayer& floor, MatchMemberLists& allTexts, MatchMemberLists& directional) = 0;
    // Takes what the member needs from its candidates (nearest first); its undo records join the
    // run's group (the first one is pushed and becomes the group). True when the member changed.
    virtual bool applyMatch(UndoBase*& group, BaseObject& member, const std::vector<MatchCandidate>& candidates) = 0;

    // Matches the picked texts of every floor that has some and prints the count of changed
    // members; answers that count.
    int runMatch();

    // Type flag of the member kind worked on (0x100000 panels, 0x8000 walls, 0x200 beams, 0x2000
    // columns).
    uint32_t keptKind = 0;
    // Picked text groups of the reference drawings by floor number (position in the building's
    // floor list, from 1).
    std::map<int, std::set<std::shared_ptr<TextBatch>>> pickedTexts;

    // The panel axis used by the slab kinds: along the longer side of the box of the outline's
    // first line (along z when square), half width half the shorter side, in the panel's frame.
    static MatchMember panelAxis(BaseObject& member, float minX, float maxX, float minZ, float maxZ);

protected:
    // Marks the member's label for a new text, undoably; the record joins the group.
    static void recordLabelRefresh(UndoBase*& group, BaseObject& member);
    // Adds a record to the run's group, pushing it when it is the first.
    static void joinRunGroup(UndoBase*& group, UndoBase* record);
    // The nearest candidate's text cut at its last bracket; false when there is none.
    static bool nearestTextName(const std::vector<MatchCandidate>& candidates, std::string& name);

private:
    // A picked text of a floor: the element, its centre and direction in plan, its key.
    struct FloorText;
    static void highlightReferenceDrawings(bool on);
    // Matches each member against the texts (all of them, or for directional members those
    // running the member's way) and counts the members applyMatch changed.
    int matchMembers(UndoBase*& group, const std::vector<MatchMember>& members, const std::vector<FloorText>& texts,
                     bool directional);
};

}  // namespace zel
