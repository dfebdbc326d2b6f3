// Names, qualified names and label edits; check-mark boxes, texts and their wire display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "model/CheckMarks.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/TextBatch.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Type flag 0x100000 is the one the affix test below uses for its panels, so name and check-mark
// calls see a panel without a real one being built.
class Panel : public Shape3D {
public:
    const uint32_t& getTypeFlag() const override
    {
        // The method returns a reference, so the value needs static storage; a local would be gone
        // when the caller reads it.
        static const uint32_t f = 0x100000;
        return f;
    }
};

// A stand-in object of any kind.
class MarkKindShape : public Shape3D {
public:
    MarkKindShape() = default;
    explicit MarkKindShape(uint32_t f) : flag(f) {}
    const uint32_t& getTypeFlag() const override { return flag; }
    // Kept per object, so one class can play a region, beam, wall or column, and the reference
    // from getTypeFlag stays valid while the object lives.
    uint32_t flag = 0;
};

std::shared_ptr<MarkKindShape> addKind(BaseObject& owner, uint32_t flag)
{
    auto o = makeObject<MarkKindShape>(flag);
    owner.addChild(o);
    return o;
}

}  // namespace

TEST(ObjectNames, NamesNumbersAndTrimming)
{
    Panel o;
    o.number = 17;
    EXPECT_EQ(objectName(o), "17");
    o.number = -1;
    EXPECT_EQ(objectName(o), "-1");
    // A name counts as a number only when the whole text is a positive integer: "12a", "0" and
    // "-5" all give -2. An empty name falls back to the stored number, set to 33 so that it can't
    // be mistaken for a parsed 12.
    struct Case {
        const char* name;
        int64_t number;
    } cases[] = {{"12a", -2}, {"0", -2}, {"-5", -2}, {"12", 12}, {"", 33}};
    for (const Case& c : cases) {
        o.name = c.name;
        o.number = 33;
        EXPECT_EQ(objectNumber(o), c.number) << c.name;
    }
    // Cleared first, so the 1 read below can only come from setObjectName. Spaces and tabs at both
    // ends are dropped, and a text of spaces alone ends up as an empty name.
    o.labelDirty = 0;
    setObjectName(o, "  B-7\t");
    EXPECT_EQ(o.name, "B-7");
    EXPECT_EQ(o.labelDirty, 1);
    setObjectName(o, "   ");
    EXPECT_EQ(o.name, "");
}

TEST(ObjectNames, LabelEditForm)
{
    // With no "[]" in the text, the star goes in front of the digits, and a text without digits
    // stays as it is. Where "[]" is present, each pair turns into a star, and fromLabelEditForm
    // turns it back.
    EXPECT_EQ(toLabelEditForm("YB-12"), "YB-*12");
    EXPECT_EQ(toLabelEditForm("12"), "*12");
    EXPECT_EQ(toLabelEditForm("A[]12[]B"), "A*12*B");
    EXPECT_EQ(toLabelEditForm("ABC"), "ABC");
    EXPECT_EQ(fromLabelEditForm("A*12*B"), "A[]12[]B");
    // The cut falls before the first digit, so letters that follow the digits stay with the name:
    // "YB-" and "12a".
    const LabelEdit e = splitLabelEdit("YB-12a");
    EXPECT_EQ(e.prefix, "YB-");
    EXPECT_EQ(e.name, "12a");
}

