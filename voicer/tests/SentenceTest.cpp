/*
 * Table-driven checks of which places NumberSentence says and where it puts the phrase, and of how
 * SpeechTextOf turns tags and accent marks into kana.
 */
#include "NumberSentence.h"
#include "SpeechText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberSentenceTest, BuildsTheNumberDigitByDigit)
{
    // A one-letter phrase keeps the expected sentences short yet shows where the phrase lands.
    const QString phrase = "P";
    struct Case
    {
        const char *number;
        const char *spoken; // nullptr: nothing is spoken
    };
    // Each early return has a case: "070" ends after the tens, "200" ends after the hundreds, and
    // a zero hundreds place leaves a leading "、".
    const Case cases[] = {
        {"123", "<NUMK VAL=100>、<NUMK VAL=20>、<NUMK VAL=3>P"},
        {"105", "<NUMK VAL=100>、ごP"},
        {"200", "<NUMK VAL=200>P"},
        {"070", "、<NUMK VAL=70>P"},
        {"017", "、<NUMK VAL=10>、なな'P"},
        {"009", "、<NUMK VAL=9>P"},
        {"012", "、<NUMK VAL=10>、<NUMK VAL=2>P"},
        {"950", "<NUMK VAL=900>、<NUMK VAL=50>P"},
        {"000", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto sentence = NumberSentence(c.number, phrase);
        // value_or makes a missing sentence show as "(nothing)" in the failure rather than throw.
        if (c.spoken)
            EXPECT_EQ(sentence.value_or("(nothing)"), QString::fromUtf8(c.spoken)) << c.number;
        else
            EXPECT_FALSE(sentence.has_value()) << c.number;
    }
}

TEST(SpeechTextTest, NotationBecomesKana)
{
    struct Case
    {
        const char *phonetic;
        const char *kana;
    };
    // The readings use the sound changes from the tables, and non-numeric text reads ぜろ.
    const Case cases[] = {
        {"、<NUMK VAL=10>、<NUMK VAL=2>ばんのかた、お'またせし'まし'た",
         "、じゅう、にばんのかた、おまたせしました"},
        {"<NUMK VAL=300>、<NUMK VAL=90>、<NUMK VAL=9>", "さんびゃく、きゅうじゅう、きゅう"},
        {"<NUMK VAL=600>、<NUMK VAL=80>、<NUMK VAL=4>", "ろっぴゃく、はちじゅう、よん"},
        {"<NUMK VAL=800>、なな'", "はっぴゃく、なな"},
        {"<NUMK VAL=100>、ご", "ひゃく、ご"},
        {"<NUMK VAL=999>", "きゅうひゃくきゅうじゅうきゅう"},
        {"<NUMK VAL=3000>", "さんぜん"},
        {"<NUMK VAL=0>", "ぜろ"},
        {"<NUMK VAL=abc>", "ぜろ"},
        {"<NUMK VAL=20", "<NUMK VAL=20"}, // not a tag: left as it is
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpeechTextOf(QString::fromUtf8(c.phonetic)), QString::fromUtf8(c.kana)) << c.phonetic;
}

} // namespace
