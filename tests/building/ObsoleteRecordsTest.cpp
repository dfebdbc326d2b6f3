// Obsolete blocks of older files: walked to their end, never failing in the skipped forms.
#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObsoleteRecords.h"

using namespace zel;

TEST(ObsoleteRecords, ObjectSectionByVersion)
{
    struct Case {
        int32_t version;
        int numbers;  // skipped numbers after a non-zero first count
    } cases[] = {{228, 4}, {229, 6}};
    for (const Case& c : cases) {
        ArchiveWriter w;
        w.writeInt(1);      // one entry
        w.writeInt(1);      // flag
        w.writeInt(77);     // the value behind the flag
        w.writeInt(1);      // first count
        for (int k = 0; k < c.numbers; ++k) w.writeVarint(1000 + k);
        w.writeInt(0);      // third count
        w.writeString("x");
        w.writeInt(42);     // what follows the section
        Loader l(w.bytes());
        readObsoleteObjectSection(l, c.version);
        int32_t next = 0;
        l.readIntOrThrow(next);
        EXPECT_EQ(next, 42) << c.version;
    }
    // Before 188 nothing is read.
    ArchiveWriter w;
    w.writeInt(5);
    Loader l(w.bytes());
    const uint64_t before = l.position();
    readObsoleteObjectSection(l, 187);
    EXPECT_EQ(l.position(), before);
}

TEST(ObsoleteRecords, SkippedFormsNeverFail)
{
    // A text whose length runs past the data consumes only the length.
    ArchiveWriter w;
    w.writeVarint(50);
    w.writeInt(3);
    Loader l(w.bytes());
    skipText(l);
    int32_t v = 0;
    l.readIntOrThrow(v);
    EXPECT_EQ(v, 3);

    // A number longer than six bytes is left unread.
    std::string bytes = std::string(1, '\0') + std::string(7, '\x81') + std::string(1, '\x01');
    Loader ln(bytes);
    const uint64_t at = ln.position();
    skipNumber(ln);
    EXPECT_EQ(ln.position(), at);

    // A part entry cut short ends where the data stop, without an error.
    ArchiveWriter p;
    p.writeInt(9);   // id
    p.writeVarint(0);  // unique id
    p.writeInt(2);   // two rows of six numbers, but only three follow
    for (int k = 0; k < 3; ++k) p.writeVarint(k);
    Loader lp(p.bytes());
    EXPECT_NO_THROW(readObsoletePartEntry(lp, 300));
    EXPECT_TRUE(lp.atEnd());
}