TEST(ObjectNames, EditsChangeNameAffixesOrVerbatim)
{
    auto floor = makeObject<FloorLayer>();
    auto panel = makeObject<Panel>();
    floor->addChild(panel);
    // The floor holds the prefix, while the panel holds only "12"; makeQualifiedName joins them,
    // and its second argument puts "[]" at the joint.
    floor->setNumberPrefix("YB-", *panel);
    panel->name = "12";
    EXPECT_EQ(makeQualifiedName(*panel, false), "YB-12");
    EXPECT_EQ(makeQualifiedName(*panel, true), "YB-[]12");

    // Text before the star is the prefix and text after it the name. This edit repeats the prefix
    // and changes the name; the next one does the reverse.
    applyNameLabelEdit(*panel, "YB-*13");
    EXPECT_EQ(panel->name, "13");
    EXPECT_EQ(floor->getNumberPrefix(*panel), "YB-");
    applyNameLabelEdit(*panel, "XB-*13");
    EXPECT_EQ(floor->getNumberPrefix(*panel), "XB-");

    // A leading "**" takes the rest as the complete label: verbatimName is set, and the qualified
    // name leaves out the prefix "XB-" set just before.
    applyNameLabelEdit(*panel, "**Main");
    EXPECT_EQ(panel->name, "Main");
    EXPECT_EQ(panel->verbatimName, 1);
    EXPECT_EQ(makeQualifiedName(*panel, false), "Main");

    // A text that still holds the separators changes nothing.
    panel->verbatimName = 0;
    applyNameLabelEdit(*panel, "A[]1");
    EXPECT_EQ(panel->name, "Main");
    // The argument is a radius in metres and the label shows a diameter in millimetres: 0.01 * 2 *
    // 1000 = 20.
    EXPECT_EQ(liftingBarLabel(0.01f), "直径20，承载力40.82KN");
}

TEST(ObjectNames, LabelEditHandlersAreUndoable)
{
    // Nothing passes this stack to the handlers, yet their commits are recorded in it, so it has
    // to exist before the first commit fires.
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    auto panel = makeObject<Panel>();
    floor->addChild(panel);
    floor->setNumberPrefix("YB-", *panel);
    panel->name = "12";
    auto batch = TextBatch::create();
    auto name = batch->addText();
    auto second = batch->addText();
    bindNameLabelHandlers(*panel, *batch, *name);
    bindSecondLineHandler(*panel, *batch, *second);

    // Editing starts: the label shows its edit form.
    name->setTextUtf8("YB-[]12");
    name->fireEvent(kEventEditStarted);
    EXPECT_EQ(name->text.asUTF8(), "YB-*12");
    // A new prefix and name in one commit: one undo step brings both back.
    name->setTextUtf8("XB-*13");
    name->fireEvent(kEventEditCommitted);
    EXPECT_EQ(panel->name, "13");
    EXPECT_EQ(floor->getNumberPrefix(*panel), "XB-");
    EXPECT_EQ(name->text.asUTF8(), "XB-[]13");
    // Fatal on failure, because the undo and redo below make sense only if prefix and name went
    // into a single record.
    ASSERT_EQ(stack.activeRecords().size(), 1u);
    stack.undo();
    EXPECT_EQ(panel->name, "12");
    EXPECT_EQ(floor->getNumberPrefix(*panel), "YB-");
    stack.redo();
    EXPECT_EQ(panel->name, "13");
    EXPECT_EQ(floor->getNumberPrefix(*panel), "XB-");
    // An edit that changes nothing records nothing; events while the labels are rebuilt are
    // ignored.
    name->setTextUtf8("XB-*13");
    name->fireEvent(kEventEditCommitted);
    EXPECT_EQ(stack.activeRecords().size(), 1u);
    panel->labelRebuilding = 1;
    name->setTextUtf8("XB-*99");
    name->fireEvent(kEventEditCommitted);
    EXPECT_EQ(panel->name, "13");
    panel->labelRebuilding = 0;

    // The second line sets the mould name, undoably.
    second->setTextUtf8("M-2");
    second->fireEvent(kEventEditCommitted);
    EXPECT_EQ(panel->mouldName, "M-2");
    stack.undo();
    EXPECT_EQ(panel->mouldName, "");

    // A handler of an object that is gone does nothing.
    panel.reset();
    floor.reset();
    name->setTextUtf8("*1");
    name->fireEvent(kEventEditCommitted);
}

