/*
 * Checks the text notation for scripted keys in both directions: parsing into keys and waits,
 * refusing bad text with an error message, and writing a key so that it parses back to itself.
 */
#include <gtest/gtest.h>

#include "console/key.h"

namespace logvane {
namespace {

TEST(KeyNotation, ParsesCharactersNamesAndWaits) {
    // The blank between 1 and A is a key too, and a literal < has to be written as <lt>. Numbered
    // forms give the same keys as names: <scan 72> is the Up key.
    auto items = parseKeyNotation("1 A<ret><f10><wait 500><lt><code 200><scan 72><ctrl-a>");
    ASSERT_TRUE(items);
    std::vector<ScriptItem> expected = {Key::character('1'),      Key::character(' '),
                                        Key::character('A'),      Key::character(13),
                                        Key::extended(scan::F10), ScriptWait{500},
                                        Key::character('<'),      Key::character(200),
                                        Key::extended(scan::Up),  Key::character(keycode::CtrlA)};
    EXPECT_EQ(*items, expected);
}

TEST(KeyNotation, RefusesUnknownOrUnterminatedNames) {
    std::string error;
    // Codes 0 and 256 lie just outside the accepted range. The last string is given its length
    // because it would otherwise end at its zero byte.
    for (std::string bad : {std::string("<f13>"), std::string("<wait>"), std::string("<wait -3>"),
                            std::string("abc<ret"), std::string("<code 0>"),
                            std::string("<code 256>"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(parseKeyNotation(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(KeyNotation, NotationOfAKeyParsesBackToIt) {
    for (Key key : {Key::character('a'), Key::character('<'), Key::character(8),
                    Key::character(250), Key::extended(scan::F7), Key::extended(99)}) {
        auto items = parseKeyNotation(keyNotation(key));
        ASSERT_TRUE(items) << keyNotation(key);
        // Exactly one item must come back before front() may be used.
        ASSERT_EQ(items->size(), 1u);
        EXPECT_EQ(std::get<Key>(items->front()), key) << keyNotation(key);
    }
}

}  // namespace
}  // namespace logvane
