/*
 * Pins down how text turns into numbers and flags, the key order of Dictionary, the reference
 * counts around the autorelease pool, and deep copies. Objects come from create() calls that leave
 * them to the pool, and a RefPtr holds those a test needs.
 */
#include <gtest/gtest.h>

#include "engine/core/Value.h"

using namespace engine;

TEST(TextToNumber, ReadsTheLeadingNumberAndZeroForNonNumbers) {
    struct Case { const char* text; int asInt; double asDouble; };
    // Leading spaces and trailing letters are skipped. "+3.5e2" is 3 as an int, which stops at the
    // point, but 350 as a double.
    const Case cases[] = {
        {"42", 42, 42.0},       {"  -7x", -7, -7.0},  {"1234.000000", 1234, 1234.0},
        {"abc", 0, 0.0},        {"", 0, 0.0},         {"+3.5e2", 3, 350.0},
        {"2147483647", 2147483647, 2147483647.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textToInt(c.text), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(textToDouble(c.text), c.asDouble) << c.text;
    }
}

TEST(TextToNumber, FlagsAreFalseOnlyForEmptyZeroAndFalse) {
    EXPECT_FALSE(textToFlag(""));
    EXPECT_FALSE(textToFlag("0"));
    EXPECT_FALSE(textToFlag("false"));
    EXPECT_TRUE(textToFlag("1"));
    EXPECT_TRUE(textToFlag("true"));
    // "00" is set because the text is compared whole, not as a number.
    EXPECT_TRUE(textToFlag("00"));
}

TEST(Dictionary, KeepsInsertionOrderAndPlaceOnReplace) {
    RefPtr<Dictionary> d = Dictionary::create();
    d->setString("1", "zeta");
    d->setString("2", "alpha");
    d->setString("3", "mid");
    // The value comes first, then the key. Replacing "alpha" keeps its second place.
    d->setString("9", "alpha");
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(d->valueForKey("alpha")->intValue(), 9);
    d->removeObjectForKey("zeta");
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"alpha", "mid"}));
    EXPECT_EQ(d->valueForKey("mid")->getString(), "3");
    // A missing key still gives an object that can be read, with the value 0.
    EXPECT_EQ(d->valueForKey("missing")->intValue(), 0);
    EXPECT_FALSE(d->hasKey("missing"));
}

TEST(AutoreleasePool, FactoryObjectsDieAtDrainUnlessRetained) {
    // Clears what earlier tests left, so the size of 2 below counts these two strings alone.
    AutoreleasePool::current().drain();
    RefPtr<String> kept = String::create("kept");
    String::create("dropped");
    EXPECT_EQ(AutoreleasePool::current().size(), 2u);
    // One reference is the pool's and one is kept's; the drain gives up the first.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    AutoreleasePool::current().drain();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getString(), "kept");
}

TEST(Array, DeepCopyDoesNotShareContainers) {
    RefPtr<Array> a = Array::create();
    Dictionary* inner = Dictionary::create();
    inner->setString("1", "k");
    a->addObject(inner);
    RefPtr<Array> copy = a->deepCopy();
    // With a shared inner dictionary, both arrays would read 2.
    copy->dictionaryAt(0)->setString("2", "k");
    EXPECT_EQ(a->dictionaryAt(0)->valueForKey("k")->intValue(), 1);
    EXPECT_EQ(copy->dictionaryAt(0)->valueForKey("k")->intValue(), 2);
}