TEST(ObjectNames, AffixEditsRelabelEveryObjectOfTheKindUndoably)
{
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    auto other = makeObject<FloorLayer>();
    // The panels hang under the region and the beams, walls and columns directly under the floor,
    // so a relabel by kind has to look deeper than the floor's own children.
    auto region = addKind(*floor, 0x80000);
    const std::vector<std::shared_ptr<MarkKindShape>> panels = {addKind(*region, 0x100000), addKind(*region, 0x100000)};
    const std::vector<std::shared_ptr<MarkKindShape>> beams = {addKind(*floor, 0x200), addKind(*floor, 0x200)};
    const std::vector<std::shared_ptr<MarkKindShape>> walls = {addKind(*floor, 0x4000), addKind(*floor, 0x4000)};
    const std::shared_ptr<MarkKindShape> column = addKind(*floor, 0x2000), otherColumn = addKind(*floor, 0x2000);
    // Has the beams' flag but sits on the other floor, so it must stay unmarked when a beam's
    // prefix changes.
    const std::shared_ptr<MarkKindShape> elsewhere = addKind(*other, 0x200);
    // Raw pointers are enough here, as the shared pointers above keep the objects alive for the
    // whole test.
    std::vector<BaseObject*> everything = {region.get(), column.get(), otherColumn.get(), elsewhere.get()};
    for (const auto* list : {&panels, &beams, &walls})
        for (const auto& o : *list)
            everything.push_back(o.get());
    auto clearAll = [&] {
        for (BaseObject* o : everything)
            o->labelDirty = 0;
    };
    // Which objects a new prefix marks, and its undo and redo: every object of the edited kind
    // on the edited floor; other kinds only the edited object, at the edit.
    const struct {
        std::shared_ptr<MarkKindShape> edited;
        // The first list is expected after the edit, the second after both undo and redo. For the
        // column they differ: it is marked at the edit, and nothing is marked afterwards.
        std::vector<BaseObject*> marked, undone;
    } cases[] = {
        {panels[0], {panels[0].get(), panels[1].get()}, {panels[0].get(), panels[1].get()}},
        {beams[1], {beams[0].get(), beams[1].get()}, {beams[0].get(), beams[1].get()}},
        {walls[0], {walls[0].get(), walls[1].get()}, {walls[0].get(), walls[1].get()}},
        {column, {column.get()}, {}},
    };
    for (const auto& c : cases) {
        const uint32_t kind = c.edited->getTypeFlag();
        // Matches the "4" in the text committed below, so that commit changes the affixes and not
        // the name.
        c.edited->name = "4";
        auto batch = TextBatch::create();
        auto name = batch->addText();
        bindNameLabelHandlers(*c.edited, *batch, *name);
        auto check = [&](const char* when) {
            const std::vector<BaseObject*>& marked = std::string(when) == "edit" ? c.marked : c.undone;
            // Walks the complete list rather than the expected objects, so a mark on an object
            // that should have been left alone fails too.
            for (BaseObject* o : everything) {
                const bool expected = std::find(marked.begin(), marked.end(), o) != marked.end();
                EXPECT_EQ(o->labelDirty, expected ? 1 : 0) << std::hex << kind << " " << when;
            }
        };
        clearAll();
        // Two stars split the text into prefix "NEW-", name "4" and suffix "-S". Affixes are held
        // per kind, so each case starts without any, and its undo leads back to empty ones
        // although earlier cases left theirs on the same floor.
        name->setTextUtf8("NEW-*4*-S");
        name->fireEvent(kEventEditCommitted);
        EXPECT_EQ(floor->getNumberPrefix(*c.edited), "NEW-");
        EXPECT_EQ(floor->getNumberSuffix(*c.edited), "-S");
        check("edit");
        // Marks stay set until cleared, so without this the undo would be judged by what the edit
        // left behind.
        clearAll();
        stack.undo();
        EXPECT_EQ(floor->getNumberPrefix(*c.edited), "");
        EXPECT_EQ(floor->getNumberSuffix(*c.edited), "");
        check("undo");
        clearAll();
        stack.redo();
        EXPECT_EQ(floor->getNumberPrefix(*c.edited), "NEW-");
        check("redo");
        // A new name under the same affixes marks the edited object alone.
        clearAll();
        name->setTextUtf8("NEW-*5*-S");
        name->fireEvent(kEventEditCommitted);
        EXPECT_EQ(c.edited->name, "5");
        for (BaseObject* o : everything)
            EXPECT_EQ(o->labelDirty, o == c.edited.get() ? 1 : 0) << std::hex << kind;
    }
}

