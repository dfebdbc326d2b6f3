/*
 * Checks small core types one by one: hashed names, exceptions, the type-checked value holder,
 * keyed user values and the in-memory stream. The hash tests recompute the expected value with
 * MurmurHash3 directly, so they pin the seed and the byte layout, not just equality.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "vorn/core/Any.h"
#include "vorn/core/Exception.h"
#include "vorn/core/IdString.h"
#include "vorn/core/MemoryDataStream.h"
#include "vorn/core/MurmurHash3.h"
#include "vorn/core/UserObjectBindings.h"

TEST(IdString, HashesTheNameWithTheEngineSeed)
{
    const std::string name = "CS_CollisionTest";
    uint32_t expected;
    VORN::MurmurHash3_x86_32(name.data(), static_cast<int>(name.size()), 982448743u, &expected);
    EXPECT_EQ(VORN::IdString(name).mHash, expected);
    EXPECT_EQ(VORN::IdString("CS_CollisionTest"), VORN::IdString(name));
    EXPECT_NE(VORN::IdString("a"), VORN::IdString("b"));
}

TEST(IdString, FoldingHashesBothHashesThisFirst)
{
    const VORN::IdString a("normal_map");
    const VORN::IdString b("diffuse_map");
    // The two hashes lie side by side as 8 bytes, left operand first, which is why a + b and b + a
    // differ.
    const uint32_t pair[2] = {a.mHash, b.mHash};
    uint32_t expected;
    VORN::MurmurHash3_x86_32(pair, 8, 982448743u, &expected);
    EXPECT_EQ((a + b).mHash, expected);
    EXPECT_NE((a + b), (b + a));
    // An id made from a bare hash has no name to show; 0x1234 still gives a text of eight
    // characters.
    EXPECT_EQ(VORN::IdString(uint32_t{0x1234}).getFriendlyText().size(), 8u);
}

TEST(Exception, CarriesCodeDescriptionAndSourceAndKind)
{
    try {
        VORN_EXCEPT(VORN::Exception::ERR_INVALID_STATE, "This child undo have already at main undo list or have parent",
                    "UndoBase::addChild");
        FAIL() << "nothing thrown";
    } catch (const VORN::InvalidStateException& e) {
        EXPECT_EQ(e.getNumber(), VORN::Exception::ERR_INVALID_STATE);
        EXPECT_EQ(e.getDescription(), "This child undo have already at main undo list or have parent");
        EXPECT_EQ(e.getSource(), "UndoBase::addChild");
        EXPECT_NE(std::string(e.what()).find("InvalidStateException"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("UndoBase::addChild"), std::string::npos);
    }
    EXPECT_THROW(VORN::throwException(VORN::Exception::ERR_FILE_NOT_FOUND, "x", "y"), VORN::FileNotFoundException);
    // Only the base class is asked for here, and EXPECT_THROW would accept a class derived from it
    // too.
    EXPECT_THROW(VORN::throwException(VORN::Exception::ERR_NOT_IMPLEMENTED, "x", "y"), VORN::Exception);
}

TEST(Any, HoldsACopyAndRefusesOtherTypes)
{
    std::map<std::string, VORN::Any> params;
    params["count"] = 3;
    params["name"] = std::string("button");
    EXPECT_EQ(VORN::any_cast<int>(params["count"]), 3);
    EXPECT_EQ(VORN::any_cast<std::string>(params["name"]), "button");
    // A wrong type gives a null pointer from get but an exception from any_cast. There is no
    // conversion, not even from int to float.
    EXPECT_EQ(params["count"].get<float>(), nullptr);
    EXPECT_THROW(VORN::any_cast<float>(params["count"]), std::bad_any_cast);
    params["count"] = 4.5f;  // replaces the old value
    EXPECT_FLOAT_EQ(VORN::any_cast<float>(params["count"]), 4.5f);
    EXPECT_TRUE(VORN::Any().isEmpty());
}

TEST(UserObjectBindings, KeepsOneValuePerKeyAndAnswersEmptyForOthers)
{
    VORN::UserObjectBindings b;
    float ls = 2.0f;
    bool ec = true;
    EXPECT_TRUE(b.getUserAny("LS").isEmpty());
    // The value held is the pointer itself, so get<float*> returns a pointer to a pointer and
    // reading the float takes two dereferences. ls must outlive the binding's use.
    b.setUserAny("LS", VORN::Any(&ls));
    b.setUserAny(std::string("EC"), VORN::Any(&ec));
    b.setUserAny("SSI", VORN::Any(int32_t(7)));
    EXPECT_EQ(b.size(), 3u);
    ASSERT_TRUE(b.getUserAny("LS").get<float*>());
    EXPECT_EQ(**b.getUserAny("LS").get<float*>(), 2.0f);
    EXPECT_EQ(*b.getUserAny(std::string("SSI")).get<int32_t>(), 7);
    // Setting a key again replaces its value.
    b.setUserAny("SSI", VORN::Any(int32_t(9)));
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(*b.getUserAny("SSI").get<int32_t>(), 9);
    // Keys are whole words: no prefix or case match.
    EXPECT_TRUE(b.getUserAny("L").isEmpty());
    EXPECT_TRUE(b.getUserAny("ls").isEmpty());
    EXPECT_TRUE(b.getUserAny("LSX").isEmpty());
    b.eraseUserAny("EC");
    // Erasing a key that was never set changes nothing: of three bindings only EC goes.
    b.eraseUserAny("none");
    EXPECT_EQ(b.size(), 2u);
    EXPECT_TRUE(b.getUserAny("EC").isEmpty());
    EXPECT_EQ(**b.getUserAny("LS").get<float*>(), 2.0f);
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(b.getUserAny("LS").isEmpty());
}

TEST(MemoryDataStream, ReadsSeeksAndCopiesAnotherStreamWhole)
{
    const char text[] = "0123456789";
    // The length is given as 10, which leaves out the terminating zero of the array.
    VORN::MemoryDataStream borrowed(text, 10, "digits");
    char buf[4] = {};
    EXPECT_EQ(borrowed.read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    borrowed.skip(-2);
    EXPECT_EQ(borrowed.tell(), 2u);
    // Skipping stops at both ends: 2 - 100 gives 0 here, and a skip of 5 from the end stays at 10
    // below.
    borrowed.skip(-100);
    EXPECT_EQ(borrowed.tell(), 0u);
    borrowed.seek(8);
    // Only 2 of the 4 bytes asked for remain after position 8, and the count returned says so.
    EXPECT_EQ(borrowed.read(buf, 4), 2u);
    EXPECT_TRUE(borrowed.eof());
    borrowed.skip(5);
    EXPECT_EQ(borrowed.tell(), 10u);

    borrowed.seek(3);
    // The cast picks the constructor that reads from another stream. It takes what is left from
    // the current position, so starting at 3 gives 7 of the 10 bytes.
    VORN::MemoryDataStream copy(static_cast<VORN::DataStream&>(borrowed));
    EXPECT_EQ(copy.size(), 7u);
    EXPECT_EQ(copy.getName(), "digits");
    EXPECT_EQ(copy.getAsString(), "3456789");

    VORN::MemoryDataStream sized(5);
    EXPECT_EQ(sized.size(), 5u);
    sized.getPtr()[4] = 'z';
    // Built with an explicit count because the four leading zero bytes would end a C string at
    // once.
    EXPECT_EQ(sized.getAsString(), std::string(4, '\0') + "z");
}
