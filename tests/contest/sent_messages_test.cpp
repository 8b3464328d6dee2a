/*
 * Checks the path from a typed line to the text a message key sends. messageCall picks the call,
 * fillMessage puts it and the station's exchange into the template, and the Morse functions settle
 * what can be keyed and for how long. Templates are judged separately by messageProblem, while
 * fillMessage leaves unknown fields as they stand.
 */
#include "contest/sent_messages.h"

#include <gtest/gtest.h>

#include "console/morse.h"

namespace logvane {
namespace {

const MessageFields kFields{"K9OP", "", "7", "B", "55", "IL"};

TEST(SentMessages, FieldsAreFilled) {
    struct Case {
        const char* typed;
        const char* lastCall;
        const char* text;
        const char* sent;
    } cases[] = {
        {"K1ABC", "", "{call} {nr} {prec} {mycall} {check} {section}", "K1ABC 7 B K9OP 55 IL"},
        {"K1ABC", "", "{call} {exch}", "K1ABC 7 B K9OP 55 IL"},
        {"123 A K1ABC 72 CT", "W1AW", "TU {call}", "TU K1ABC"},
        {"", "W1AW      ", "TU {call}", "TU W1AW"},  // empty line: the last contact
        {"   ", "W1AW", "{call}?", "W1AW?"},         // blanks count as nothing typed
        {"", "", "{call} TU", " TU"},                // no line, no contact yet
        {"123 A", "W1AW", "{call}", ""},             // a line without a call
        {"123A 72CT K1ABC", "", "{call}", "K1ABC"},  // joined tokens
        {"12A72CT K1ABC", "", "{call}", "K1ABC"},
        {"K1ABC/7", "", "{call}", "K1ABC/7"},
        {"", "", "CQ SS {mycall} {mycall} SS", "CQ SS K9OP K9OP SS"},
        {"", "", "{nmbr} {call", "{nmbr} {call"},  // unknown and unclosed stay
    };
    for (const Case& c : cases) {
        MessageFields f = kFields;
        // With W1AW as the last call, an empty line gives W1AW but "123 A" gives nothing: a line
        // already begun does not fall back to the previous station.
        f.call = messageCall(c.typed, c.lastCall, kRules1990);
        EXPECT_EQ(fillMessage(c.text, f), c.sent) << c.typed << " / " << c.text;
    }
}

TEST(SentMessages, TheSerialIsSentWithoutLeadingZeros) {
    MessageFields f = kFields;
    f.nr = "123";
    EXPECT_EQ(fillMessage("{nr}", f), "123");
}

TEST(SentMessages, KeysAndFieldsAreChecked) {
    EXPECT_EQ(messageProblem("F2", "CQ {mycall}"), std::nullopt);
    EXPECT_EQ(messageProblem("Shift-F12", "{exch}"), std::nullopt);
    // value_or turns a missing problem into empty text, so a key wrongly accepted fails the find
    // instead of throwing.
    for (const char* taken : {"F1", "F3", "F5", "F7", "F10"})
        EXPECT_NE(messageProblem(taken, "X").value_or("").find("taken"), std::string::npos)
            << taken;
    // Names match exactly: no zero padding, no lower case, and numbers from 1 to 12.
    for (const char* bad : {"F13", "F0", "F02", "f2", "Shift-F", "G2", "Shift-F13"})
        EXPECT_TRUE(messageProblem(bad, "X")) << bad;
    EXPECT_EQ(messageProblem("F4", "{call} {serial}"), "unknown field {serial}");
    EXPECT_EQ(messageProblem("F2", "CQ {mycall"), "unclosed field {mycall (no } closes it)");
    // A field runs from its { to the next }, so the inner brace becomes part of the reported name.
    EXPECT_EQ(messageProblem("F2", "{call} {nr {prec}"), "unknown field {nr {prec}");
    EXPECT_EQ(messageProblem("F2", "{call} NR {nr"), "unclosed field {nr (no } closes it)");
    EXPECT_EQ(messageProblem("F2", "TU}"), std::nullopt);  // a lone } is dropped when sent
    for (const auto& [name, text] : defaultMessages())
        EXPECT_EQ(messageProblem(name, text), std::nullopt);
}

TEST(SentMessages, KeyNamesGiveTheirKeys) {
    EXPECT_EQ(messageKey("F2"), Key::extended(scan::F2));
    // On the PC the codes of F11 and F12 do not follow F10's, so keys on both sides of that break
    // are tried.
    EXPECT_EQ(messageKey("F11"), Key::extended(scan::F11));
    EXPECT_EQ(messageKey("Shift-F1"), Key::extended(scan::ShiftF1));
    EXPECT_EQ(messageKey("Shift-F10"), Key::extended(scan::ShiftF10));
    EXPECT_EQ(messageKey("Shift-F12"), Key::extended(scan::ShiftF12));
}

TEST(SentMessages, MorseKeepsWhatItCanSend) {
    MorseText kept = morseSendable("tu k9op/7 ?");
    EXPECT_EQ(kept.text, "TU K9OP/7 ?");
    EXPECT_FALSE(kept.dropped);
    // The tab and both bytes of the accented letter go too, while the space before # stays.
    kept = morseSendable("CQ%SS #1\t\xc3\xa9");
    EXPECT_EQ(kept.text, "CQSS 1");
    EXPECT_TRUE(kept.dropped);
}

// PARIS with its word gap is 50 dots, and a dot lasts 1200 / wpm ms: 60 ms at 20 wpm, so 3000.
TEST(SentMessages, MorseTimingFollowsParis) {
    EXPECT_EQ(morseMs("PARIS ", 20), 3000);
    EXPECT_EQ(morseMs("PARIS ", 40), 1500);
    EXPECT_EQ(morseMs("E", 12), 4 * 100);  // a dot and the gap after a letter
}

}  // namespace
}  // namespace logvane