TEST(ObjectNames, SharedLabelColours)
{
    // These colours are shared state that outlives the test, so the first is kept here and put
    // back at the end. Setting index 0 must leave index 1 alone.
    const std::array<float, 3> first = sharedLabelColour(0), second = sharedLabelColour(1);
    EXPECT_NE(first, second);
    setSharedLabelColour(0, {0.2f, 0.3f, 0.4f});
    EXPECT_EQ(sharedLabelColour(0), (std::array<float, 3>{0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(sharedLabelColour(1), second);
    setSharedLabelColour(0, first);
}

TEST(CheckMarks, BoxesTextsAndDisplay)
{
    EXPECT_EQ(checkMarkText(1), "构件有重叠");
    EXPECT_EQ(checkMarkText(1024), "是非标板且尺寸超过300");
    // The function takes a single kind, not a mask: 3, which is 1 and 2 combined, has no text of
    // its own and gets the unknown-error one, as does 2048.
    EXPECT_EQ(checkMarkText(3), "未知错误");
    EXPECT_EQ(checkMarkText(2048), "未知错误");

    auto o = makeObject<Panel>();
    // Without points there is no box, and no empty entry for kind 4 is left behind that would show
    // up in the mask or menu.
    addCheckMarkBox(*o, 4, {});
    EXPECT_TRUE(o->checkMarks.empty());
    addCheckMarkCube(*o, 512, Vector3(1, 2, 3), 0.05f);
    const VORN::Aabb cube = o->checkMarks.at(512).at(0);
    // The size passed is half the edge, so 0.05 gives a cube 0.1 wide; the tolerance absorbs float
    // rounding.
    EXPECT_NEAR(cube.getMaximum().x - cube.getMinimum().x, 0.1f, 1e-6);
    addCheckMarkBox(*o, 1, {Vector3(-1, -2, -3), Vector3(1, 2, 3)});
    // The kinds are bits, so the mask is 512 + 1 = 513. The menu lists their texts in ascending
    // order and ends with the hide entry, which maps back to kind 0.
    EXPECT_EQ(checkMarkKindsMask(*o), 513u);
    EXPECT_EQ(checkMarkMenu(*o), (std::vector<std::string>{"构件有重叠", "构件轮廓线有重叠或间距过小", "隐藏提示"}));
    EXPECT_EQ(checkMarkKindOf(*o, "隐藏提示"), 0);

    showCheckMarks(o.get(), 1);
    auto shape = checkMarkShape();
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->outline->lines.size(), 8u);
    size_t vertices = 0;
    for (const auto& l : shape->outline->lines) vertices += l.vertices.size();
    // A line of n vertices draws n - 1 segments, so 8 lines with 20 vertices give 20 - 8 = 12, the
    // number of edges of one box.
    EXPECT_EQ(vertices, 20u);
    EXPECT_TRUE(shape->displayFlags & BaseObject::kVisible);

    showCheckMarks(o.get(), 256);  // a kind the object lacks hides the shape
    EXPECT_FALSE(shape->displayFlags & BaseObject::kVisible);
    showCheckMarks(o.get(), 0);
    EXPECT_EQ(checkMarkKind(), 0);
    removeCheckMarkKind(*o, 1);
    EXPECT_EQ(checkMarkKindsMask(*o), 512u);
    // Hiding must also work when there is no object to hide marks for.
    showCheckMarks(nullptr, 0);
}
